// CBrushTabDlg: the Brush Tip tab pane. It holds the brush gallery with one
// cell per tip of the brush table; the brush-tab controller does the rest.
#pragma once

#include "platform/ui/TUIDialog.h"

class CBrushGallery;

class CBrushTabDlg : public TUIDialog {
public:
    enum : UINT { IDD = 262 };
    enum : int { IDC_GALLERY = 114 };
    // Each cell's size; the grid steps by the gallery's cell size and gap.
    static constexpr int kCellSize = 30;

    explicit CBrushTabDlg(QWidget* pParent = nullptr);
    ~CBrushTabDlg() override;

    CBrushGallery* GetGallery() const { return m_pGallery; }
    bool IsGalleryFilled() const { return m_bGalleryFilled; }

protected:
    BOOL OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CBrushGallery* m_pGallery = nullptr;
    bool m_bGalleryFilled = false;
};

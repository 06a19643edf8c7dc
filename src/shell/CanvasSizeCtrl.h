// The canvas-size dialog's anchor picker: nine thin check boxes in a 3 x 3
// grid over a small picture of the document, placed where the anchor puts
// it. Exactly one box is checked.
#pragma once

#include <QImage>
#include <QWidget>

#include <array>

#include "platform/framework/WinTypes.h"

class CCheckBoxThin;
class CCrestollDoc;

class CCanvasSizeCtrl : public QWidget {
public:
    enum : int { kButtonId = 173, kButtonSize = 11, kPreviewInset = 11 };

    explicit CCanvasSizeCtrl(CCrestollDoc* pDoc = nullptr, QWidget* parent = nullptr);

    // Places the control, makes the nine boxes (top-left checked) and the
    // picture of the document at the size it is shown.
    virtual BOOL Create(DWORD dwStyle, const QRect& rect, QWidget* pParentWnd, UINT nID);
    void SetDocument(CCrestollDoc* pDoc) { m_pDoc = pDoc; }

    // 0-8 row-major from the top left; -1 when none is checked.
    int GetAnchor() const;
    CCheckBoxThin* GetButton(int index) const { return m_buttons[size_t(index)]; }
    QRect GetPreviewRect() const { return m_rcPreview; }
    // Where the picture goes in the preview rectangle for the anchor.
    QRect GetPictureBox() const;
    const QImage& GetPreview() const { return m_preview; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Layout();
    void BuildPreview();
    void OnButton(QObject* clicked);

    std::array<CCheckBoxThin*, 9> m_buttons{};
    QRect m_rcPreview;
    CCrestollDoc* m_pDoc = nullptr;
    QImage m_preview;
};

// CNavigatorPropertiesDlg: the Navigator pane: the navigator picture, the
// zoom slider and the zoom-in and zoom-out buttons. Its notifications go
// through its broadcaster to the navigator controller.
#pragma once

#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUIImageList.h"

class CNavigator;
class QLineEdit;
class CSliderCtrlEx;
class TUIFlatButton;

class CNavigatorPropertiesDlg : public TUIDialog {
public:
    enum : UINT { IDD = 258 };
    enum : int {
        IDC_ZOOM_IN = 1342,
        // The placeholders have ids of their own, so the real buttons can carry theirs while
        // GetDlgItem still finds the places they take.
        IDC_ZOOM_IN_PLACEHOLDER = 1343,
        IDC_ZOOM_OUT = 1344,
        IDC_ZOOM_OUT_PLACEHOLDER = 1345,
        IDC_SLIDER = 131,
        IDC_NAVIGATOR = 1196,
        IDC_ZOOM_TEXT = 1197,
    };

    explicit CNavigatorPropertiesDlg(QWidget* pParent = nullptr);
    ~CNavigatorPropertiesDlg() override;

    // Null until OnInitDialog has run, as are both zoom buttons.
    CNavigator* GetNavigator() const { return m_pNavigator; }
    CSliderCtrlEx* GetSlider() const { return m_pSlider; }
    TUIFlatButton* GetZoomInButton() const { return m_pZoomIn; }
    TUIFlatButton* GetZoomOutButton() const { return m_pZoomOut; }
    QLineEdit* GetZoomText() const { return m_pZoomText; }

    // Moved to and from IDC_SLIDER by DoDataExchange, so it follows the slider only when data is
    // exchanged. The slider's range is 0 to 30.
    UINT m_nSliderPos = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Holds the pictures of both buttons: image 0 for zoom-in, 1 for zoom-out.
    TUIImageList m_images;
    // These widgets are children of the dialog, so Qt deletes them with it.
    TUIFlatButton* m_pZoomIn = nullptr;
    TUIFlatButton* m_pZoomOut = nullptr;
    CSliderCtrlEx* m_pSlider = nullptr;
    CNavigator* m_pNavigator = nullptr;
    QLineEdit* m_pZoomText = nullptr;
};

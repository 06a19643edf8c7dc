// CLayerPropertiesDlg: the Layers pane ("Layer Manager" tab): the layer list,
// the opacity box with its popup slider, the blend-mode list and the New
// and Delete buttons. It holds no logic of its own: every notification goes
// through its broadcaster to the layer controller.
#pragma once

#include "platform/framework/String.h"
#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUIImageList.h"
#include "platform/resources/CommandIds.h"

class CBlendModeCb;
class CEditEx;
class CListCtrlEx;
class TUIFlatButton;

class CLayerPropertiesDlg : public TUIDialog {
public:
    enum : UINT { IDD = 250 };
    enum : int {
        IDC_LAYER_LIST = 110,
        IDC_OPACITY = 1362,
        IDC_OPACITY_PLACEHOLDER = 1254,
        IDC_BLEND = 1259,
    };
    // String-table ids of the tips and hints.
    enum : UINT {
        IDS_HINT_NAME = 112,
        IDS_TIP_VISIBLE = 113,
        IDS_TIP_PROTECT = 115,
        IDS_TIP_LINK = 116,
        IDS_HINT_VISIBLE = 431,
        IDS_HINT_PROTECT = 434,
        IDS_HINT_LINK = 436,
    };

    explicit CLayerPropertiesDlg(QWidget* pParent = nullptr);
    ~CLayerPropertiesDlg() override;

    CListCtrlEx* GetList() const { return m_pList; }
    CEditEx* GetOpacityBox() const { return m_pOpacity; }
    CBlendModeCb* GetBlendCombo() const { return m_pBlend; }
    TUIFlatButton* GetNewButton() const { return m_pNewButton; }
    TUIFlatButton* GetDeleteButton() const { return m_pDeleteButton; }

    // The tip of the list cell at pt (list coordinates): the icon column's
    // name; empty elsewhere.
    CString GetToolTipText(QPoint pt) const;
    // The status hint of the list cell at pt; empty outside the items.
    CString GetStatusHint(QPoint pt) const;

protected:
    BOOL OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout(int cx, int cy);

    CListCtrlEx* m_pList = nullptr;
    TUIFlatButton* m_pNewButton = nullptr;
    TUIFlatButton* m_pDeleteButton = nullptr;
    TUIImageList m_images;
    CEditEx* m_pOpacity = nullptr;
    CBlendModeCb* m_pBlend = nullptr;
    QWidget* m_pOpacityPlaceholder = nullptr;
    QPoint m_ptLastMove{-1, -1};
};

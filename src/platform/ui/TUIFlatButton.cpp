/*
 * A tool button built in two steps: the constructor sets its look, and Create then gives it
 * parent, caption, place and control id. The id goes through the dialog's registration when the
 * parent is a TUIDialog, otherwise it is set directly.
 */
#include "platform/ui/TUIFlatButton.h"

#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUIImageList.h"

TUIFlatButton::TUIFlatButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
}

BOOL TUIFlatButton::Create(LPCTSTR lpszCaption, DWORD /*dwStyle*/, const QRect& rect, QWidget* pParentWnd, UINT nID)
{
    if (!pParentWnd)
        return FALSE;
    setParent(pParentWnd);
    setText(QString::fromUtf8(lpszCaption ? lpszCaption : ""));
    if (rect.isValid())
        setGeometry(rect);
    if (auto* dialog = dynamic_cast<TUIDialog*>(pParentWnd))
        dialog->RegisterControl(this, int(nID));
    else
        TUISetDlgCtrlID(this, int(nID));
    // setParent hides the widget, so it has to be shown again.
    show();
    return TRUE;
}

UINT TUIFlatButton::GetDlgCtrlID() const
{
    return UINT(TUIGetDlgCtrlID(this));
}

void TUIFlatButton::SetImage(const TUIImageList& list, int nImage)
{
    SetImage(list.GetIcon(nImage));
    setIconSize(list.GetImageSize());
}

void TUIFlatButton::SetImage(const QIcon& icon)
{
    setIcon(icon);
    // An image replaces the caption; a null icon, as from an index out of range, brings the text
    // back.
    setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
}

void TUIFlatButton::SetToolTipText(LPCTSTR text)
{
    setToolTip(QString::fromUtf8(text ? text : ""));
}

// A flat push button: no frame until the mouse is over it, showing an image
// from an image list or a text. Created over a dialog, it is registered as
// the dialog's control, so a click reaches the controllers as BN_CLICKED
// (the command of its id).
#pragma once

#include <QToolButton>

#include "platform/framework/WinTypes.h"

class TUIImageList;

class TUIFlatButton : public QToolButton {
public:
    explicit TUIFlatButton(QWidget* parent = nullptr);

    // Places the button at rect in the parent with the control id.
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const QRect& rect, QWidget* pParentWnd, UINT nID);
    UINT GetDlgCtrlID() const;

    // Shows image nImage of the list (the list is copied from).
    void SetImage(const TUIImageList& list, int nImage);
    void SetImage(const QIcon& icon);
    void SetToolTipText(LPCTSTR text);
};

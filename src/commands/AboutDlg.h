// CAboutDlg: the About box: the program's name, version and legal notice
// with its picture. A right click near the top-left corner and one near the
// top-right corner, in either order, show a second, hidden picture; any
// other click or a key hides it again.
#pragma once

#include "platform/ui/CDialog.h"

class QLabel;

class CAboutDlg : public CDialog {
public:
    enum : UINT { IDD = 100 };
    enum : int { IDC_HIDDEN_PICTURE = 1341 };

    CAboutDlg();

    QLabel* GetHiddenPicture() const { return m_pHidden; }
    int GetCornerState() const { return m_nCorners; }

protected:
    BOOL OnInitDialog() override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_pHidden = nullptr;
    int m_nCorners = 0;
};

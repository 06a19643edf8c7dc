// The small up/down button beside a unit edit. A dialog creates it right
// after the edit; the edit adopts it (CEditUnit::AttachSpin) as its buddy.
// A press on the upper half steps up, on the lower half down, repeating
// while held; each step reaches the buddy as WM_VSCROLL (line up 0, line
// down 1) and the release as end of scroll (8).
#pragma once

#include <QTimer>
#include <QWidget>

#include "platform/framework/WinTypes.h"

class CEditUnit;

enum : int { UDN_DELTAPOS = -722 };

class CKSpinButton : public QWidget {
public:
    explicit CKSpinButton(QWidget* parent = nullptr);

    void SetBuddy(CEditUnit* buddy) { m_pBuddy = buddy; }
    CEditUnit* GetBuddy() const { return m_pBuddy; }

    // A position change by delta: positive steps down, as the up-down
    // control's default reversed range has it. Always handled here, so
    // the dialog never sees it.
    BOOL OnChildNotify(int nCode, int nDelta, int nNewPos);
    // The release ends the buddy's spin gesture.
    void PreTranslateMessage(QEvent* event);

    QSize sizeHint() const override { return QSize(16, 22); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Step();

    CEditUnit* m_pBuddy = nullptr;
    QTimer m_repeat;
    int m_nPressed = 0;  // -1 upper half held, +1 lower half, 0 none
    int m_nPos = 0;
};

// Keeps the states of the main window's menu items true while the menus
// are closed: a screen reader reads an item's enabled and checked state
// from its action, and a shortcut works only through an enabled action, so
// the states must not wait for a menu to open.
//
// Every item's update handler runs once after a change the states may
// follow (a document update, another document window, a command, the
// clipboard, a pane shown or hidden, an item added), however many changes
// come before the event loop is free again; idle rounds without a change
// (pointer moves, the selection's marquee) run none. The frame reports
// document updates and commands; the rest is watched here.
#pragma once

#include <QObject>

class QMenu;
class TUIMDIFrameWnd;

class CMenuStateUpdater : public QObject {
public:
    explicit CMenuStateUpdater(TUIMDIFrameWnd* frame);

    // Something the menu states may follow changed: a pass is due, run
    // from the frame's requested update.
    void MarkStale();
    bool IsStale() const { return m_bStale; }
    // Runs every menu item's update handler when a pass is due. A pass
    // waits while the current tool drags: the drag's end is a change too.
    void UpdateIfStale();
    // How many passes ran (tests watch the coalescing).
    int GetPassCount() const { return m_nPasses; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WatchMenu(QMenu* menu);
    void WatchFrame();
    void UpdateMenuTree(QMenu* menu);

    TUIMDIFrameWnd* m_pFrame;
    bool m_bStale = true;
    bool m_bInPass = false;
    int m_nPasses = 0;
};

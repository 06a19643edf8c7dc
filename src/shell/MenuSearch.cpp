/*
 * Scans one menu level and stops at the first match; empty popups are passed over, since first()
 * needs an element, and a null menu yields 0 and -1.
 */
#include "shell/MenuSearch.h"

#include <QAction>
#include <QMenu>

#include "platform/ui/CmdUI.h"

int FindSubMenuByFirstId(const QMenu* pMenu, UINT nID, int& nPos)
{
    nPos = -1;
    if (!pMenu)
        return 0;
    const QList<QAction*> actions = pMenu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        const QMenu* sub = actions[i]->menu();
        if (!sub || sub->actions().isEmpty())
            continue;
        if (TUIGetCommandId(sub->actions().first()) == nID) {
            nPos = i;
            break;
        }
    }
    return int(actions.size());
}

// Finding a submenu by the command id of its first item.
#pragma once

#include "platform/framework/WinTypes.h"

class QMenu;

// The menu's item count; nPos receives the position of the first popup
// whose first item has the id, or -1.
int FindSubMenuByFirstId(const QMenu* pMenu, UINT nID, int& nPos);

// The pictures drawn for this program (icons.qrc), found by id: a button
// asks for the picture of its command or bitmap id, a fly-out button
// without one for image n of its group bitmap. Each picture is drawn on a
// 20 x 20 grid and rendered sharp at the sizes bars and menus ask for,
// twice as large for high-density screens.
#pragma once

#include <QIcon>

// Null when the program has no picture for the id.
QIcon LoadResourceIcon(unsigned id);
QIcon LoadResourceGroupIcon(unsigned groupId, int index);
// The program's own icon, for its windows.
QIcon LoadProgramIcon();

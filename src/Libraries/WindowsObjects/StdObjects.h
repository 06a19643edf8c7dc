// Process-wide drawing objects that windows and pictures share: brushes per
// system colour and per colour, the screen's resolution and (in
// StandardPalette.h) the standard palette. Made on first use, kept for the
// life of the process, released together by ReleaseStandardObjects.
#pragma once

#include "platform/framework/Point.h"
#include "platform/framework/WinTypes.h"

class CBrush;

// System colour indexes (the platform's numbering).
enum : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28,
    COLOR_MENUHILIGHT = 29,
    COLOR_3DFACE = COLOR_BTNFACE,
    COLOR_3DSHADOW = COLOR_BTNSHADOW,
    COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT,
};

// Number of system colours the brush cache keeps.
constexpr int kSysColourCount = 30;

// The colour of a system colour index (the platform's standard scheme);
// black for an index out of range.
COLORREF GetSysColor(int nIndex);

// The screen's dots per inch (cx horizontal, cy vertical), read once.
CSize GetScreenDpi();

// The cached brush of a system colour 0..29, made with the colour the
// index has at first use. An index out of range raises the assertion
// exception.
CBrush* GetCachedSysColourBrush(int nIndex);

// The cached solid brush of a colour; the same colour gives the same
// brush. The cache has no fixed size: painting code may ask for as many
// colours as it draws with.
CBrush* GetSolidBrush(COLORREF crColor);

// How many solid brushes the cache holds (tests).
int GetSolidBrushCount();

// Deletes every cached brush and the standard palette and forgets the
// screen resolution (program exit; tests).
void ReleaseStandardObjects();

#include "Libraries/WindowsObjects/StdObjects.h"

#include "Libraries/General/AssertException.h"
#include "Libraries/WindowsObjects/StandardPalette.h"
#include "platform/gdi/GdiObjects.h"

#include <QGuiApplication>
#include <QScreen>

#include <map>
#include <memory>

namespace {

const char kSource[] = "WindowsObjects\\Stdobj";

// The platform's standard scheme, so that bitmaps drawn in its button greys
// keep their look.
const COLORREF kSysColours[kSysColourCount] = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3D dark shadow
    RGB(223, 223, 223),  // 3D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
    RGB(181, 181, 181),  // (unused)
    RGB(0, 0, 255),      // hot-tracked item
    RGB(16, 132, 208),   // active caption gradient
    RGB(181, 181, 181),  // inactive caption gradient
    RGB(0, 0, 128),      // menu highlight
};

struct StandardObjects {
    CSize dpi{0, 0};
    std::unique_ptr<CBrush> sysBrushes[kSysColourCount];
    std::map<COLORREF, std::unique_ptr<CBrush>> solidBrushes;
};

StandardObjects& Objects()
{
    static StandardObjects objects;
    return objects;
}

}  // namespace

COLORREF GetSysColor(int nIndex)
{
    return (nIndex >= 0 && nIndex < kSysColourCount) ? kSysColours[nIndex] : 0;
}

CSize GetScreenDpi()
{
    CSize& dpi = Objects().dpi;
    if (dpi.cx == 0 || dpi.cy == 0) {
        // Without a screen (tests, command-line use) the platform's
        // standard 96 dots per inch stand in.
        int x = 96, y = 96;
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                x = qRound(screen->logicalDotsPerInchX());
                y = qRound(screen->logicalDotsPerInchY());
            }
        }
        dpi = CSize(x > 0 ? x : 96, y > 0 ? y : 96);
    }
    return dpi;
}

CBrush* GetCachedSysColourBrush(int nIndex)
{
    if (nIndex < 0 || nIndex >= kSysColourCount)
        RaiseAssert(kSource, __LINE__);
    auto& slot = Objects().sysBrushes[nIndex];
    if (!slot)
        slot = std::make_unique<CBrush>(GetSysColor(nIndex));
    return slot.get();
}

CBrush* GetSolidBrush(COLORREF crColor)
{
    auto& slot = Objects().solidBrushes[crColor];
    if (!slot)
        slot = std::make_unique<CBrush>(crColor);
    return slot.get();
}

int GetSolidBrushCount()
{
    return int(Objects().solidBrushes.size());
}

void ReleaseStandardObjects()
{
    StandardObjects& o = Objects();
    for (auto& b : o.sysBrushes)
        b.reset();
    o.solidBrushes.clear();
    o.dpi = CSize(0, 0);
    ReleaseStandardPalette();
}

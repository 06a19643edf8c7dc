#include "tools/DropperMt.h"

#include <QCursor>

#include <cstdio>

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "platform/ui/WindowMessage.h"
#include "raster/LockedLTB.h"
#include "tools/ToolCursor.h"
#include "tools/ToolViewSite.h"

IMPLEMENT_DYNAMIC(CDropperMt, CBaseMt)

namespace {

CString Format(const char* format, int x, int y, int r, int g, int b, int opacity)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, x, y, r, g, b, opacity);
    return CString(buffer);
}

CString Dashes(int x, int y, int opacity)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%d,%d), R:--, G:--, B:--, O:%d%%", x, y, opacity);
    return CString(buffer);
}

}  // namespace

CDropperMt::CDropperMt() : CBaseMt(ID_TOOL_DROPPER) {}

BOOL CDropperMt::GetToolCursor(QCursor* cursor)
{
    // The pipette's tip is the pixel picked.
    return LoadToolCursor(IDC_TOOL_DROPPER, cursor) ? TRUE : FALSE;
}

void CDropperMt::OnHover(UINT, int, int)
{
    if (CToolViewSite* site = GetActiveSite())
        site->RefreshStatusText();
}

void CDropperMt::OnToolLButtonDown(UINT, int x, int y) { Pick(x, y, false); }
void CDropperMt::OnToolRButtonDown(UINT, int x, int y) { Pick(x, y, true); }

void CDropperMt::Pick(int x, int y, bool background)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return;
    const uint32_t colour = doc->HitTestVisible(ClientToImage(CPoint(x, y)));
    // Nothing visible there: no colour to take.
    if ((colour >> 24) == 0)
        return;
    const COLORREF rgb = colour & 0xFFFFFF;
    if (background)
        GetPreferences()->SetBackColour(rgb);
    else
        GetPreferences()->SetForeColour(rgb);
    if (TUIMDIFrameWnd* frame = GetMainFrame())
        SendMessageTo(frame, WM_COLOUR_TAB_UPDATE, WPARAM(rgb), background ? 1 : 0);
}

CString CDropperMt::FormatColourAt(CCrestollDoc* doc, CPoint p)
{
    if (!doc || p.x < 0 || p.y < 0 || p.x >= doc->GetWidth() || p.y >= doc->GetHeight())
        return CString();
    static const char kRgb[] = "(%d,%d), R:%d, G:%d, B:%d, O:%d%%";
    if (doc->IsViewingMask()) {
        CLayer* layer = doc->GetCurrentLayer();
        LockedLTB* mask = layer ? layer->GetMask() : nullptr;
        const CPoint at(p.x - (layer ? layer->GetX() : 0), p.y - (layer ? layer->GetY() : 0));
        // Only the mask's own pixels can be read.
        if (!mask || at.x < 0 || at.y < 0 || at.x >= mask->GetWidth() || at.y >= mask->GetHeight())
            return Dashes(p.x, p.y, 0);
        const RasterSurface& s = mask->surface;
        const int v = s.pixels[ptrdiff_t(at.y) * GetSurfaceStride(&s) + at.x];
        return Format(kRgb, p.x, p.y, v, v, v, 100);
    }
    const uint32_t colour = doc->HitTestVisible(p);
    const int opacity = int(((colour >> 24) * 100 + 127) / 255);
    if (opacity < 1)
        return Dashes(p.x, p.y, opacity);
    return Format(kRgb, p.x, p.y, int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF),
                  opacity);
}

BOOL CDropperMt::GetPositionText(CString& text)
{
    CToolViewSite* site = GetActiveSite();
    text = site ? FormatColourAt(GetActiveDocument(), site->ClientToImage(site->GetCursorClientPos())) : CString();
    return TRUE;
}

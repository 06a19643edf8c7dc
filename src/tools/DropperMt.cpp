/*
 * Reads the composited picture under the pointer, either to take a colour on a click or to
 * describe it as status text. Both button handlers go through Pick, which stores the colour in the
 * preferences and then tells the main frame. The text path runs from GetPositionText through
 * FormatColourAt to Describe, with the colour model looked up afresh each time, so nothing is
 * cached here.
 */
#include "tools/DropperMt.h"

#include <QCursor>

#include <cstdio>

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "Libraries/General/ColourConvert.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "platform/ui/WindowMessage.h"
#include "raster/LockedLTB.h"
#include "shell/ColourPropertiesDlg.h"
#include "shell/FrameParts.h"
#include "controls/MainWnd.h"
#include "tools/ToolCursor.h"
#include "tools/ToolViewSite.h"

IMPLEMENT_DYNAMIC(CDropperMt, CBaseMt)

namespace {

// The colour in the Color tab's model, or its dashes when nothing shows
// there (opacity below 1).
CString Describe(int x, int y, COLORREF rgb, int opacity, int model)
{
    char buffer[128];
    const bool dashes = opacity < 1;
    const ColourValue value(rgb & 0xFFFFFF, ColourValue::modelRGB);
    switch (model) {
    case ColourValue::modelCMYK: {
        // Packed with C in the top byte and K in the lowest.
        const DWORD cmyk = value.ToCMYK();
        if (dashes)
            std::snprintf(buffer, sizeof buffer, "(%d,%d), C:--, M:--, Y:--, K:--, O:%d%%", x, y, opacity);
        else
            std::snprintf(buffer, sizeof buffer, "(%d,%d), C:%d, M:%d, Y:%d, K:%d, O:%d%%", x, y,
                          int(cmyk >> 24 & 0xFF), int(cmyk >> 16 & 0xFF), int(cmyk >> 8 & 0xFF), int(cmyk & 0xFF),
                          opacity);
        break;
    }
    case ColourValue::modelHSL: {
        // Hue takes the upper 16 bits, since it can exceed 255; S and L have a byte each.
        const DWORD hsl = value.ToHSL();
        if (dashes)
            std::snprintf(buffer, sizeof buffer, "(%d,%d), H:--, S:--, L:--, O:%d%%", x, y, opacity);
        else
            std::snprintf(buffer, sizeof buffer, "(%d,%d), H:%d, S:%d, L:%d, O:%d%%", x, y, int(hsl >> 16 & 0xFFFF),
                          int(hsl >> 8 & 0xFF), int(hsl & 0xFF), opacity);
        break;
    }
    case ColourValue::modelGrey:
        if (dashes)
            std::snprintf(buffer, sizeof buffer, "(%d,%d), Grey:--, O:%d%%", x, y, opacity);
        else
            std::snprintf(buffer, sizeof buffer, "(%d,%d), Grey:%d, O:%d%%", x, y, int(value.ToGrey() & 0xFF),
                          opacity);
        break;
    default:
        if (dashes)
            std::snprintf(buffer, sizeof buffer, "(%d,%d), R:--, G:--, B:--, O:%d%%", x, y, opacity);
        else
            std::snprintf(buffer, sizeof buffer, "(%d,%d), R:%d, G:%d, B:%d, O:%d%%", x, y, int(GetRValue(rgb)),
                          int(GetGValue(rgb)), int(GetBValue(rgb)), opacity);
        break;
    }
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
    // The top byte is opacity and the low 24 bits are the colour, so black can be told from an
    // empty spot.
    const uint32_t colour = doc->HitTestVisible(ClientToImage(CPoint(x, y)));
    // Nothing visible there: no colour to take.
    if ((colour >> 24) == 0)
        return;
    const COLORREF rgb = colour & 0xFFFFFF;
    // The preference is set before the message goes out, so a receiver that reads it back finds
    // the new colour.
    if (background)
        GetPreferences()->SetBackColour(rgb);
    else
        GetPreferences()->SetForeColour(rgb);
    // The frame passes a picked colour on to the Colour tab.
    if (TUIMDIFrameWnd* frame = GetMainFrame())
        SendMessageTo(frame, CColourPropertiesDlg::WM_COLOUR_TAB_UPDATE, WPARAM(rgb), background ? 1 : 0);
}

int CDropperMt::WorkingColourModel()
{
    // The cast gives null both when the dialog is absent and when it has another type; either way
    // the model falls back to RGB.
    const auto* tab =
        dynamic_cast<CColourPropertiesDlg*>(FrameDialog(AsMainFrame(AfxGetMainWnd()), CColourPropertiesDlg::IDD));
    return tab ? tab->GetMode() : ColourValue::modelRGB;
}

CString CDropperMt::FormatColourAt(CCrestollDoc* doc, CPoint p, int model)
{
    // Outside the picture the text is empty, whereas a transparent pixel inside it still shows its
    // position, with dashes for the colour.
    if (!doc || p.x < 0 || p.y < 0 || p.x >= doc->GetWidth() || p.y >= doc->GetHeight())
        return CString();
    if (doc->IsViewingMask()) {
        CLayer* layer = doc->GetCurrentLayer();
        LockedLTB* mask = layer ? layer->GetMask() : nullptr;
        // The mask is indexed from the layer's origin: with the layer at 10,20, image point 15,25
        // reads mask pixel 5,5. Without a layer the mask is null and the next test ends in dashes.
        const CPoint at(p.x - (layer ? layer->GetX() : 0), p.y - (layer ? layer->GetY() : 0));
        // Only the mask's own pixels can be read.
        if (!mask || at.x < 0 || at.y < 0 || at.x >= mask->GetWidth() || at.y >= mask->GetHeight())
            return Describe(p.x, p.y, 0, 0, model);
        const RasterSurface& s = mask->surface;
        // Rows are stepped by the stride, not the width, and the product is formed in ptrdiff_t so
        // that a large mask can't overflow int.
        const int v = s.pixels[ptrdiff_t(at.y) * GetSurfaceStride(&s) + at.x];
        // A mask value is shown as a grey of full opacity, so 0 reads as black and not as dashes.
        return Describe(p.x, p.y, RGB(v, v, v), 100, model);
    }
    const uint32_t colour = doc->HitTestVisible(p);
    // Scales 0..255 to a rounded percentage: 128 gives 50 and 255 gives 100. An opacity of 1
    // rounds to 0 and shows dashes, although Pick would still take that colour.
    const int opacity = int(((colour >> 24) * 100 + 127) / 255);
    return Describe(p.x, p.y, COLORREF(colour & 0xFFFFFF), opacity, model);
}

BOOL CDropperMt::GetPositionText(CString& text)
{
    CToolViewSite* site = GetActiveSite();
    // The pointer's position is asked of the site at this moment, so the text doesn't depend on
    // the last hover's coordinates. Without a site the caller's string is emptied.
    text = site ? FormatColourAt(GetActiveDocument(), site->ClientToImage(site->GetCursorClientPos()),
                                 WorkingColourModel())
                : CString();
    return TRUE;
}

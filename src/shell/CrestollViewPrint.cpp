// Printing the document view: the job's preparation with the print dialog,
// pages laid out by the tile printer, each page composited in bands, with
// colour separations and the printer's marks.
#include "shell/CrestollViewPrint.h"

#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "Libraries/General/RegistryKey.h"
#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/KPrintInfo.h"
#include "document/Layer.h"
#include "document/Progress.h"
#include "document/TileModel.h"
#include "interchange/core/PostScriptJob.h"
#include "interchange/core/PrintFit.h"
#include "interchange/ui/KPrintDialog.h"
#include "platform/framework/MessageBox.h"
#include "platform/gdi/ImageDC.h"
#include "platform/resources/ResourceStringTable.h"
#include "raster/LockedDIB.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"
#include "raster/SeparationTable.h"
#include "shell/CrestollView.h"
#include "controls/MainWnd.h"
#include "tools/BrushTable.h"

namespace {

// The ids repeat the values of kIdsFontFace, kIdsColour, kIdsScreen and kIdsName below, so a
// change to one has to be made in both places. FormatInserts fills in the %n!x! marks.
const StringEntry kStrings[] = {
    {196, "Arial"},
    {197, "Color: %1!s!"},
    {198, "Screen: %1!d! lpi at %2!d! degrees"},
    {199, "Name: %1!s!"},
};
const ResourceStringRegistration kRegistration(kStrings, "view printing");

constexpr UINT kIdsPrintingDocument = 559;
constexpr UINT kIdsFontFace = 196;
constexpr UINT kIdsColour = 197;
constexpr UINT kIdsScreen = 198;
constexpr UINT kIdsName = 199;
// Plate names in plate order: the separation page lists the plates as
// cyan, yellow, magenta, black and printing keeps that order.
constexpr UINT kPlateNames[4] = {1183, 1184, 1185, 1186};
// The ink each plate extracts (0 cyan, 1 magenta, 2 yellow, 3 black).
constexpr int kPlateInk[4] = {0, 2, 1, 3};

// Mark distances from the canvas, in twips.
constexpr int kInnerMarkTwips = 200;
constexpr int kOuterMarkTwips = 670;

// Side in pixels of the square that PrintImageBands composites at a time; a 24-bit copy of one
// takes 400 * 400 * 3 = 480000 bytes. kSmallBand replaces it on a device that reports no
// horizontal resolution.
constexpr int kBand = 400;
constexpr int kPreviewDpi = 72;
constexpr int kSmallBand = 128;

// The notice at the top of the information block.
const char* const kNotice[2] = {"Lumarbo", "Layered picture editor"};

const char* const kMappingTableError = "The colour separation table\n%s\ncould not be read. Nothing was printed.";

// The process-wide band counter of the progress display.
int g_nBandCounter = 0;

// The default sink. A failed job is reported to the user here, so callers only need the result.
bool SendToCups(const std::string& printer, const std::string& title, const std::string& text)
{
    std::string error;
    if (SendPostScriptJob(printer, title, text, &error))
        return true;
    AfxMessageBox(CString(error.c_str()), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

bool AskCups(const std::string& printer, bool pdf) { return IsPostScriptPrinter(printer, pdf); }

// The static is built on the first call, so the sink is ready however early it is asked for. The
// reference lets SetPostScriptSink replace it in place.
PostScriptSink& Sink()
{
    static PostScriptSink sink = SendToCups;
    return sink;
}

PostScriptQuery& Query()
{
    static PostScriptQuery query = AskCups;
    return query;
}

// Replaces %1!s!, %1!d! (and %2...) with the arguments in order.
std::string FormatInserts(const std::string& format, const std::vector<std::string>& args)
{
    // "Screen: %1!d! lpi at %2!d! degrees" with {"60", "45"} gives "Screen: 60 lpi at 45 degrees".
    // Inserted text goes straight to the result and is not searched for further marks.
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] >= '1' && format[i + 1] <= '9') {
            const size_t index = size_t(format[i + 1] - '1');
            size_t end = i + 2;
            if (end < format.size() && format[end] == '!') {
                // The type between the exclamation marks is skipped, so %1!d! and %1!s! act alike.
                // When the closing mark is missing, the rest of the format is swallowed.
                const size_t close = format.find('!', end + 1);
                end = close == std::string::npos ? format.size() : close + 1;
            }
            // A mark without a matching argument leaves nothing in the text.
            if (index < args.size())
                out += args[index];
            // The loop's own ++i then lands on the first character after the mark: for "%1!s!" at
            // index 7, end is 12 and i becomes 11.
            i = end - 1;
            continue;
        }
        out += format[i];
    }
    return out;
}

// There are 1440 twips to the inch. Multiplying first keeps the precision, and the division
// truncates: at 300 pixels per inch, 200 twips are 41 pixels and 670 twips are 139.
int Twips(int twips, int resolution) { return twips * resolution / 1440; }

CPoint WedgePoint(int x, int y, int radius, double angle)
{
    // Truncated toward zero, as integer conversion does.
    return CPoint(x + int(radius * std::cos(angle)), y + int(radius * std::sin(angle)));
}

// Draws a black cross, a hollow ring over it and a black disc with a white cross in the middle.
// The order matters, as the disc has to cover the black lines before the white ones go on. Pens
// and brushes stay selected on return, so the caller wraps the calls in SaveDC and RestoreDC.
void DrawTarget(CDC* pDC, int x, int y, int radius, CPen& black, CPen& white, CBrush& blackBrush)
{
    const CRect square(x - radius, y - radius, x + radius, y + radius);
    pDC->SelectObject(&black);
    pDC->MoveTo(x, square.top);
    pDC->LineTo(x, square.bottom);
    pDC->MoveTo(square.left, y);
    pDC->LineTo(square.right, y);
    CRect ring = square;
    // The square is two radii wide, so an eighth of it is a quarter of the radius. With radius 40
    // the ring is inset by 10 and has radius 30; the disc below is inset by 20 and has radius 20.
    ring.DeflateRect(square.Width() / 8, square.Width() / 8);
    pDC->SelectStockObject(HOLLOW_BRUSH);
    pDC->Ellipse(&ring);
    CRect disc = square;
    disc.DeflateRect(square.Width() / 4, square.Width() / 4);
    pDC->SelectObject(&blackBrush);
    pDC->Ellipse(&disc);
    pDC->SelectObject(&white);
    pDC->MoveTo(x, disc.top);
    pDC->LineTo(x, disc.bottom);
    pDC->MoveTo(disc.left, y);
    pDC->LineTo(disc.right, y);
}

void DrawStar(CDC* pDC, int x, int y, int radius, CBrush& whiteBrush, CBrush& blackBrush)
{
    constexpr int kWedges = 48;
    // Each wedge spans 7.5 degrees. The angles are negated because y grows downwards: the wedges
    // then follow each other counter-clockwise, the direction in which Pie sweeps from its start
    // to its end point. With the points swapped, each call would fill the rest of the circle
    // instead.
    const double step = 2.0 * M_PI / kWedges;
    for (int k = 0; k < kWedges; ++k) {
        const CPoint start = WedgePoint(x, y, radius, -k * step);
        const CPoint end = WedgePoint(x, y, radius, -(k + 1) * step);
        pDC->SelectObject(k % 2 == 0 ? &whiteBrush : &blackBrush);
        pDC->Pie(x - radius, y - radius, x + radius, y + radius, start.x, start.y, end.x, end.y);
    }
}

// The page's plate: -1 for a composite page.
int PlateOfPage(const CKPrintInfo& settings, const CPrintInfo* pInfo)
{
    // Plates exist only in a PostScript job that prints separations; in any other job each page
    // carries all colours.
    if (!pInfo->m_bPostScript || !settings.PrintsSeparations())
        return -1;
    return settings.SeparationForPage(int(pInfo->m_nCurPage));
}

}  // namespace

PostScriptSink SetPostScriptSink(PostScriptSink sink)
{
    // The old sink is handed back, so a caller can put it in place again afterwards. An empty
    // function restores SendToCups, which keeps the stored sink callable.
    PostScriptSink previous = std::move(Sink());
    Sink() = sink ? std::move(sink) : PostScriptSink(SendToCups);
    return previous;
}

PostScriptQuery SetPostScriptQuery(PostScriptQuery query)
{
    PostScriptQuery previous = std::move(Query());
    Query() = query ? std::move(query) : PostScriptQuery(AskCups);
    return previous;
}

BOOL SendPassThrough(CDC* pDC, const char* line)
{
    // On any other kind of DC, and on null, the cast gives null and the line is dropped with
    // FALSE. Callers can therefore send PostScript without asking first which DC they draw on.
    auto* postScript = dynamic_cast<CPostScriptDC*>(pDC);
    if (!postScript || !line)
        return FALSE;
    return postScript->PassThrough(line) ? TRUE : FALSE;
}

void WritePostScriptScreen(CDC* pDC, int plate, const double angles[4], const double frequencies[4])
{
    // plate indexes both arrays, so a composite page's -1 has to stop here.
    if (plate < 0 || plate > 3)
        return;
    // The lines form one PostScript fragment and must stay in this order, since the brace opened
    // in the first is closed in the sixth. If the dictionary is unknown, it is created, the
    // current setscreen is saved in it as WxSetScreen, and only then is setscreen redefined to
    // discard its three operands. If it is known, the pop branch drops the dictionary that "where"
    // pushed. The last line leaves the dictionary open for the screen line.
    static const char* const kLines[] = {
        "/TamskDict where not {/TamskDict 200 dict def\n",
        "TamskDict begin\n",
        "/WxSetScreen /setscreen load def\n",
        "/setscreen {pop pop pop} def\n",
        "end\n",
        "}{pop}ifelse\n",
        "TamskDict begin\n",
    };
    for (const char* line : kLines)
        SendPassThrough(pDC, line);
    // FormatScreenLine takes the frequency first, while this function's parameters start with the
    // angles. The "end" that follows closes the dictionary opened by the last line of kLines.
    SendPassThrough(pDC, FormatScreenLine(frequencies[plate], angles[plate]).c_str());
    SendPassThrough(pDC, "end\n");
}

// Grows the canvas in document pixels and maps the results to the device, so the marks scale and
// turn with the picture. The mark drawing functions below take their places from this frame.
MarkFrame ComputeMarkFrame(const CCrestollDoc& doc, const CLtGeneral& tileTransform)
{
    const int r = doc.GetResolution();
    const CRect canvas(0, 0, doc.GetWidth(), doc.GetHeight());
    CRect inner = canvas;
    // For a 1200 by 900 canvas at 300 pixels per inch, the inner rectangle is (-41, -41, 1241,
    // 941) and the outer one (-139, -139, 1339, 1039). The marks go in the band between the two.
    const int innerPixels = Twips(kInnerMarkTwips, r);
    inner.InflateRect(innerPixels, innerPixels);
    CRect outer = canvas;
    const int outerPixels = Twips(kOuterMarkTwips, r);
    outer.InflateRect(outerPixels, outerPixels);
    MarkFrame frame;
    frame.canvas = tileTransform.MapRect(canvas);
    frame.inner = tileTransform.MapRect(inner);
    frame.outer = tileTransform.MapRect(outer);
    // A transform that turns or mirrors the page can swap a rectangle's edges. The mark functions
    // subtract outer edges from inner ones to get sizes, so left must not exceed right, nor top
    // exceed bottom.
    frame.canvas.NormalizeRect();
    frame.inner.NormalizeRect();
    frame.outer.NormalizeRect();
    return frame;
}

void DrawCropMarks(CDC* pDC, const MarkFrame& f)
{
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = pDC->SelectObject(&black);
    // Each line runs from the outer to the inner rectangle along an extended canvas edge, so the
    // space between the inner rectangle and the picture stays free of marks.
    for (const int x : {int(f.canvas.left), int(f.canvas.right)}) {
        pDC->MoveTo(x, f.outer.top);
        pDC->LineTo(x, f.inner.top);
        pDC->MoveTo(x, f.outer.bottom);
        pDC->LineTo(x, f.inner.bottom);
    }
    for (const int y : {int(f.canvas.top), int(f.canvas.bottom)}) {
        pDC->MoveTo(f.outer.left, y);
        pDC->LineTo(f.inner.left, y);
        pDC->MoveTo(f.outer.right, y);
        pDC->LineTo(f.inner.right, y);
    }
    // The black pen is destroyed when the function returns, so the DC must not keep it selected.
    pDC->SelectObject(old);
}

void DrawRegistrationTargets(CDC* pDC, const MarkFrame& f)
{
    // Half the band's width serves both as the radius and as the distance of the centre from the
    // band's edge, so a target fills the band. With outer.left at -139 and inner.left at -41, d is
    // 49 and the left targets are centred at x = -90, reaching from -139 to -41.
    const int d = (f.inner.left - f.outer.left) / 2;
    const int e = (f.inner.top - f.outer.top) / 2;
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CBrush blackBrush(RGB(0, 0, 0));
    const int saved = pDC->SaveDC();
    // Two targets stand on each side, three radii in from the inner rectangle's corners. That
    // keeps them clear of the corners, where DrawRegistrationStars puts its stars.
    const CPoint centres[8] = {
        {f.outer.left + d, f.inner.top + 3 * d},    {f.outer.left + d, f.inner.bottom - 3 * d},
        {f.inner.right + d, f.inner.top + 3 * d},   {f.inner.right + d, f.inner.bottom - 3 * d},
        {f.inner.left + 3 * d, f.outer.top + e},    {f.inner.right - 3 * d, f.outer.top + e},
        {f.inner.left + 3 * d, f.inner.bottom + e}, {f.inner.right - 3 * d, f.inner.bottom + e},
    };
    for (const CPoint& c : centres)
        DrawTarget(pDC, c.x, c.y, d, black, white, blackBrush);
    // This puts back the objects selected before the calls, while the local pens and brush still
    // exist.
    pDC->RestoreDC(saved);
}

void DrawRegistrationStars(CDC* pDC, const MarkFrame& f)
{
    const int d = (f.inner.left - f.outer.left) / 2;
    const int e = (f.inner.top - f.outer.top) / 2;
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush whiteBrush(RGB(255, 255, 255));
    CBrush blackBrush(RGB(0, 0, 0));
    const int saved = pDC->SaveDC();
    // DrawStar selects brushes only, so the wedges are outlined with whatever pen is set here.
    pDC->SelectObject(&black);
    // The stars take the top left and bottom right corners, where the side bands meet the top and
    // bottom ones.
    DrawStar(pDC, f.outer.left + d, f.outer.top + e, d, whiteBrush, blackBrush);
    DrawStar(pDC, f.inner.right + d, f.inner.bottom + e, d, whiteBrush, blackBrush);
    pDC->RestoreDC(saved);
}

void DrawGreyBar(CDC* pDC, const MarkFrame& f)
{
    // A patch is a square of 60% of the band's width: a band of 98 pixels gives 58.
    const int w = int((f.inner.left - f.outer.left) * 0.6);
    // Eleven patches are centred on the height of the picture. With inner.top -41, inner.bottom
    // 941 and w 58, top is (900 - 638) / 2 = 131 and the bar ends at 769.
    const int top = (f.inner.top + f.inner.bottom - 11 * w) / 2;
    for (int k = 0; k <= 10; ++k) {
        // Eleven steps run from black to white: 0, 25, 51, 76 and so on, with 127 in the middle
        // and 255 at the end.
        const int grey = int(k * 25.5);
        const CRect patch(f.outer.left, top + k * w, f.outer.left + w, top + (k + 1) * w);
        pDC->FillSolidRect(&patch, RGB(grey, grey, grey));
    }
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    const int saved = pDC->SaveDC();
    pDC->SelectObject(&black);
    pDC->SelectStockObject(HOLLOW_BRUSH);
    // The frame goes on after the patches, which would otherwise cover its lines. It also gives
    // the white last patch an edge against white paper.
    pDC->Rectangle(f.outer.left, top, f.outer.left + w, top + 11 * w);
    pDC->RestoreDC(saved);
}

void DrawColourBar(CDC* pDC, const MarkFrame& f, int plate)
{
    // K, Y, M, C of each patch.
    static const int kPatches[8][4] = {
        {0, 0, 0, 255},   {0, 0, 255, 255},   {0, 0, 255, 0},   {0, 255, 255, 0},
        {0, 255, 0, 0},   {0, 255, 0, 255},   {0, 255, 255, 255}, {255, 0, 0, 0},
    };
    const int w = int((f.inner.left - f.outer.left) * 0.6);
    const int top = (f.inner.top + f.inner.bottom - 8 * w) / 2;
    for (int k = 0; k < 8; ++k) {
        const int K = kPatches[k][0], Y = kPatches[k][1], M = kPatches[k][2], C = kPatches[k][3];
        COLORREF colour;
        if (plate < 0) {
            // Each ink takes away its complementary colour: the second patch, full magenta and
            // cyan, gives RGB(0, 0, 255). The mask wraps instead of clamping, so a new patch must
            // not combine K with another ink beyond a sum of 255.
            colour = RGB((255 - K - C) & 255, (255 - K - M) & 255, (255 - K - Y) & 255);
        } else {
            // A plate is printed as grey, with full ink as black. On the yellow plate (1) the
            // yellow and cyan patch has ink 255 and comes out black, while the plain cyan patch
            // stays white.
            const int ink[4] = {C, Y, M, K};  // in plate order
            const int grey = 255 - ink[plate];
            colour = RGB(grey, grey, grey);
        }
        const CRect patch(f.inner.right, top + k * w, f.inner.right + w, top + (k + 1) * w);
        pDC->FillSolidRect(&patch, colour);
    }
}

// Writes up to two blocks of text, one above the picture and, on a separation page, one below it.
// Block positions are given in document pixels and mapped, while the lines inside a block are
// spaced in device pixels.
void DrawFileInformation(CDC* pDC, const CCrestollDoc& doc, const CLtGeneral& tileTransform,
                         const CKPrintInfo& settings, int plate)
{
    const int r = doc.GetResolution();
    const int band = Twips(kOuterMarkTwips, r) - Twips(kInnerMarkTwips, r);
    // A square of the band's size is mapped only to learn its height on the device. A quarter of
    // that is the text height, so the four lines of the upper block fit the band. The minimum of 1
    // avoids a height of 0, which asks CreateFont for its default size.
    CRect bandDevice = tileTransform.MapRect(CRect(0, 0, band, band));
    bandDevice.NormalizeRect();
    const int height = std::max(1, bandDevice.Height() / 4);
    CFont font;
    font.CreateFont(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0,
                    LoadResourceString(kIdsFontFace).c_str());
    const int saved = pDC->SaveDC();
    pDC->SelectObject(&font);
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextAlign(TA_TOP | TA_LEFT);

    // In the band above the picture, clear of the crop mark at its left
    // edge, or past the top left registration target.
    const int left = settings.m_bRegTargets ? 2 * band : Twips(kInnerMarkTwips, r);
    const int printableWidth = pDC->GetDeviceCaps(HORZRES);
    auto block = [&](int top, const std::vector<std::string>& lines) {
        CPoint at = tileTransform.MapPoint(left, top);
        // A line longer than the room right of the picture moves the block
        // left, so that no text runs off the printable area.
        int widest = 0;
        for (const std::string& line : lines)
            widest = std::max(widest, pDC->GetTextExtent(CString(line.c_str())).cx);
        // With 2000 printable pixels, a block at 1700 whose widest line takes 500 moves to 1500. A
        // line wider than the page starts at 0. A block that begins past the right edge is left
        // where it is.
        if (at.x < printableWidth && at.x + widest > printableWidth)
            at.x = std::max(0, printableWidth - widest);
        for (size_t i = 0; i < lines.size(); ++i)
            pDC->TextOut(at.x, at.y + int(i) * height, CString(lines[i].c_str()));
    };

    char when[128] = {};
    const std::time_t now = std::time(nullptr);
    std::strftime(when, sizeof when, "%x %X", std::localtime(&now));
    block(-Twips(kOuterMarkTwips, r),
          {kNotice[0], kNotice[1], FormatInserts(LoadResourceString(kIdsName), {doc.GetPathName().GetString()}),
           when});
    // The plate is tested as well because it indexes the names, frequencies and angles below.
    if (settings.m_bSeparations && plate >= 0 && plate < 4) {
        // Frequency and angle are shown as whole numbers, cut and not rounded: 53.9 appears as 53.
        block(doc.GetHeight() + Twips(kInnerMarkTwips, r),
              {FormatInserts(LoadResourceString(kIdsColour), {LoadResourceString(kPlateNames[plate])}),
               FormatInserts(LoadResourceString(kIdsScreen),
                             {std::to_string(int(settings.m_dScreenFrequency[plate])),
                              std::to_string(int(ScreenAngle(settings.m_dScreenAngle[plate])))})});
    }
    pDC->RestoreDC(saved);
}

// ---- the view's side of the print loop

BOOL CCrestollView::OnPreparePrinting(CPrintInfo* pInfo)
{
    CCrestollDoc* doc = GetDocument();
    if (!doc || !pInfo)
        return FALSE;
    // The view owns the settings and pInfo only borrows them, so m_lpUserData has to be cleared or
    // replaced wherever they are freed.
    m_pPrintSettings = std::make_unique<CKPrintInfo>(doc);
    pInfo->m_lpUserData = m_pPrintSettings.get();
    const DWORD offer = doc->GetSelection() && !doc->GetSelection()->IsEmpty() ? PD_SELECTION : 0;
    // The dialog object is made even when it will not be shown, because the printer and its
    // description come from it. The selection choice is offered only when something is selected.
    m_pPrintDialog = std::make_unique<CKPrintDialog>(FALSE, pInfo, offer, nullptr);
    pInfo->m_pPD = m_pPrintDialog.get();
    // The preview draws at a screen's resolution: marks one device pixel
    // wide stay visible and the pages draw quickly.
    if (pInfo->m_bPreview)
        m_pPrintDialog->GetPrinter()->setResolution(kPreviewDpi);
    // A provisional range: the page count is not known until the layout is done, and
    // OnBeginPrinting then sets the real last page.
    pInfo->SetMinPage(1);
    pInfo->SetMaxPage(0xFFFF);

    // Every early exit from here on goes through this, so a refused job leaves no settings behind
    // and no pointer to them in pInfo.
    auto abandon = [&] {
        pInfo->m_lpUserData = nullptr;
        m_pPrintSettings.reset();
        m_pSeparationTable.reset();
        return FALSE;
    };
    // Direct printing and the preview go on with the settings as they were built.
    const bool shown = !pInfo->m_bDirect && !pInfo->m_bPreview;
    if (shown && m_pPrintDialog->DoModal() != QDialog::Accepted)
        return abandon();
    CKPrintInfo& settings = *m_pPrintSettings;
    pInfo->m_bPostScript =
        Query()(m_pPrintDialog->GetPrinterName().toStdString(), m_pPrintDialog->IsPdfOutput()) ? TRUE : FALSE;
    // Separations are sent as PostScript, so any other printer gets a composite picture. This has
    // to come before the layout and the choice of print route, which work from the same settings.
    if (!pInfo->m_bPostScript)
        settings.m_bSeparations = FALSE;
    if (m_pPrintDialog->ClosedWithClose())
        return abandon();

    PrinterDescription printer = m_pPrintDialog->DescribePrinter();
    // Kept so that the test further down can tell whether the steps in between turned the paper in
    // the description.
    const short orientation = printer.orientation;
    if (!settings.ComputePageLayout(printer, pInfo))
        return abandon();
    if (settings.OverlapTooLarge()) {
        // Each tile would add a sliver of the picture: refuse rather than
        // send thousands of pages.
        AfxMessageBox(CString(kOverlapTooLargeMessage), MB_OK | MB_ICONEXCLAMATION);
        return abandon();
    }
    if (!ConfirmPrintFit(pInfo, printer, pInfo->m_bDirect))
        return abandon();
    if (printer.orientation != orientation) {
        // The paper was turned: the printer's printable area turns with it.
        const bool firstOnly = settings.GetTileCount(pInfo) == 1;
        m_pPrintDialog->SetOrientation(printer.orientation);
        if (!settings.ComputePageLayout(m_pPrintDialog->DescribePrinter(), pInfo))
            return abandon();
        // The new layout may split the picture differently. A job that came to one tile before the
        // turn is held to one tile after it.
        if (firstOnly)
            settings.m_nTilesAcross = settings.m_nTilesDown = 1;
    }

    // The preview needs no table: with none loaded, OnPrint passes null and PrintImageBands draws
    // the composite picture.
    if (pInfo->m_bPostScript && settings.PrintsSeparations() && !pInfo->m_bPreview) {
        // Plates from a table that did not load would come out blank: stop
        // before anything reaches the printer.
        CString name;
        const CRegistryKey* machine = GetRegistryKey(2);
        if (machine)
            machine->ReadString("Misc", "MappingTable", name);
        const CString path = SeparationTable::ResolvePath(name, GetProgramFolder());
        m_pSeparationTable = std::make_unique<SeparationTable>();
        if (!m_pSeparationTable->Load(path)) {
            char text[1024];
            std::snprintf(text, sizeof text, kMappingTableError, path.GetString());
            AfxMessageBox(CString(text), MB_OK | MB_ICONEXCLAMATION);
            return abandon();
        }
    }
    return TRUE;
}

void CCrestollView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    CKPrintInfo* settings = pInfo ? pInfo->m_lpUserData : nullptr;
    if (!settings)
        return;
    // One page per tile, multiplied by the number of plates in a separation job: 4 tiles and 3
    // plates make 12 pages. The preview counts tiles alone.
    int pages = settings->GetTileCount(pInfo);
    if (pInfo->m_bPostScript && settings->PrintsSeparations() && !pInfo->m_bPreview)
        pages *= settings->CountSeparations();
    pInfo->SetMinPage(1);
    // At least one page is kept, so the page loops, which read this range after the call, run once
    // even if the count is 0.
    pInfo->SetMaxPage(UINT(std::max(1, pages)));
    (void)pDC;
    m_pTilePrinter = std::make_unique<CTilePrinter>(GetDocument(), pInfo);
    SetProgressText(LoadResourceString(kIdsPrintingDocument).c_str());
    // The counter runs on over all pages of a job, so it is reset here and not in PrintImageBands.
    g_nBandCounter = 0;
}

// Draws one page: the plate's screen, the picture and then the marks on top. m_nCurPage must be
// set before the call, since both the plate and the tile come from it.
void CCrestollView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    CCrestollDoc* doc = GetDocument();
    CKPrintInfo* settings = pInfo ? pInfo->m_lpUserData : nullptr;
    if (!doc || !settings || !pDC)
        return;
    if (!m_pTilePrinter)
        m_pTilePrinter = std::make_unique<CTilePrinter>(doc, pInfo);

    const int plate = PlateOfPage(*settings, pInfo);
    // Without a screen set the printer keeps its own screen: a frequency of
    // 0 would otherwise become the coarsest screen there is.
    if (plate >= 0 && settings->m_dScreenFrequency[plate] > 0)
        WritePostScriptScreen(pDC, plate, settings->m_dScreenAngle, settings->m_dScreenFrequency);

    // Pages count from the range's first page, tiles from 0.
    int tile = int(pInfo->m_nCurPage) - int(pInfo->GetMinPage());
    // The plates of one tile are printed one after another. With 3 plates, pages 1 to 3 show tile
    // 0 and page 5 gives 4 / 3 = 1, the second tile. The preview has one page per tile and needs
    // no division.
    if (plate >= 0 && !pInfo->m_bPreview)
        tile /= std::max(1, settings->CountSeparations());
    const TileId id{0, 0, tile};

    SeparationTable* table = plate >= 0 ? m_pSeparationTable.get() : nullptr;
    PrintImageBands(pDC, m_pTilePrinter->GetDocumentToTile(id), table, pInfo, m_pTilePrinter->GetDocumentRect(id));

    // The marks use the same transform as the picture, so they line up with the canvas edges as
    // printed on this tile.
    const MarkFrame frame = ComputeMarkFrame(*doc, m_pTilePrinter->GetDocumentToTile(id));
    if (settings->m_bCropMarks)
        DrawCropMarks(pDC, frame);
    if (settings->m_bRegTargets)
        DrawRegistrationTargets(pDC, frame);
    if (settings->m_bRegStars)
        DrawRegistrationStars(pDC, frame);
    if (settings->m_bGreyBar)
        DrawGreyBar(pDC, frame);
    if (settings->m_bColourBar)
        DrawColourBar(pDC, frame, plate);
    if (settings->m_bFileInfo)
        DrawFileInformation(pDC, *doc, m_pTilePrinter->GetDocumentToTile(id), *settings, plate);
}

void CCrestollView::PrintImageBands(CDC* pDC, const CLtGeneral& tileTransform, SeparationTable* pTable,
                                    CPrintInfo* pInfo, const CRect& imageRect)
{
    CCrestollDoc* doc = GetDocument();
    if (!doc || !pDC || !pInfo)
        return;
    CFrame* frame = doc->IsAnimation() ? doc->GetCurrentFrame() : nullptr;
    if (frame) {
        // CompositeRegion is given the layer and not the frame's entry, so the entry's position
        // and opacity must be in the layer before the first band is drawn. Entries that are not
        // included or whose layer is gone are passed over.
        for (int i = 0; i < frame->GetEntryCount(); ++i) {
            const CFrameEntry* entry = frame->GetEntry(i);
            CLayer* layer = entry->included ? doc->GetLayerById(entry->m_nLayerId) : nullptr;
            if (layer) {
                layer->SetPosition(CPoint(entry->x, entry->y));
                layer->SetOpacity(entry->opacity);
            }
        }
    }
    const int bandSize = pDC->GetDeviceCaps(HORZRES) != 0 ? kBand : kSmallBand;
    // One layer serves all bands and is moved and cleared for each, so the memory needed does not
    // grow with the document.
    CLayer band;
    if (!band.CreateBitmap(bandSize, bandSize, false))
        return;
    const int width = doc->GetWidth(), height = doc->GetHeight();
    // Rounds up so that a partly filled last band counts: a width of 1000 gives (1000 + 399) / 400
    // = 3 bands.
    const int across = (width + bandSize - 1) / bandSize, down = (height + bandSize - 1) / bandSize;
    // The progress range covers the whole job: 3 by 2 bands on 4 pages make 24. Starting with
    // LPARAM does the product in the wider type.
    const LPARAM range = LPARAM(across) * down * LPARAM(std::max<UINT>(1, pInfo->GetMaxPage() - pInfo->GetMinPage() + 1));
    const CKPrintInfo* settings = pInfo->m_lpUserData;
    // Without a table the page is drawn as a composite, whatever plate its number stands for.
    const int plate = pTable && settings ? PlateOfPage(*settings, pInfo) : -1;
    const CRect canvas(0, 0, width, height);

    for (int top = 0; top < height; top += bandSize) {
        for (int left = 0; left < width; left += bandSize) {
            // Sent before the tests that skip a band, so the count still advances for squares this
            // tile does not show.
            SendProgressMessage(WPARAM(++g_nBandCounter), range);
            band.SetPosition(CPoint(left, top));
            CRect bandRect;
            // The last band in a row or column can hang over the canvas and is cut to it: at left
            // 800 of a 1000 pixel width, 200 columns remain.
            if (!bandRect.IntersectRect(band.GetRect(), canvas))
                continue;
            CRect meets;
            // This only decides whether the tile needs the band; a band that overlaps the tile in
            // part is still drawn whole.
            if (!meets.IntersectRect(bandRect, imageRect))
                continue;
            // The layer still holds the previous square, which would show through wherever nothing
            // is painted over it.
            band.ClearToBackground(0, 0, 0xFFFFFFFF);
            for (int i = 0; i < doc->GetLayerCount(); ++i) {
                CLayer* layer = doc->GetLayer(i);
                // In an animation only the current frame's layers are printed.
                if (frame && !frame->IncludesLayer(layer->GetId()))
                    continue;
                if (!layer->IsVisible() || !meets.IntersectRect(layer->GetRect(), bandRect))
                    continue;
                band.CompositeRegion(bandRect.left, bandRect.top, layer, bandRect.Width(), bandRect.Height(), true);
            }
            CRect device = tileTransform.MapRect(bandRect);
            // Ordered edges give StretchDIBits a positive width and height; negative ones would
            // ask it to mirror the band.
            device.NormalizeRect();

            // The band as a bottom-up 24-bit DIB, as printer drivers take it.
            LockedDIB dib;
            const LockedLTB* image = band.GetImage();
            if (!image || !dib.Create(bandSize, bandSize, 24, false))
                continue;
            // Rows are 4 bytes a pixel in the layer and 3 in the DIB, so each image is stepped by
            // its own stride. The fourth byte of a pixel is dropped.
            const size_t srcStride = size_t(GetSurfaceStride(&image->surface));
            const size_t dstStride = size_t(GetSurfaceStride(&dib.surface));
            for (int y = 0; y < bandSize; ++y) {
                const uint8_t* s = image->pixels + size_t(y) * srcStride;
                uint8_t* d = dib.pixels + size_t(y) * dstStride;
                for (int x = 0; x < bandSize; ++x, s += 4, d += 3) {
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                }
            }
            // The rows were copied from the top down, so they are reversed before the DIB is
            // handed on.
            dib.FlipVertical();
            // The used part of the band, counted from the band's own corner. For a picture 700
            // high, the band at top 400 uses rows 0 to 300; sourceY is then 400 - 300 = 100, which
            // steps over the 100 unused rows that come first in a bottom-up image.
            const CRect source(bandRect.left - left, bandRect.top - top, bandRect.right - left,
                               bandRect.bottom - top);
            // Bottom-up rows: the source's y counts from the bottom row.
            const int sourceY = bandSize - source.bottom;
            if (plate >= 0) {
                // kPlateInk turns the plate's place in the printing order into the ink number:
                // plate 1, yellow, asks for ink 2. When nothing comes back, the band is left out
                // and the loop goes on.
                std::unique_ptr<LockedDIB> inks = dib.ExtractSeparation(kPlateInk[plate], *pTable);
                if (!inks)
                    continue;
                const size_t bits = size_t(GetSurfaceStride(&inks->surface)) * size_t(bandSize);
                pDC->StretchDIBits(device.left, device.top, device.Width(), device.Height(), source.left, sourceY,
                                   source.Width(), source.Height(), inks->pixels, bits, inks->bitmapInfo,
                                   sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), DIB_RGB_COLORS, SRCCOPY);
            } else {
                pDC->StretchDIBits(device.left, device.top, device.Width(), device.Height(), source.left, sourceY,
                                   source.Width(), source.Height(), dib.pixels, dstStride * size_t(bandSize),
                                   dib.bitmapInfo, sizeof(BITMAPINFOHEADER), DIB_RGB_COLORS, SRCCOPY);
            }
        }
    }
}

// Also called with a null DC when no page could be drawn. The dialog is kept, because
// PrintPostScript still asks it for the printer's name after this call.
void CCrestollView::OnEndPrinting(CDC*, CPrintInfo* pInfo)
{
    EndProgress();
    if (pInfo)
        pInfo->m_lpUserData = nullptr;
    m_pPrintSettings.reset();
    m_pTilePrinter.reset();
    m_pSeparationTable.reset();
}

// ---- the print loop

namespace {

std::string& LastDestination()
{
    static std::string destination;
    return destination;
}

// Prints every page of the prepared job onto one printer; false when the
// printer could not be started.
bool PrintPages(CCrestollView& view, QPrinter& printer, CPrintInfo& info)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        AfxMessageBox(CString("The printer could not be started."), MB_OK | MB_ICONEXCLAMATION);
        // OnPreparePrinting has already set up the job, so it has to be released here although no
        // page was printed.
        view.OnEndPrinting(nullptr, &info);
        return false;
    }
    // A PDF keeps the picture's pixels: Qt would store them as JPEG.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    CPainterDC dc(&painter, QRect(QPoint(0, 0), printer.pageRect(QPrinter::DevicePixel).size().toSize()), true,
                  printer.resolution());
    // Has to run before the loop, which takes its page range from info.
    view.OnBeginPrinting(&dc, &info);
    for (UINT page = info.GetMinPage(); page <= info.GetMaxPage() && info.m_bContinuePrinting; ++page) {
        // Starting the painter opens the first page, so a new one is asked for only from the
        // second on.
        if (page > info.GetMinPage())
            printer.newPage();
        info.m_nCurPage = page;
        view.OnPrint(&dc, &info);
    }
    // The painter is ended before the job's data is freed, and its result decides whether the job
    // counts as printed.
    const bool ended = painter.end();
    view.OnEndPrinting(&dc, &info);
    return ended;
}

// A separation job: the program's own PostScript, sent as one document;
// false when the printer did not take it.
bool PrintPostScript(CCrestollView& view, CKPrintDialog& dialog, CPrintInfo& info)
{
    const PrinterDescription printer = dialog.DescribePrinter();
    const QRect sheet = dialog.GetPrinter()->paperRect(QPrinter::DevicePixel).toRect();
    CPostScriptDC dc(printer.dpiX, CSize(sheet.width(), sheet.height()), CPoint(printer.offsetX, printer.offsetY),
                     CSize(printer.printableWidth, printer.printableHeight));
    const CCrestollDoc* doc = view.GetDocument();
    const std::string title = doc ? doc->GetTitle().GetString() : "Lumarbo";
    dc.StartDoc(title);
    view.OnBeginPrinting(&dc, &info);
    // Copies are written out in the text itself, one full set of pages after another: 2 copies of
    // 12 pages make 24 pages.
    for (int copy = 0; copy < std::max(1, dialog.GetCopies()); ++copy) {
        for (UINT page = info.GetMinPage(); page <= info.GetMaxPage(); ++page) {
            dc.StartPage();
            info.m_nCurPage = page;
            view.OnPrint(&dc, &info);
            dc.EndPage();
        }
    }
    dc.EndDoc();
    view.OnEndPrinting(&dc, &info);
    // The job is collected as text in dc and handed over in one piece, only after EndDoc has
    // finished it.
    return Sink()(dialog.GetPrinterName().toStdString(), title, dc.GetText());
}

void RunJob(CCrestollView& view, bool direct)
{
    // Cleared first, so a job that is cancelled or fails leaves no destination from an earlier
    // one.
    LastDestination().clear();
    CPrintInfo info;
    info.m_bDirect = direct ? TRUE : FALSE;
    if (!view.OnPreparePrinting(&info))
        return;
    CKPrintDialog* dialog = view.GetPrintDialog();
    const std::string destination = dialog->IsPdfOutput()
                                        ? "the PDF file " + dialog->GetOutputFile().toStdString()
                                        : "the printer " + dialog->GetPrinterName().toStdString();
    // m_lpUserData can be used here because OnPreparePrinting returned TRUE. Only separations need
    // the program's own PostScript; a composite goes through Qt even on a PostScript printer.
    const bool printed = info.m_bPostScript && info.m_lpUserData->PrintsSeparations()
                             ? PrintPostScript(view, *dialog, info)
                             : PrintPages(view, *dialog->GetPrinter(), info);
    if (printed)
        LastDestination() = destination;
}

}  // namespace

const std::string& LastPrintDestination() { return LastDestination(); }

void CCrestollView::OnFilePrint() { RunJob(*this, false); }

void CCrestollView::OnFilePrintDirect() { RunJob(*this, true); }

void CCrestollView::OnFilePrintPreview()
{
    CPrintInfo info;
    info.m_bPreview = TRUE;
    if (!OnPreparePrinting(&info))
        return;
    QPrintPreviewDialog preview(m_pPrintDialog->GetPrinter(), this);
    preview.setWindowTitle(QStringLiteral("Print Preview"));
    preview.resize(900, 700);
    // Tiles are seen together, once the preview has its size.
    if (m_pPrintSettings->GetTileCount(&info) > 1)
        if (auto* pages = preview.findChild<QPrintPreviewWidget*>())
            QTimer::singleShot(0, pages, [pages] {
                pages->setViewMode(QPrintPreviewWidget::AllPagesView);
                pages->fitInView();
            });
    // The preview asks again whenever its page set-up changes: each pass
    // lays the pages out afresh from the same settings.
    const CKPrintInfo keptLayout = *m_pPrintSettings;
    // The printer as the kept layout was made for it; each pass compares its printer with this.
    const PrinterDescription prepared = m_pPrintDialog->DescribePrinter();
    // The locals are captured by reference, which holds because the passes run inside exec, before
    // this function returns.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this, &info, &keptLayout, &prepared](QPrinter* printer) {
                // PrintPages ends with OnEndPrinting, which frees the settings, so every pass
                // starts from a fresh copy and points info at it again.
                m_pPrintSettings = std::make_unique<CKPrintInfo>(keptLayout);
                info.m_lpUserData = m_pPrintSettings.get();
                const PrinterDescription now = CKPrintDialog::DescribePrinter(*printer);
                // An unchanged printer keeps the layout from OnPreparePrinting, including a job
                // held to one tile. If a new layout cannot be made, the pass draws nothing.
                if (!(now == prepared) && !m_pPrintSettings->ComputePageLayout(now, &info))
                    return;
                PrintPages(*this, *printer, info);
            });
    preview.exec();
    // Releases what is left when no pass ran or the last one returned early; after a complete pass
    // the pointers are already empty.
    OnEndPrinting(nullptr, &info);
    m_pPrintDialog.reset();
}

#include "document/KPrintInfo.h"

#include "Libraries/General/RegistryKey.h"
#include "document/CrestollDoc.h"
#include "document/Preferences.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/MulDiv.h"
#include "platform/framework/ValueArrays.h"
#include "raster/Selection.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

IMPLEMENT_DYNAMIC(CKPrintInfo, CObject)

const char* const kNoPrintableAreaMessage =
    "The printer reports no printable area.\nCheck the printer's settings and try again.";
const char* const kOverlapTooLargeMessage =
    "The tile overlap leaves less than a tenth of the page\nfor each tile. Please choose a smaller overlap.";

namespace {

// The separations switch and the four further mark switches, shared by the
// print jobs of one run.
std::array<BOOL, 5> g_sharedSwitches{};

constexpr int kMinScale = 1;
constexpr int kMaxScale = 10000;

// The mark band's outer distance from the picture, in twips.
constexpr int kOuterMarkTwips = 670;

// One sheet: millimetres, or thousandths of an inch.
struct PaperEntry {
    int width;
    int height;
    bool inches;
};

// Windows paper codes 1 to 68. Codes 48 and 49 are reserved and read as
// Letter.
constexpr PaperEntry kPapers[] = {
    {8500, 11000, true},   // 1 Letter
    {8500, 11000, true},   // 2 Letter Small
    {11000, 17000, true},  // 3 Tabloid
    {17000, 11000, true},  // 4 Ledger
    {8500, 14000, true},   // 5 Legal
    {5500, 8500, true},    // 6 Statement
    {7250, 10500, true},   // 7 Executive
    {297, 420, false},     // 8 A3
    {210, 297, false},     // 9 A4
    {210, 297, false},     // 10 A4 Small
    {148, 210, false},     // 11 A5
    {250, 354, false},     // 12 B4
    {176, 250, false},     // 13 B5
    {8500, 13000, true},   // 14 Folio
    {215, 275, false},     // 15 Quarto
    {10000, 14000, true},  // 16 10 x 14
    {11000, 17000, true},  // 17 11 x 17
    {8500, 11000, true},   // 18 Note
    {3875, 8875, true},    // 19 Envelope #9
    {4125, 9500, true},    // 20 Envelope #10
    {4500, 10375, true},   // 21 Envelope #11
    {4750, 11000, true},   // 22 Envelope #12
    {5000, 11500, true},   // 23 Envelope #14
    {17000, 22000, true},  // 24 C sheet
    {22000, 34000, true},  // 25 D sheet
    {34000, 44000, true},  // 26 E sheet
    {110, 220, false},     // 27 Envelope DL
    {162, 229, false},     // 28 Envelope C5
    {324, 458, false},     // 29 Envelope C3
    {229, 324, false},     // 30 Envelope C4
    {114, 162, false},     // 31 Envelope C6
    {114, 229, false},     // 32 Envelope C65
    {250, 353, false},     // 33 Envelope B4
    {176, 250, false},     // 34 Envelope B5
    {176, 125, false},     // 35 Envelope B6
    {110, 230, false},     // 36 Envelope Italy
    {3875, 7500, true},    // 37 Envelope Monarch
    {3625, 6500, true},    // 38 6 3/4 Envelope
    {14875, 11000, true},  // 39 US Std Fanfold
    {8500, 12000, true},   // 40 German Std Fanfold
    {8500, 13000, true},   // 41 German Legal Fanfold
    {250, 353, false},     // 42 B4 (ISO)
    {100, 148, false},     // 43 Japanese Postcard
    {9000, 11000, true},   // 44 9 x 11
    {10000, 11000, true},  // 45 10 x 11
    {15000, 11000, true},  // 46 15 x 11
    {220, 220, false},     // 47 Envelope Invite
    {8500, 11000, true},   // 48 reserved
    {8500, 11000, true},   // 49 reserved
    {9500, 12000, true},   // 50 Letter Extra
    {9500, 15000, true},   // 51 Legal Extra
    {11690, 18000, true},  // 52 Tabloid Extra
    {9270, 12690, true},   // 53 A4 Extra
    {8500, 11000, true},   // 54 Letter Transverse
    {210, 297, false},     // 55 A4 Transverse
    {9500, 12000, true},   // 56 Letter Extra Transverse
    {227, 356, false},     // 57 SuperA/A4
    {305, 487, false},     // 58 SuperB/A3
    {8500, 12690, true},   // 59 Letter Plus
    {210, 330, false},     // 60 A4 Plus
    {148, 210, false},     // 61 A5 Transverse
    {182, 257, false},     // 62 B5 (JIS) Transverse
    {322, 445, false},     // 63 A3 Extra
    {174, 235, false},     // 64 A5 Extra
    {201, 276, false},     // 65 B5 (ISO) Extra
    {420, 594, false},     // 66 A2
    {297, 420, false},     // 67 A3 Transverse
    {322, 445, false},     // 68 A3 Extra Transverse
};
static_assert(std::size(kPapers) == 68);

int ToTwips(int value, bool inches)
{
    // Truncated, as the stored sizes are.
    return inches ? int(int64_t(value) * 1440 / 1000) : int(int64_t(value) * 14400 / 254);
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// v at the print scale: v x 100 / scale.
int AtScale(int value, int scale)
{
    return MulDiv(value, 100, scale);
}

}  // namespace

CSize PaperSizeTwips(int code)
{
    const PaperEntry& paper = (code >= 1 && code <= 68) ? kPapers[code - 1] : kPapers[0];
    return CSize(ToTwips(paper.width, paper.inches), ToTwips(paper.height, paper.inches));
}

bool ParseScreenSet(const char* text, double angles[4], double frequencies[4])
{
    if (!text)
        return false;
    double numbers[8];
    std::string_view rest(text);
    for (int i = 0; i < 8; ++i) {
        const size_t comma = rest.find(',');
        const std::string_view token = Trim(rest.substr(0, comma));
        // from_chars reads decimals with a point in every locale.
        const auto result = std::from_chars(token.data(), token.data() + token.size(), numbers[i]);
        if (token.empty() || result.ec != std::errc() || result.ptr != token.data() + token.size())
            return false;
        if (comma == std::string_view::npos) {
            if (i < 7)
                return false;
            rest = {};
        } else {
            rest.remove_prefix(comma + 1);
        }
    }
    for (int i = 4; i < 8; ++i) {
        if (!(numbers[i] > 0.0))
            return false;
    }
    std::copy(numbers, numbers + 4, angles);
    std::copy(numbers + 4, numbers + 8, frequencies);
    return true;
}

CKPrintInfo::CKPrintInfo(CCrestollDoc* pDoc) : m_pDoc(pDoc)
{
    const CPreferences* prefs = GetPreferences();
    m_nScale = std::clamp(prefs->GetPrintZoom(), kMinScale, kMaxScale);
    prefs->GetPrintTileOverlap(m_nOverlapX, m_nOverlapY);
    m_bReduceToFit = prefs->GetPrintToFit();
    m_bTile = prefs->GetPrintTile();
    m_bFileInfo = prefs->GetPrintFileInfo();
    m_bCropMarks = prefs->GetPrintCropMarks();
    m_bSeparations = g_sharedSwitches[0];
    m_bRegTargets = g_sharedSwitches[1];
    m_bRegStars = g_sharedSwitches[2];
    m_bGreyBar = g_sharedSwitches[3];
    m_bColourBar = g_sharedSwitches[4];

    const CString screen = prefs->GetScreen();
    const CRegistryKey* machine = GetRegistryKey(2);
    CString text;
    if (!screen.IsEmpty() && machine && machine->ReadString("Screens", screen, text)) {
        m_strScreenName = screen;
        ParseScreenSet(text, m_dScreenAngle, m_dScreenFrequency);
        return;
    }
    // No set chosen yet, or the chosen one is gone: separations still need
    // a screen per plate, or every plate prints at the printer's one angle.
    CStringArray names;
    if (machine && machine->EnumValueNames("Screens", names)) {
        for (int i = 0; i < names.GetSize(); ++i) {
            if (machine->ReadString("Screens", names[i], text) &&
                ParseScreenSet(text, m_dScreenAngle, m_dScreenFrequency)) {
                m_strScreenName = names[i];
                return;
            }
        }
    }
    m_strScreenName = screen;
}

void CKPrintInfo::Copy(const CKPrintInfo& other)
{
    m_nScale = other.m_nScale;
    m_nOverlapX = other.m_nOverlapX;
    m_nOverlapY = other.m_nOverlapY;
    m_bReduceToFit = other.m_bReduceToFit;
    m_bTile = other.m_bTile;
    m_bFileInfo = other.m_bFileInfo;
    m_bCropMarks = other.m_bCropMarks;
    m_bSeparations = other.m_bSeparations;
    m_bRegTargets = other.m_bRegTargets;
    m_bRegStars = other.m_bRegStars;
    m_bGreyBar = other.m_bGreyBar;
    m_bColourBar = other.m_bColourBar;
    m_strScreenName = other.m_strScreenName;
    std::copy(std::begin(other.m_dScreenAngle), std::end(other.m_dScreenAngle), m_dScreenAngle);
    std::copy(std::begin(other.m_dScreenFrequency), std::end(other.m_dScreenFrequency), m_dScreenFrequency);
    std::copy(std::begin(other.m_bPlate), std::end(other.m_bPlate), m_bPlate);
}

int CKPrintInfo::GetPageCount() const { return m_nTilesAcross * m_nTilesDown; }

int CKPrintInfo::GetTileCount(const CPrintInfo*) const { return GetPageCount(); }

int CKPrintInfo::CountSeparations() const
{
    return int(std::count_if(std::begin(m_bPlate), std::end(m_bPlate), [](BOOL on) { return on != FALSE; }));
}

int CKPrintInfo::SeparationForPage(int page) const
{
    const int count = CountSeparations();
    if (count == 0)
        return -1;
    int wanted = (page - 1) % count;
    if (wanted < 0)
        wanted += count;
    for (int plate = 0; plate < 4; ++plate) {
        if (m_bPlate[plate] && wanted-- == 0)
            return plate;
    }
    return -1;
}

bool CKPrintInfo::MarksOn() const
{
    return m_bFileInfo || m_bCropMarks || m_bRegTargets || m_bRegStars || m_bGreyBar || m_bColourBar;
}

void CKPrintInfo::StoreSharedSwitches() const
{
    g_sharedSwitches = {m_bSeparations, m_bRegTargets, m_bRegStars, m_bGreyBar, m_bColourBar};
}

void CKPrintInfo::ResetSharedSwitches() { g_sharedSwitches = {}; }

bool CKPrintInfo::OverlapTooLarge(int overlapX, int overlapY) const
{
    if (!m_bTile || m_bReduceToFit)
        return false;
    auto tooLarge = [](int overlap, int printable) {
        return printable > 0 && (int64_t(printable) - overlap) * 10 < printable;
    };
    return tooLarge(overlapX, m_sizePrintable.cx) || tooLarge(overlapY, m_sizePrintable.cy);
}

bool CKPrintInfo::ComputePageLayout(const PrinterDescription& printer, const CPrintInfo* pInfo)
{
    if (!m_pDoc)
        return false;
    const int r = m_pDoc->GetResolution();
    const int dx = printer.dpiX;
    const int dy = printer.dpiY;
    const int ox = printer.offsetX;
    const int oy = printer.offsetY;
    if (r <= 0 || dx <= 0 || dy <= 0 || printer.printableWidth <= 0 || printer.printableHeight <= 0) {
        // A printer without a resolution or a printable area gives nothing
        // to lay out on (the divisions below would give -1).
        AfxMessageBox(CString(kNoPrintableAreaMessage), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    // The sheet in twips.
    CSize twips = PaperSizeTwips(printer.paperCode);
    if (printer.paperWidth > 0)
        twips.cx = int(printer.paperWidth * 5.6692915);
    if (printer.paperLength > 0)
        twips.cy = int(printer.paperLength * 5.6692915);
    if (printer.scale > 0) {
        twips.cx = AtScale(twips.cx, printer.scale);
        twips.cy = AtScale(twips.cy, printer.scale);
    }
    if (printer.orientation == DMORIENT_LANDSCAPE)
        std::swap(twips.cx, twips.cy);

    CSize paper(int(int64_t(twips.cx) * r / 1440), int(int64_t(twips.cy) * r / 1440));
    m_rcPaper = CRect(-ox, -oy, MulDiv(paper.cx, dx, r) - ox, MulDiv(paper.cy, dy, r) - oy);
    CSize printable(MulDiv(printer.printableWidth, r, dx), MulDiv(printer.printableHeight, r, dy));
    CPoint offset(MulDiv(ox, r, dx), MulDiv(oy, r, dy));

    if (m_bReduceToFit)
        m_nScale = 100;
    m_nScale = std::clamp(m_nScale, kMinScale, kMaxScale);
    paper = CSize(AtScale(paper.cx, m_nScale), AtScale(paper.cy, m_nScale));
    offset = CPoint(AtScale(offset.x, m_nScale), AtScale(offset.y, m_nScale));
    printable = CSize(AtScale(printable.cx, m_nScale), AtScale(printable.cy, m_nScale));

    m_nMarkMargin = kOuterMarkTwips * r / 1440;
    const int markSpace = 2 * m_nMarkMargin;
    const bool marks = MarksOn();

    CSize image;
    const CSize unprintable(paper.cx - printable.cx, paper.cy - printable.cy);
    const CSelection* selection = m_pDoc->GetSelection();
    if (pInfo && (pInfo->m_dwFlags & PD_SELECTION) && selection) {
        const CRect bounds = selection->GetBoundsRect();
        image = CSize(bounds.Width() + unprintable.cx, bounds.Height() + unprintable.cy);
        if (marks)
            image += CSize(markSpace, markSpace);
    } else {
        image = CSize(m_pDoc->GetWidth(), m_pDoc->GetHeight());
        if (marks)
            image += CSize(unprintable.cx + markSpace, unprintable.cy + markSpace);
    }

    // An overlap as large as the paper would leave nothing new per tile:
    // keep at least one pixel of progress (the stored overlap stays).
    CSize overlap = m_bTile ? CSize(m_nOverlapX, m_nOverlapY) : CSize(0, 0);
    overlap.cx = std::clamp(overlap.cx, 0, std::max(0, paper.cx - 1));
    overlap.cy = std::clamp(overlap.cy, 0, std::max(0, paper.cy - 1));
    const int stepX = std::max(1, paper.cx - overlap.cx);
    const int stepY = std::max(1, paper.cy - overlap.cy);
    m_nTilesAcross = std::max(1, (image.cx - 10) / stepX + 1);
    m_nTilesDown = std::max(1, (image.cy - 10) / stepY + 1);

    if (m_nTilesAcross * m_nTilesDown > 1 && m_bReduceToFit && image.cx > 0 && image.cy > 0) {
        m_nScale = std::max(1, std::min(MulDiv(100, paper.cx, image.cx), MulDiv(100, paper.cy, image.cy)) - 1);
        paper = CSize(AtScale(paper.cx, m_nScale), AtScale(paper.cy, m_nScale));
        offset = CPoint(AtScale(offset.x, m_nScale), AtScale(offset.y, m_nScale));
        m_nTilesAcross = m_nTilesDown = 1;
    }

    m_sizePaper = paper;
    m_sizePrintable = printable;
    m_sizeImage = image;
    m_ptPrintableOffset = offset;
    m_sizeOverlap = overlap;
    return true;
}

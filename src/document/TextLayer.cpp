/*
 * Turns text, font and alignment into a filled bitmap: GetOutline builds the glyph polygons,
 * GetDeformedOutline maps them through the deformer if there is one, and RenderText fills the
 * result into a new bitmap. Hit testing uses the same deformed outline, and the corner points come
 * from the same plain outline and deformer, so neither reads pixels. SetText has to take the old
 * corners before it overwrites the text and font, because they are computed from those members.
 * Loading restores the fields without calling RenderText.
 */
#include "document/TextLayer.h"

#include "document/AppServices.h"
#include "document/CrestollDoc.h"
#include "document/Preferences.h"
#include "document/ReadOwnedObject.h"
#include "document/TextDialogHook.h"
#include "effects/core/Deformer.h"
#include "effects/core/DeformerCrestoll.h"
#include "effects/core/Quad.h"
#include "platform/common/TCFF.h"
#include "platform/framework/Archive.h"
#include "platform/framework/MulDiv.h"
#include "platform/gdi/GdiObjects.h"
#include "raster/Affine2D.h"
#include "raster/Fill.h"
#include "raster/LockedLTB.h"
#include "raster/RasterContext.h"
#include "raster/RefColour.h"
#include "raster/Trans.h"
#include "tamsk2d/T2DGeometry.h"
#include "tamsk2d/T2DLtGeneral.h"
#include "tamsk2d/T2DLtScale.h"
#include "tamsk2d/T2DLtTranslate.h"
#include "tamsk2d/T2DOutline.h"
#include "tamsk2d/T2DTextOutline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

IMPLEMENT_SERIAL(CTextLayer, CLayer, VERSIONABLE_SCHEMA | CTextLayer::nSchema)

namespace {

// Flattening depth of the glyph curves (each curve cut into 2^4 pieces).
constexpr int kFlattenDepth = 4;
// Largest side of a text bitmap when no canvas limits it.
constexpr LONGLONG kMaxSideWithoutDocument = 16384;

// Lines split at carriage returns; a line feed right after one belongs to
// the break, any other line feed stays in its line.
std::vector<CString> SplitLines(const CString& text)
{
    std::vector<CString> lines;
    const std::string s(text.GetString());
    std::string line;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            lines.emplace_back(line);
            line.clear();
            // Skipping the line feed here makes "a\r\nb\nc" two lines, "a" and "b\nc".
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
        } else {
            line += s[i];
        }
    }
    // The last line is added even when it is empty, so the result holds at least one line.
    // GetOutline relies on this when it dereferences max_element over one entry per line.
    lines.emplace_back(line);
    return lines;
}

// The first n characters of UTF-8 text (a character is not cut in two).
std::string FirstCharacters(const std::string& s, int n)
{
    size_t i = 0;
    for (int count = 0; i < s.size() && count < n; ++count) {
        ++i;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so a two-byte letter advances i
        // by two but count by one.
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    return s.substr(0, i);
}

LONG ScaleHeight(LONG height, int factor)
{
    // The product is formed in 64 bits and held to half the int range, so a damaged or huge height
    // cannot wrap round. The sign survives: -37 times 8 gives -296.
    const LONGLONG h = LONGLONG(height) * factor;
    return LONG(std::clamp<LONGLONG>(h, -(LONGLONG(INT_MAX) / 2), LONGLONG(INT_MAX) / 2));
}

int ActiveResolution()
{
    const CCrestollDoc* doc = GetActiveMDIDocument();
    // Without an active document, or with a resolution of zero or less, 96 dpi stands in, so the
    // point size conversions never yield a zero height for want of a resolution.
    return doc && doc->GetResolution() > 0 ? doc->GetResolution() : 96;
}

void WriteLogFont(CArchive& ar, const LOGFONT& lf)
{
    // The order and widths must match ReadLogFont: five 4-byte integers, eight single bytes and 32
    // bytes of face name make the 60 of kLogFontSize.
    ar << int(lf.lfHeight) << int(lf.lfWidth) << int(lf.lfEscapement) << int(lf.lfOrientation) << int(lf.lfWeight);
    ar << lf.lfItalic << lf.lfUnderline << lf.lfStrikeOut << lf.lfCharSet << lf.lfOutPrecision
       << lf.lfClipPrecision << lf.lfQuality << lf.lfPitchAndFamily;
    ar.Write(lf.lfFaceName, LF_FACESIZE);
}

void ReadLogFont(CArchive& ar, LOGFONT& lf)
{
    int values[5];
    for (int& v : values)
        ar >> v;
    lf.lfHeight = values[0];
    lf.lfWidth = values[1];
    lf.lfEscapement = values[2];
    lf.lfOrientation = values[3];
    lf.lfWeight = values[4];
    ar >> lf.lfItalic >> lf.lfUnderline >> lf.lfStrikeOut >> lf.lfCharSet >> lf.lfOutPrecision >>
        lf.lfClipPrecision >> lf.lfQuality >> lf.lfPitchAndFamily;
    ar.EnsureAvailable(LF_FACESIZE);
    ar.Read(lf.lfFaceName, LF_FACESIZE);
    // The face name is used as a C string.
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
}

} // namespace

// Serialize writes kLogFontSize as the length of the font record. A build whose LOGFONT has
// another size, for instance with wide characters in the face name, stops here.
static_assert(sizeof(LOGFONT) == CTextLayer::kLogFontSize);

CTextLayer::CTextLayer() = default;

CTextLayer::~CTextLayer() = default;

void CTextLayer::Copy(const CLayer& other)
{
    if (&other == this)
        return;
    CLayer::Copy(other);
    // A layer of another kind has no text settings to give: the base part is copied, and this
    // layer's text, font and deformer stay as they were.
    const auto* text = dynamic_cast<const CTextLayer*>(&other);
    if (!text)
        return;
    m_font = text->m_font;
    m_strText = text->m_strText;
    m_bAntiAlias = text->m_bAntiAlias;
    m_crColour = text->m_crColour;
    m_nAlignment = text->m_nAlignment;
    m_nPointSize = text->m_nPointSize;
    // The deformer is cloned, so that the two layers can be deformed independently. A source
    // without one clears the deformer here.
    m_pDeformer = text->CopyDeformer();
}

bool CTextLayer::HitTest(CPoint point) const
{
    std::unique_ptr<T2DOutline> outline = GetDeformedOutline();
    // The point goes from document pixels to outline units relative to the layer: with the layer
    // at (100, 50), the point (103, 52) becomes (24, 16).
    const CPoint p((point.x - GetX()) * kOutlineScale, (point.y - GetY()) * kOutlineScale);
    return T2DGeometry::IsPointInRegion(p, *outline);
}

void CTextLayer::CropTo(const CRect& rect)
{
    // The crop's top-left corner becomes the new origin: a layer at (30, 40) cropped at (10, 10)
    // moves to (20, 30).
    SetPosition(CPoint(GetX() - rect.left, GetY() - rect.top));
}

bool CTextLayer::Reframe(CSize size, bool resample, int x, int y)
{
    return Resize(size, resample, x, y, 0, 0, RGB(255, 255, 255));
}

void CTextLayer::SetText(const CString& text, const LOGFONT& font, int pointSize, COLORREF colour, int alignment,
                         bool antiAlias)
{
    ReplaceBitmap(nullptr, kPlaneImage);
    DeleteContexts();
    SetSizeFields(0, 0);
    double corners[8];
    const bool deformed = m_pDeformer != nullptr;
    // The corners depend on the old text, font and position, so they must be read before the
    // assignments below.
    if (deformed)
        GetCornerPoints(corners);

    m_strText = text;
    m_font = font;
    m_font.lfFaceName[LF_FACESIZE - 1] = 0;
    m_nPointSize = pointSize;
    m_crColour = colour;
    m_nAlignment = alignment;
    m_bAntiAlias = antiAlias ? 1 : 0;

    // The new text keeps the deformed corners of the old one.
    if (deformed) {
        // The new deformation is built aside and taken over only on success; otherwise the old
        // deformer and position stay in force for the new text. SetQuadForText is given this
        // layer, so the new text and font have to be stored by now.
        CDeformerCrestoll deformer;
        if (deformer.SetQuadForText(this, corners)) {
            *m_pDeformer = deformer;
            const RECT bounds = QuadBounds(corners);
            SetPosition(CPoint(bounds.left, bounds.top));
        }
    }
    RenderText();
}

void CTextLayer::GetShortText(CString& text) const
{
    std::string s(m_strText.GetString());
    const char* blanks = " \t\r\n\v\f";
    const size_t first = s.find_first_not_of(blanks);
    s = first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(blanks) - first + 1);
    // Line feeds go before carriage returns turn into blanks, so a "\r\n" pair leaves one blank:
    // "Hello\r\nWorld" becomes "Hello World" and is shown as "Hello Wo...".
    s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\t', ' ');
    // The dots follow short text too: "Hi" gives "Hi...", and text of nothing but blanks gives
    // "..." alone.
    text = CString(FirstCharacters(s, 8) + "...");
}

bool CTextLayer::EditText()
{
    CTextDialogData data;
    data.text = m_strText;
    data.font = m_font;
    data.colour = m_crColour;
    data.editing = true;
    // This is a reference to the shared settings, not a copy: the presets written here reach the
    // dialog, and its choices are read back through the same object after OK.
    CTextDialogSettings& settings = GetTextDialogSettings();
    settings.lastPointSize = m_nPointSize;
    settings.lastAntiAlias = m_bAntiAlias != 0;
    settings.lastAlignment = m_nAlignment;
    // Cancelling leaves the layer untouched, though the presets above have already gone into the
    // shared settings.
    if (!RunTextDialog(data))
        return false;
    LOGFONT font = data.font;
    // Points are 1/72 inch, so 28 points at 96 dpi give 37 pixels. The negative sign asks for that
    // character height rather than a cell height.
    font.lfHeight = -MulDiv(settings.lastPointSize, ActiveResolution(), 72);
    SetText(data.text, font, settings.lastPointSize, data.colour, settings.lastAlignment, settings.lastAntiAlias);
    return true;
}

std::unique_ptr<T2DOutline> CTextLayer::GetOutline() const
{
    auto result = std::make_unique<T2DOutline>();
    LOGFONT lf = m_font;
    // Only this local copy is enlarged; m_font keeps its height in pixels.
    lf.lfHeight = ScaleHeight(m_font.lfHeight, kOutlineScale);
    CFont font;
    // On failure the outline is empty but not null, so callers can use it without a check.
    if (!font.CreateFontIndirect(&lf))
        return result;
    T2DTextOutline converter;
    converter.SelectFont(&font);
    const double lineHeight = std::fabs(double(lf.lfHeight));

    // Glyph space has y up: flip it, then move each line one height lower.
    T2DLtGeneral transform;
    transform += T2DLtScale(1.0f, -1.0f);
    std::vector<T2DOutline> lines;
    std::vector<LONGLONG> references;
    for (const CString& line : SplitLines(m_strText)) {
        // The transform is not reset between lines, so the moves add up: the first line is shifted
        // by one height, the second by two.
        transform += T2DLtTranslate(0.0, lineHeight);
        lines.emplace_back();
        converter.GetOutline(&lines.back(), line, &transform, kFlattenDepth);
        const CRect box = lines.back().GetBBox();
        // The reference is the line's middle when centred, otherwise its last column. Boxes from 0
        // to 801 and 0 to 401 give 800 and 400 when right-aligned, which shifts the second line by
        // 400; when centred they give 400 and 200, a shift of 200.
        references.push_back(m_nAlignment == kAlignCentre ? (LONGLONG(box.left) + box.right - 1) / 2
                                                           : LONGLONG(box.right) - 1);
    }
    // Right-aligned or centred lines line up on the widest one.
    const LONGLONG widest = *std::max_element(references.begin(), references.end());
    for (size_t i = 0; i < lines.size(); ++i) {
        const LONGLONG shift = m_nAlignment != kAlignLeft ? widest - references[i] : 0;
        if (shift != 0) {
            for (int k = 0; k < lines[i].GetSize(); ++k) {
                T2DArrayPoint& points = lines[i].GetAt(k)->GetPoints();
                // The points are moved in place, with the sum taken in 64 bits and held to the int
                // range so that extreme coordinates do not wrap.
                for (int p = 0; p < points.GetSize(); ++p)
                    points[p].x = LONG(std::clamp<LONGLONG>(points[p].x + shift, INT_MIN, INT_MAX));
            }
        }
        result->Add(&lines[i]);
    }
    return result;
}

std::unique_ptr<T2DOutline> CTextLayer::GetDeformedOutline() const
{
    std::unique_ptr<T2DOutline> outline = GetOutline();
    if (m_pDeformer) {
        m_pDeformer->AddOutlineJob(outline.get());
        m_pDeformer->Run();
        // The deformer outlives this call, while the outline passes to the caller. Left in the
        // list, the job would refer to an outline that may be gone by the next Run.
        m_pDeformer->ClearJobs();
    }
    return outline;
}

void CTextLayer::GetCornerPoints(double quad[8]) const
{
    std::unique_ptr<T2DOutline> outline = GetOutline();
    // The box is mapped while still in outline units, since that is the space the deformer works
    // in; pixels and position come afterwards. An x of 240 in a layer at 100 ends up as 130.
    QuadFromRect(quad, outline->GetBBox());
    if (m_pDeformer)
        m_pDeformer->MapQuad(quad);
    for (int i = 0; i < 4; ++i) {
        quad[i] = quad[i] / kOutlineScale + GetX();
        quad[i + 4] = quad[i + 4] / kOutlineScale + GetY();
    }
}

void CTextLayer::SetDeformer(const CDeformer* deformer, int x, int y, bool render)
{
    // The two dAny entries are the translation, which may have any value; the rest must match the
    // identity within 0.001.
    if (deformer && deformer->GetForwardMatrix().IsEqual(1, 0, 0, 0, 1, 0, CMatrix::dAny, CMatrix::dAny, 1, 0.001)) {
        // A plain move is kept as the position, not as a deformation.
        const CMatrix3x3& forward = deformer->GetForwardMatrix();
        // Outline units are rounded to whole pixels: a move of 20 units is 2.5 pixels and adds 3
        // to x.
        x += int(std::lround(forward.GetAt(2, 0) / kOutlineScale));
        y += int(std::lround(forward.GetAt(2, 1) / kOutlineScale));
        // The reset comes after the matrix has been read, because deformer may be this layer's own
        // object, which GetDeformer hands out.
        m_pDeformer.reset();
    } else if (deformer) {
        if (!m_pDeformer)
            m_pDeformer = std::make_unique<CDeformer>();
        *m_pDeformer = *deformer;
    } else {
        m_pDeformer.reset();
    }
    // With render false the bitmap keeps its former shape until the next RenderText, while
    // outlines and hit tests already follow the new deformer.
    if (render)
        RenderText();
    MoveInActiveDocument(x, y);
}

std::unique_ptr<CDeformer> CTextLayer::CopyDeformer() const
{
    return m_pDeformer ? std::make_unique<CDeformer>(*m_pDeformer) : nullptr;
}

void CTextLayer::MoveInActiveDocument(int x, int y)
{
    CCrestollDoc* doc = GetActiveMDIDocument();
    const int index = doc ? doc->GetLayerIndex(this) : -1;
    // A layer that is not in the active document, such as one still being built, simply gets its
    // position set.
    if (index >= 0)
        doc->MoveLayerTo(index, CPoint(x, y));
    else
        SetPosition(CPoint(x, y));
}

bool CTextLayer::RenderText()
{
    // The old image goes first, so a failure further down leaves no stale picture of the former
    // text.
    ReplaceBitmap(nullptr, kPlaneImage);
    DeleteContexts();
    SetSizeFields(0, 0);
    std::unique_ptr<T2DOutline> outline = GetDeformedOutline();
    CRect box = outline->GetBBox();

    // The fill is drawn at one eighth: the bitmap holds the box's bottom-right
    // corner in pixels (a pixel more without a deformation, where partial
    // pixels at the edge still take coverage).
    LONGLONG width = 0;
    LONGLONG height = 0;
    // Sizes are measured from the layer's origin, not from the box's left or top edge, because the
    // device matrix below only scales. A right edge of 801 units gives 100 pixels with a
    // deformation and 101 without.
    if (m_pDeformer) {
        box.NormalizeRect();
        width = std::llround(box.right / double(kOutlineScale));
        height = std::llround(box.bottom / double(kOutlineScale));
    } else {
        width = LONGLONG(box.right) / kOutlineScale + 1;
        height = LONGLONG(box.bottom) / kOutlineScale + 1;
    }
    // Far-flung corners of a deformation would ask for huge bitmaps: they
    // are held to a little more than the canvas. Plain text is kept whole,
    // larger than the picture if need be.
    LONGLONG maxWidth = kMaxSideWithoutDocument;
    LONGLONG maxHeight = kMaxSideWithoutDocument;
    // The document is looked up only for deformed text. A canvas 1000 pixels wide then allows
    // 1100; plain text has just the fixed limit.
    const CCrestollDoc* doc = m_pDeformer ? GetActiveMDIDocument() : nullptr;
    if (doc) {
        maxWidth = std::max<LONGLONG>(1, LONGLONG(doc->GetWidth()) * 11 / 10);
        maxHeight = std::max<LONGLONG>(1, LONGLONG(doc->GetHeight()) * 11 / 10);
    }
    // The lower bound of 1 still gives a bitmap when the text has no visible extent.
    width = std::clamp<LONGLONG>(width, 1, maxWidth);
    height = std::clamp<LONGLONG>(height, 1, maxHeight);
    if (!CreateBitmap(int(width), int(height), true))
        return false;
    RasterContext* context = GetImageContext();
    if (!context)
        return false;

    // The context is made to point at these two locals, so it must get its own fill and
    // transparency back before they go out of scope. No return may be added between here and the
    // restoring lines.
    WinRXFillSolid fill(CRefColour(m_crColour, CString()));
    WinRXTransNone transparency;
    const WinRXFill* savedFill = context->fill;
    const WinRXTrans* savedTransparency = context->transparency;
    const Affine2D savedMatrix = context->GetDeviceMatrix();
    const int32_t savedOversampling = context->oversampling;
    const uint32_t savedFlags = context->GetFlags();
    context->fill = &fill;
    context->transparency = &transparency;
    context->SetOversampling(kOutlineScale);
    const int32_t savedAntiAlias = context->SetAntiAlias(m_bAntiAlias != 0 ? 1 : 0);
    context->SetFlags(RasterContext::kFlagBlend, true);
    Affine2D scale;
    // This matrix takes outline units to pixels: a point at 296 lands on pixel 37.
    scale.SetScale(1.0f / kOutlineScale, 1.0f / kOutlineScale);
    context->SetDeviceMatrix(scale);

    std::vector<RasterPoint> points;
    std::vector<int32_t> counts;
    for (int i = 0; i < outline->GetSize(); ++i) {
        const T2DPolyPolygon* polyPolygon = outline->GetAt(i);
        const T2DArrayPoint& source = polyPolygon->GetPoints();
        points.resize(size_t(source.GetSize()));
        for (int k = 0; k < source.GetSize(); ++k)
            points[size_t(k)] = RasterPoint{source[k].x, source[k].y};
        // One call fills all contours of a T2DPolyPolygon together, described as runs of
        // consecutive points: contours of 40 and 12 points give 52 points and the counts 40 and
        // 12.
        counts.assign(size_t(polyPolygon->GetPolyCount()), 0);
        for (int k = 0; k < polyPolygon->GetPolyCount(); ++k)
            counts[size_t(k)] = polyPolygon->GetCount(k);
        if (!points.empty() && !counts.empty())
            context->FillPolyPolygon(points.data(), counts.data(), int32_t(counts.size()));
    }

    context->SetDeviceMatrix(savedMatrix);
    context->SetAntiAlias(savedAntiAlias);
    // Setting the saved flags alone would leave kFlagBlend on, so the flags are cleared first and
    // the saved ones set again.
    context->SetFlags(~0u, false);
    context->SetFlags(savedFlags, true);
    context->oversampling = savedOversampling;
    context->fill = savedFill;
    context->transparency = savedTransparency;
    // Effects come last, when the text is filled and the context has its former state again.
    RenderEffects();
    return true;
}

void CTextLayer::Serialize(CArchive& ar)
{
    CLayer::Serialize(ar);
    // When storing, the current number goes out. When loading, the stored one replaces it and
    // decides how the record is read below.
    int schema = nSchema;
    TCFF::SerializeSchema(ar, schema);
    if (ar.IsStoring()) {
        ar << m_strText;
        ar << WORD(kLogFontSize);
        WriteLogFont(ar, m_font);
        ar << m_nPointSize;
        ar << int(m_crColour);
        // The alignment takes a short and the colour an int in the archive; the loading half must
        // read the same widths in the same order.
        ar << short(m_nAlignment);
        ar.WriteObject(m_pDeformer.get());
        ar << m_bAntiAlias;
        return;
    }

    // The values are read into locals and assigned together at the end, so an exception midway
    // leaves the text members as they were. The CLayer part has been loaded by then.
    CString text;
    ar >> text;
    WORD fontLength = 0;
    ar >> fontLength;
    // Only the 60-byte description has ever been written; another length
    // means the record is damaged.
    if (fontLength != kLogFontSize)
        ar.ThrowException(CArchiveException::genericException);
    LOGFONT font{};
    ReadLogFont(ar, font);
    int pointSize = 0;
    ar >> pointSize;
    // The integer just read is replaced: a height of -50 gives 36 points. One more integer follows
    // in this schema and must be consumed to keep the later fields in step.
    if (schema == 13) {
        // The size was kept as the font height at 100 dpi.
        pointSize = -MulDiv(font.lfHeight, 72, 100);
        int unused = 0;
        ar >> unused;
    }
    int colour = 0;
    ar >> colour;
    short alignment = 0;
    ar >> alignment;
    std::unique_ptr<CDeformer> deformer = ReadOwnedObject<CDeformer>(ar);
    // Records before schema 14 carry no such value and load with anti-aliasing on.
    int antiAlias = 1;
    if (schema >= 14)
        ar >> antiAlias;

    m_strText = text;
    m_font = font;
    m_nPointSize = pointSize;
    m_crColour = COLORREF(colour);
    m_nAlignment = alignment;
    m_pDeformer = std::move(deformer);
    m_bAntiAlias = antiAlias;
}

std::unique_ptr<CTextLayer> CreateTextLayer(CPoint point)
{
    CTextDialogData data;
    // Only the colour is preset; editing stays false, which marks the text as new.
    data.colour = GetPreferences()->GetForeColour();
    if (!RunTextDialog(data) || data.text.IsEmpty())
        return nullptr;
    const CTextDialogSettings& settings = GetTextDialogSettings();
    LOGFONT font = data.font;
    font.lfHeight = -MulDiv(settings.lastPointSize, ActiveResolution(), 72);
    auto layer = std::make_unique<CTextLayer>();
    layer->SetText(data.text, font, settings.lastPointSize, data.colour, settings.lastAlignment,
                   settings.lastAntiAlias);
    // A new layer has no deformer, so SetText leaves the position alone and it can be set
    // afterwards.
    layer->SetPosition(point);
    return layer;
}

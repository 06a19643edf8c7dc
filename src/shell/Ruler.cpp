/*
 * Draws a horizontal and a vertical ruler with unit ticks, labels, the image's extent and a mouse
 * marker, together with the corner box where they meet. CRulerBar creates both rulers, places them
 * under a common parent and hands them the same transforms, resolution, tile model and owner. Each
 * ruler keeps the values for its own axis and repaints when one changes. To paint, it turns unit,
 * resolution and scale into pixels per unit, picks a graduation from a table and walks the visible
 * units of each tile. Mouse events go on to the owner, if there is one.
 */
#include "shell/Ruler.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Libraries/General/Units.h"
#include "Libraries/Geometry/LtGeneral.h"
#include "document/TileModel.h"
#include "platform/resources/ResourceIcon.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/WindowMessage.h"

namespace {

// The last number of each pair, the halvings, is 0 in the table and worked out by
// ChooseGraduation. A unit without a row gets no ticks.
struct StepRow {
    int unit;
    CRuler::Graduation pairs[4];
};

// Label step and subdivisions: the first of the first three pairs that
// leaves room for labels and ticks, else the fourth.
const StepRow kStepTable[] = {
    {kUnitInches, {{1, 2, 0}, {2, 2, 0}, {5, 5, 0}, {20, 2, 0}}},
    {kUnitInchesTenths, {{1, 10, 0}, {5, 5, 0}, {5, 5, 0}, {20, 2, 0}}},
    {kUnitCentimeters, {{1, 10, 0}, {2, 2, 0}, {10, 5, 0}, {50, 5, 0}}},
    {kUnitMillimeters, {{10, 10, 0}, {20, 5, 0}, {100, 5, 0}, {500, 5, 0}}},
    {kUnitPicas, {{1, 6, 0}, {6, 6, 0}, {30, 5, 0}, {120, 5, 0}}},
    {kUnitPoints, {{6, 6, 0}, {72, 12, 0}, {360, 3, 0}, {1440, 3, 0}}},
    {kUnitCiceros, {{1, 6, 0}, {6, 6, 0}, {30, 5, 0}, {120, 5, 0}}},
    {kUnitDidots, {{6, 6, 0}, {72, 12, 0}, {360, 3, 0}, {1440, 3, 0}}},
    {kUnitPixels, {{10, 10, 0}, {20, 5, 0}, {100, 5, 0}, {500, 5, 0}}},
};

// Six lengths for six levels: the subdivisions and up to five halvings. Raising the limit in
// ChooseGraduation would need more entries here.
constexpr int kTickLengths[] = {11, 9, 7, 5, 3, 2};
constexpr int kLabelTick = 11;
constexpr int kTickBase = 15;  // ticks run from this line toward the start
constexpr int kBandStart = 3;
constexpr int kBandEnd = 16;

// Read from the application's palette on each paint, so a changed palette shows at the next one.
QColor Role(QPalette::ColorRole role) { return QApplication::palette().color(role); }

}  // namespace

// ---- owner

void CRulerOwner::OnRulerReserved(CRuler*, UINT, int, int) {}
void CRulerOwner::OnRulerMouseMove(CRuler*, UINT, int, int) {}
// The two corner events come from CRulerBar with a null ruler pointer, so a handler must not use
// it.
void CRulerOwner::OnCornerLButtonDown(CRuler*, UINT, int, int) {}
void CRulerOwner::OnRulerLButtonDown(CRuler*, UINT, int, int) {}
void CRulerOwner::OnCornerLButtonDblClk(CRuler*, UINT, int, int) {}
void CRulerOwner::OnRulerLButtonDblClk(CRuler*, UINT, int, int) {}

// ---- ruler

CRuler::CRuler(int orientation, QWidget* parent) : QWidget(parent), m_nOrientation(orientation)
{
    // "Arial" at 10 pixels, normal weight, a Swiss face: fontconfig picks
    // the closest sans face installed.
    m_font = QFont(QStringLiteral("Arial"));
    // A size in pixels, not points, keeps the labels within the ruler's fixed thickness on screens
    // of any density.
    m_font.setPixelSize(10);
    m_font.setWeight(QFont::Normal);
    m_font.setStyleHint(QFont::SansSerif);
    // Without tracking, moves would arrive just while a button is down and the marker would stand
    // still.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    // Qt then skips clearing the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Takes the scale and offset of its own axis from each transform. The inverse is passed in, not
// computed, so the two must belong together. Returns false without a repaint when all four values
// are unchanged.
bool CRuler::SetTransforms(const CLtGeneral& imageToScreen, const CLtGeneral& screenToImage)
{
    const bool h = m_nOrientation == kHorizontal;
    const double scale = h ? imageToScreen.GetM11() : imageToScreen.GetM22();
    const double offset = h ? imageToScreen.GetDx() : imageToScreen.GetDy();
    const double inverseScale = h ? screenToImage.GetM11() : screenToImage.GetM22();
    const double inverseOffset = h ? screenToImage.GetDx() : screenToImage.GetDy();
    if (scale == m_dScale && offset == m_dOffset && inverseScale == m_dInverseScale &&
        inverseOffset == m_dInverseOffset)
        return false;
    m_dScale = scale;
    m_dOffset = offset;
    m_dInverseScale = inverseScale;
    m_dInverseOffset = inverseOffset;
    update();
    return true;
}

bool CRuler::SetUnit(int unit)
{
    if (unit == m_nUnit)
        return false;
    m_nUnit = unit;
    update();
    return true;
}

bool CRuler::SetResolution(int dotsPerInch)
{
    if (dotsPerInch == m_nResolution)
        return false;
    m_nResolution = dotsPerInch;
    update();
    return true;
}

void CRuler::SetTileModel(CDrawTile* model)
{
    // The pointers are compared, not the contents, so a change inside the same model brings no
    // repaint from here.
    if (model == m_pTileModel)
        return;
    m_pTileModel = model;
    update();
}

// The box around the marker at a position. It has to cover the three lines paintEvent draws, 1, 3
// and 5 pixels wide, or traces of the old marker would remain.
QRect CRuler::MarkerRect(int position) const
{
    return m_nOrientation == kHorizontal ? QRect(position - 2, kBandEnd, 5, 3) : QRect(kBandEnd, position - 2, 3, 5);
}

void CRuler::TrackCursor(const QPoint& globalPoint)
{
    const QPoint local = mapFromGlobal(globalPoint);
    const int position = m_nOrientation == kHorizontal ? local.x() : local.y();
    if (position == m_nMarker)
        return;
    // Repaints the old and the new marker and nothing else. Both lie beyond the tick base line, so
    // paintEvent can skip the ticks and labels on a mouse move.
    const QRegion changed = QRegion(MarkerRect(m_nMarker)) + QRegion(MarkerRect(position));
    m_nMarker = position;
    if (isVisible())
        repaint(changed);
}

// Screen pixels for one unit, or 0 when they cannot be worked out, which ChooseGraduation then
// refuses. A resolution of 300, a unit factor of 1 and a scale of 0.25 give 75. A mirrored axis
// has a negative scale, hence the absolute value.
double CRuler::PixelsPerUnit() const
{
    const double factor = GetUnitFactor(m_nUnit);
    const double resolution = m_nResolution > 0 ? m_nResolution : GetUnitFactor(kUnitBase);
    // Written as negated tests so that a NaN fails them too.
    if (!(factor > 0) || !(resolution > 0))
        return 0;
    const double p = resolution / factor * std::fabs(m_dScale);
    return std::isfinite(p) ? p : 0;
}

// Picks the first pair with at least 12 pixels between labels and 5 between subdivisions. At 40
// pixels a centimetre, the pair 1, 10 leaves 4 pixels a tick and fails; 2, 2 leaves 40 and is
// taken. Halving 40 to 20, 10 and 5 then gives three finer levels. Returns false for a width that
// is not positive and finite, or an unknown unit.
bool CRuler::ChooseGraduation(int unit, double p, Graduation* out)
{
    if (!(p > 0) || !std::isfinite(p))
        return false;
    const StepRow* row = nullptr;
    for (const StepRow& r : kStepTable)
        if (r.unit == unit)
            row = &r;
    if (!row)
        return false;
    // The fourth pair is the fallback and is not tested for room, so a strongly reduced view can
    // still get crowded ticks.
    Graduation g = row->pairs[3];
    for (int i = 0; i < 3; ++i) {
        const Graduation& c = row->pairs[i];
        if (c.step * p >= 12 && c.step * p / c.subdivisions >= 5) {
            g = c;
            break;
        }
    }
    const double spacing = std::floor(g.step * p / g.subdivisions);
    // The cap comes before the conversion, as a double too large for an int has no defined result.
    int s = spacing > 1e9 ? 1000000000 : int(spacing);
    g.halvings = 0;
    // Spacings of 8 pixels and more are halved, so a finer level keeps at least 4 pixels between
    // its ticks.
    while (s > 7 && g.halvings < 5) {
        s /= 2;
        ++g.halvings;
    }
    *out = g;
    return true;
}

// Takes lengths from the end of the table, so the finest level is 2 pixels long however many
// levels there are. Four levels use 7, 5, 3 and 2; level 0 is the coarsest.
int CRuler::FineTickLength(int level, int levels)
{
    const int count = int(std::size(kTickLengths));
    levels = std::clamp(levels, 1, count);
    level = std::clamp(level, 0, levels - 1);
    return kTickLengths[count - levels + level];
}

// The end is exclusive: from 10 to 15 covers pixels 10 to 14.
QRect CRuler::BandRect(int from, int to) const
{
    return m_nOrientation == kHorizontal ? QRect(from, kBandStart, to - from, kBandEnd - kBandStart)
                                         : QRect(kBandStart, from, kBandEnd - kBandStart, to - from);
}

// Both ends of the line are drawn, hence the 1: a length of 11 covers 15 down to 5.
void CRuler::DrawTick(QPainter& p, int position, int length) const
{
    if (m_nOrientation == kHorizontal)
        p.drawLine(position, kTickBase, position, kTickBase - length + 1);
    else
        p.drawLine(kTickBase, position, kTickBase - length + 1, position);
}

void CRuler::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const bool h = m_nOrientation == kHorizontal;
    const int length = h ? width() : height();
    const int thick = h ? height() : width();
    const QColor face = Role(QPalette::Button);
    const QColor frame = Role(QPalette::WindowText);
    const QColor shadow = Role(QPalette::Dark);
    const QColor light = Role(QPalette::Light);
    const QColor text = Role(QPalette::ButtonText);

    // 1. Background, frame and the bevel lines.
    p.fillRect(rect(), face);
    p.setPen(frame);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    // At the parent's edge no line is drawn on that side, so the frame appears there just when the
    // ruler stands away from it.
    if (x() != 0)
        p.drawLine(0, 0, 0, height() - 1);
    if (y() != 0)
        p.drawLine(0, 0, width() - 1, 0);
    auto across = [&](int at, const QColor& colour) {
        p.setPen(colour);
        if (h)
            p.drawLine(0, at, length - 1, at);
        else
            p.drawLine(at, 0, at, length - 1);
    };
    across(2, shadow);
    across(15, shadow);
    across(3, light);
    across(16, light);

    // 2. The image's extent in white.
    CRect image;
    if (m_pTileModel)
        image = m_pTileModel->GetExtent(TileId{});
    if (!image.IsRectEmpty()) {
        const double a = ToScreen(h ? image.left : image.top);
        const double b = ToScreen(h ? image.right : image.bottom);
        // Clamped to just outside the ruler before the conversion, since a high zoom can exceed an
        // int. On a 500-pixel ruler an extent from -3000 to 250.4 becomes -1 to 251, which also
        // puts the hidden start's edge line out of view. The inner min and max put the ends in
        // order on a mirrored axis.
        const int from = int(std::floor(std::max(std::min(a, b), -1.0)));
        const int to = int(std::ceil(std::min(std::max(a, b), double(length + 1))));
        if (to > from) {
            const QRect band = BandRect(from, to).intersected(rect());
            p.setClipRegion(event->region());
            p.fillRect(band, Qt::white);
            // The start and outer sides get the text colour and the other two the face colour,
            // which makes the white band look sunken.
            p.setPen(text);
            if (h) {
                p.drawLine(from, kBandStart, from, kBandEnd - 1);
                p.drawLine(from, kBandStart, to - 1, kBandStart);
                p.setPen(face);
                p.drawLine(to - 1, kBandStart, to - 1, kBandEnd - 1);
                p.drawLine(from, kBandEnd - 1, to - 1, kBandEnd - 1);
            } else {
                p.drawLine(kBandStart, from, kBandEnd - 1, from);
                p.drawLine(kBandStart, from, kBandStart, to - 1);
                p.setPen(face);
                p.drawLine(kBandStart, to - 1, kBandEnd - 1, to - 1);
                p.drawLine(kBandEnd - 1, from, kBandEnd - 1, to - 1);
            }
            p.setClipping(false);
        }
    }

    // 3. Ticks and labels, when the repainted area reaches them.
    const QRect update = event->rect();
    const int nearStart = h ? update.top() : update.left();
    Graduation g;
    const double ppu = PixelsPerUnit();
    // The last test bounds the label loop: with at least one pixel a step it takes about one pass
    // a pixel at most, even far zoomed out.
    if (nearStart <= kTickBase && thick > 0 && ChooseGraduation(m_nUnit, ppu, &g) && g.step * ppu >= 1) {
        p.setFont(m_font);
        p.setPen(text);
        std::vector<TileId> tiles;
        if (m_pTileModel) {
            // The two ends of the ruler in image pixels. The other axis is left open, with halved
            // limits because INT_MAX / 2 - INT_MIN / 2 is exactly INT_MAX, so the rectangle's size
            // still fits an int.
            const double v0 = m_dInverseScale * 0 + m_dInverseOffset;
            const double v1 = m_dInverseScale * length + m_dInverseOffset;
            const CRect visible = h ? CRect(int(std::floor(std::min(v0, v1))), INT_MIN / 2,
                                            int(std::ceil(std::max(v0, v1))), INT_MAX / 2)
                                    : CRect(INT_MIN / 2, int(std::floor(std::min(v0, v1))), INT_MAX / 2,
                                            int(std::ceil(std::max(v0, v1))));
            m_pTileModel->TilesInRect(tiles, visible, 0);
        }
        // One default tile keeps the scale visible when there is no model or no tile is in view.
        if (tiles.empty())
            tiles.push_back(TileId{});
        // Dividing by the scale cannot fail here: a zero scale gives 0 pixels a unit and
        // ChooseGraduation has already refused it.
        const double imagePerUnit = ppu / std::fabs(m_dScale);  // image pixels a unit
        const int fineLevels = 1 + g.halvings;
        for (size_t t = 0; t < tiles.size(); ++t) {
            const CRect tileRect = m_pTileModel ? m_pTileModel->GetTileRect(tiles[t]) : CRect();
            // Units count from the tile's own left or top edge, so every tile starts again at 0.
            const double origin = h ? tileRect.left : tileRect.top;
            // The units shown run over the ruler's visible length only.
            const double u0 = ((0.0 - m_dOffset) / m_dScale - origin) / imagePerUnit;
            const double u1 = ((double(length) - m_dOffset) / m_dScale - origin) / imagePerUnit;
            const double first = std::min(u0, u1), last = std::max(u0, u1);
            // The multiple of the step at or before the first visible unit, so the ticks of a step
            // that began off the ruler are drawn too. With a first unit of -3.5 and a step of 2 it
            // is -4.
            const double startLabel = std::floor(first / g.step) * g.step;
            auto screenAt = [&](double units) { return ToScreen(origin + units * imagePerUnit); };
            // Without the cast a step of 1 in 10 parts would divide to 0 as integers.
            const double subStep = double(g.step) / g.subdivisions;
            const bool drawSubs = subStep * ppu >= 1;
            for (double v = startLabel; v < last + 1; v += g.step) {
                // Rounds down rather than toward zero, otherwise a tick at -0.4 would appear on
                // pixel 0.
                const int at = int(std::floor(screenAt(v)));
                if (at >= 0 && at < length)
                    DrawTick(p, at, kLabelTick);
                if (drawSubs) {
                    for (int k = 1; k < g.subdivisions; ++k) {
                        const int sub = int(std::floor(screenAt(v + k * subStep)));
                        if (sub >= 0 && sub < length)
                            DrawTick(p, sub, FineTickLength(0, fineLevels));
                    }
                    for (int i = 1; i <= g.halvings; ++i) {
                        // Each halving doubles the parts, and odd j alone are drawn because even
                        // ones fall on ticks of a coarser level. With 2 subdivisions, the first
                        // halving has 4 parts and adds the marks at 1/4 and 3/4 of the step.
                        const int parts = g.subdivisions << i;
                        for (int j = 1; j < parts; j += 2) {
                            const int fine = int(std::floor(screenAt(v + double(g.step) * j / parts)));
                            if (fine >= 0 && fine < length)
                                DrawTick(p, fine, FineTickLength(i, fineLevels));
                        }
                    }
                }
                if (at >= 0 && at < length) {
                    // Labels show the distance from the origin without a sign, so -4 reads 4 on
                    // the side before it.
                    const QString label = QString::number(std::llabs(std::llround(v)));
                    const QFontMetrics metrics(m_font);
                    if (h)
                        p.drawText(at + 1, 3 + metrics.ascent(), label);
                    else
                        p.drawText(4, at + metrics.ascent(), label);
                }
            }
            // A bar three pixels wide marks the end of each tile but the last, where no other tile
            // follows.
            if (t + 1 < tiles.size()) {
                const int end = int(std::floor(ToScreen(h ? tileRect.right : tileRect.bottom)));
                p.fillRect(h ? QRect(end - 1, 4, 3, 11) : QRect(4, end - 1, 11, 3), text);
            }
        }
    }

    // 4. The mouse marker.
    p.setPen(text);
    // Three lines growing from 1 to 3 and 5 pixels form a small triangle pointing at the ticks.
    // MarkerRect has to match this shape.
    for (int line = 0; line < 3; ++line) {
        const int at = kBandEnd + line;
        if (h)
            p.drawLine(m_nMarker - line, at, m_nMarker + line, at);
        else
            p.drawLine(at, m_nMarker - line, at, m_nMarker + line);
    }
}

void CRuler::mouseMoveEvent(QMouseEvent* event)
{
    // Runs before the owner is asked for, so the marker follows the mouse with no owner set.
    TrackCursor(event->globalPosition().toPoint());
    if (m_pOwner) {
        const QPoint at = event->position().toPoint();
        m_pOwner->OnRulerMouseMove(this, UINT(event->buttons()), at.x(), at.y());
    }
}

void CRuler::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pOwner) {
        const QPoint at = event->position().toPoint();
        m_pOwner->OnRulerLButtonDown(this, UINT(event->buttons()), at.x(), at.y());
    }
}

void CRuler::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pOwner) {
        const QPoint at = event->position().toPoint();
        m_pOwner->OnRulerLButtonDblClk(this, UINT(event->buttons()), at.x(), at.y());
    }
}

// ---- bar

CRulerBar::CRulerBar(UINT pictureId)
    : m_pHorizontal(new CRuler(CRuler::kHorizontal)),
      m_pVertical(new CRuler(CRuler::kVertical)),
      m_nPictureId(pictureId)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    LoadPicture();
}

// After Create the rulers belong to the parent widget, which deletes them with its other children,
// so they must not be deleted here as well.
CRulerBar::~CRulerBar()
{
    // Rulers never given a parent are this bar's to free.
    for (CRuler* ruler : {m_pHorizontal.data(), m_pVertical.data()})
        if (ruler && !ruler->parentWidget())
            delete ruler;
}

void CRulerBar::LoadPicture()
{
    // An id of 0 gives an empty pixmap, and the box is then drawn as a plain face.
    m_picture = m_nPictureId ? LoadResourceIcon(m_nPictureId).pixmap(kCornerSize, kCornerSize) : QPixmap();
}

// Makes the box and both rulers siblings under the parent, with the ids nID, nID + 1 and nID + 2,
// so the caller has to keep three free. A null parent returns FALSE and changes nothing.
BOOL CRulerBar::Create(QWidget* parent, UINT nID)
{
    if (!parent)
        return FALSE;
    setParent(parent);
    TUISetDlgCtrlID(this, int(nID));
    m_pHorizontal->setParent(parent);
    TUISetDlgCtrlID(m_pHorizontal, int(nID + 1));
    m_pVertical->setParent(parent);
    TUISetDlgCtrlID(m_pVertical, int(nID + 2));
    Layout();
    // Changing its parent hides a Qt widget, so each part is shown again here, as the last call to
    // Show asked.
    setVisible(m_bShown);
    m_pHorizontal->setVisible(m_bShown);
    m_pVertical->setVisible(m_bShown);
    return TRUE;
}

// Clamps the corner into the parent, one pixel clear of the far edges, and stores the result, so a
// later larger parent does not bring back the old corner. The rulers run the parent's full width
// and height from 0, so a position along a ruler equals the parent's own coordinate.
void CRulerBar::Layout()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    const int w = parent->width();
    const int h = parent->height();
    // A parent narrower than the box keeps it at the edge.
    m_nCornerX = std::clamp(m_nCornerX, 0, std::max(0, w - (kCornerSize + 1)));
    m_nCornerY = std::clamp(m_nCornerY, 0, std::max(0, h - (kCornerSize + 1)));
    setGeometry(m_nCornerX, m_nCornerY, kCornerSize, kCornerSize);
    m_pHorizontal->setGeometry(0, m_nCornerY, w, CRuler::kThickness);
    m_pVertical->setGeometry(m_nCornerX, 0, CRuler::kThickness, h);
    // The box sits over the rulers' meeting point.
    raise();
    update();
    m_pHorizontal->update();
    m_pVertical->update();
}

void CRulerBar::Show(BOOL show)
{
    m_bShown = show;
    if (show)
        Layout();
    // A widget shown without a parent would open as a window of its own, so before Create the wish
    // is just remembered.
    setVisible(show && parentWidget());
    m_pHorizontal->setVisible(show && m_pHorizontal->parentWidget());
    m_pVertical->setVisible(show && m_pVertical->parentWidget());
}

void CRulerBar::SetUnits(int horizontal, int vertical)
{
    m_pHorizontal->SetUnit(horizontal);
    m_pVertical->SetUnit(vertical);
}

void CRulerBar::SetResolution(int dotsPerInch)
{
    m_pHorizontal->SetResolution(dotsPerInch);
    m_pVertical->SetResolution(dotsPerInch);
}

void CRulerBar::SetTileModel(CDrawTile* model)
{
    m_pHorizontal->SetTileModel(model);
    m_pVertical->SetTileModel(model);
}

void CRulerBar::SetOwner(CRulerOwner* owner)
{
    // The box keeps the owner too, as it reports its own clicks without going through a ruler.
    m_pOwner = owner;
    m_pHorizontal->SetOwner(owner);
    m_pVertical->SetOwner(owner);
}

void CRulerBar::SetTransforms(const CLtGeneral& imageToScreen, const CLtGeneral& screenToImage)
{
    // Both rulers get the full transforms, and each picks out its axis.
    m_pHorizontal->SetTransforms(imageToScreen, screenToImage);
    m_pVertical->SetTransforms(imageToScreen, screenToImage);
}

void CRulerBar::TrackCursor(const QPoint& globalPoint)
{
    m_pHorizontal->TrackCursor(globalPoint);
    m_pVertical->TrackCursor(globalPoint);
}

bool CRulerBar::event(QEvent* e)
{
    if (e->type() == LumarboMessageEvent::EventType()) {
        auto* m = static_cast<LumarboMessageEvent*>(e);
        if (m->message() == WM_RELOAD_PICTURE) {
            // A zero wParam is answered with 0 like any other but leaves the picture as it is.
            // Other events and messages go on to QWidget.
            if (m->wParam()) {
                LoadPicture();
                update();
            }
            m->SetResult(0);
            return true;
        }
    }
    return QWidget::event(e);
}

void CRulerBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Role(QPalette::Button));
    if (!m_picture.isNull())
        p.drawPixmap(0, 0, m_picture);
    p.setPen(Role(QPalette::WindowText));
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
}

void CRulerBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pOwner) {
        const QPoint at = event->position().toPoint();
        // The position is relative to the box, not to the parent or a ruler.
        m_pOwner->OnCornerLButtonDown(nullptr, UINT(event->buttons()), at.x(), at.y());
    }
}

void CRulerBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pOwner) {
        const QPoint at = event->position().toPoint();
        m_pOwner->OnCornerLButtonDblClk(nullptr, UINT(event->buttons()), at.x(), at.y());
    }
}

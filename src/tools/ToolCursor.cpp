/*
 * Paints the drawn tool cursors as 32 by 32 pictures and hands them out by resource number.
 * LoadToolCursor first answers the numbers that map to a stock Qt shape; for the others it looks
 * up a glyph and a badge in Pictures, has Build paint them on the first request and copies the
 * kept cursor from then on. DeformCursorId is a separate step before that: it turns a Deform
 * operation and a handle direction into a number for LoadToolCursor. Pixmaps belong to the GUI
 * thread and the kept cursors have no lock, so cursors must be loaded on that thread.
 */
#include "tools/ToolCursor.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <map>

namespace {

// Side of the pixmap in pixels. The coordinates in Build are absolute numbers chosen for this
// size, so changing it alone does not scale the drawings.
constexpr int kSize = 32;

// The main drawing, which also decides the hot spot in Build. A new value needs a case there, or
// it gives an empty picture with the hot spot in the middle.
enum class Glyph { Cross, Lasso, Wand, Arrow, Move, Crop, Magnifier, Bucket, Pipette, TwoWay, Rotate, Target, Skew, Distort };
// Square: proportions kept; Pivot: about the fixed point.
enum class Badge { None, Plus, Minus, FourWay, Shape, Gradient, Square, Pivot, SquarePivot };

// Dark strokes over a light halo, so the cursor shows on any picture.
void Stroke(QPainter& p, const QPainterPath& path)
{
    // Only outlines are drawn, so the picture stays visible inside closed shapes.
    p.setBrush(Qt::NoBrush);
    // The white line is 3 wide and the black one 1, which leaves about a pixel of white on either
    // side. The white must come first, or it would cover the black.
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPath(path);
}

// The tip is at (1, 1), the hot spot Build sets for this glyph; move one and the other has to
// follow.
QPainterPath ArrowPath()
{
    QPainterPath path;
    path.moveTo(1, 1);
    path.lineTo(1, 15);
    path.lineTo(5, 11);
    path.lineTo(8, 17);
    path.lineTo(10, 16);
    path.lineTo(7, 10);
    path.lineTo(12, 10);
    path.closeSubpath();
    return path;
}

// A cross of two lines with a head on each of its four ends, reaching arm pixels from c. With c at
// 15.5 and arm 12 it spans 3.5 to 27.5.
QPainterPath FourWayPath(QPointF c, double arm)
{
    QPainterPath path;
    path.moveTo(c.x() - arm, c.y());
    path.lineTo(c.x() + arm, c.y());
    path.moveTo(c.x(), c.y() - arm);
    path.lineTo(c.x(), c.y() + arm);
    const double h = 3;
    // Each round draws two heads: -1 the left and the top one, 1 the right and the bottom one.
    for (int s : {-1, 1}) {
        path.moveTo(c.x() + s * (arm - h), c.y() - h);
        path.lineTo(c.x() + s * arm, c.y());
        path.lineTo(c.x() + s * (arm - h), c.y() + h);
        path.moveTo(c.x() - h, c.y() + s * (arm - h));
        path.lineTo(c.x(), c.y() + s * arm);
        path.lineTo(c.x() + h, c.y() + s * (arm - h));
    }
    return path;
}

// A double-headed arrow through c, at angle degrees (screen, y down).
QPainterPath TwoWayPath(QPointF c, double arm, double degrees)
{
    // d is the unit vector along the arrow and n the same vector turned a quarter. As y grows
    // downward, 45 degrees runs to the lower right, along "\".
    const double a = degrees * M_PI / 180;
    const QPointF d(std::cos(a), std::sin(a)), n(-d.y(), d.x());
    QPainterPath path;
    path.moveTo(c - d * arm);
    path.lineTo(c + d * arm);
    // Each barb starts 4 back from the tip and 4 to the side. At 0 degrees, with c at 15.5 and arm
    // 11, the right tip is at x 26.5 and its barbs start at (22.5, 19.5) and (22.5, 11.5).
    for (int s : {-1, 1}) {
        const QPointF tip = c + d * (s * arm);
        path.moveTo(tip - d * (s * 4.0) + n * 4.0);
        path.lineTo(tip);
        path.lineTo(tip - d * (s * 4.0) - n * 4.0);
    }
    return path;
}

// Paints the glyph, then the badge over it. The hot spot depends on the glyph alone, so adding a
// badge never shifts the point a click hits; degrees matters only for TwoWay.
QCursor Build(Glyph glyph, Badge badge, int degrees)
{
    QPixmap pixmap(kSize, kSize);
    // A new pixmap has undefined contents, so it must be cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The middle, kept by the glyphs that do not point with a tip or corner of their own.
    QPoint hot(15, 15);
    QPainterPath path;
    switch (glyph) {
    case Glyph::Cross:
        // The four strokes stop short of the centre, from 12 to 19, so the pixels around the hot
        // spot stay open.
        path.moveTo(15.5, 4);
        path.lineTo(15.5, 12);
        path.moveTo(15.5, 19);
        path.lineTo(15.5, 27);
        path.moveTo(4, 15.5);
        path.lineTo(12, 15.5);
        path.moveTo(19, 15.5);
        path.lineTo(27, 15.5);
        break;
    case Glyph::Lasso:
        hot = QPoint(4, 27);
        path.addEllipse(QRectF(6, 3, 20, 12));
        path.moveTo(10, 14);
        // The rope's tail ends exactly on the hot spot.
        path.cubicTo(8, 20, 3, 20, 4, 27);
        break;
    case Glyph::Wand:
        hot = QPoint(3, 3);
        path.moveTo(3, 3);
        path.lineTo(20, 20);
        path.moveTo(3, 9);
        path.lineTo(3, 0.5);
        path.moveTo(0.5, 3);
        path.lineTo(9, 3);
        break;
    case Glyph::Arrow:
        hot = QPoint(1, 1);
        path = ArrowPath();
        break;
    case Glyph::Move:
        path = FourWayPath(QPointF(15.5, 15.5), 12);
        break;
    case Glyph::Magnifier:
        hot = QPoint(11, 11);
        // The lens spans 4.5 to 17.5, so its centre is the hot spot (11, 11).
        path.addEllipse(QRectF(4.5, 4.5, 13, 13));
        path.moveTo(16, 16);
        path.lineTo(26, 26);
        path.moveTo(8, 11);
        path.lineTo(14, 11);
        break;
    case Glyph::Bucket:
        // Paint leaves the tipped bucket at its lower left corner.
        hot = QPoint(4, 26);
        path.moveTo(10, 10);
        path.lineTo(20, 4);
        path.lineTo(28, 16);
        path.lineTo(18, 22);
        path.closeSubpath();
        path.moveTo(10, 10);
        path.cubicTo(4, 14, 3, 20, 4, 26);
        break;
    case Glyph::Pipette:
        hot = QPoint(2, 29);
        path.moveTo(2, 29);
        path.lineTo(16, 15);
        path.moveTo(12, 13);
        path.lineTo(18, 19);
        path.addEllipse(QRectF(18, 6, 8, 8));
        break;
    case Glyph::TwoWay:
        path = TwoWayPath(QPointF(15.5, 15.5), 11, degrees);
        break;
    case Glyph::Rotate:
        // Three quarters of a circle, ending in an arrowhead at the right.
        path.arcMoveTo(QRectF(6, 6, 19, 19), 90);
        // Qt counts arc angles counterclockwise from three o'clock. The sweep starts at the top
        // (90), passes the left and the bottom, and ends at the right going up, where the
        // arrowhead follows.
        path.arcTo(QRectF(6, 6, 19, 19), 90, 270);
        path.moveTo(21.5, 16.5);
        path.lineTo(25, 12);
        path.lineTo(28.5, 16.5);
        break;
    case Glyph::Target:
        path.addEllipse(QRectF(9.5, 9.5, 12, 12));
        path.moveTo(15.5, 4);
        path.lineTo(15.5, 27);
        path.moveTo(4, 15.5);
        path.lineTo(27, 15.5);
        break;
    case Glyph::Skew:
        path.moveTo(9, 8);
        path.lineTo(27, 8);
        path.lineTo(22, 23);
        path.lineTo(4, 23);
        path.closeSubpath();
        path.moveTo(12, 15.5);
        path.lineTo(20, 15.5);
        break;
    case Glyph::Distort:
        // The first corner is the hot spot, set below.
        path.moveTo(6, 6);
        path.lineTo(26, 10);
        path.lineTo(22, 26);
        path.lineTo(9, 20);
        path.closeSubpath();
        hot = QPoint(6, 6);
        break;
    case Glyph::Crop:
        path.moveTo(8.5, 2);
        path.lineTo(8.5, 23.5);
        path.lineTo(29, 23.5);
        path.moveTo(2, 8.5);
        path.lineTo(23.5, 8.5);
        path.lineTo(23.5, 29);
        hot = QPoint(15, 15);
        break;
    }
    Stroke(p, path);
    QPainterPath mark;
    // Badges sit in the lower right corner, except the pivot circle at the lower left; that leaves
    // room for SquarePivot to show both marks.
    switch (badge) {
    case Badge::None:
        break;
    case Badge::Plus:
        mark.moveTo(24.5, 20);
        mark.lineTo(24.5, 29);
        mark.moveTo(20, 24.5);
        mark.lineTo(29, 24.5);
        break;
    case Badge::Minus:
        mark.moveTo(20, 24.5);
        mark.lineTo(29, 24.5);
        break;
    case Badge::FourWay:
        mark = FourWayPath(QPointF(23.5, 23.5), 7);
        break;
    case Badge::Shape:
        mark.addEllipse(QRectF(19.5, 19.5, 10, 8));
        break;
    case Badge::Gradient:
        mark.addRect(QRectF(18.5, 20.5, 11, 7));
        mark.moveTo(21.5, 20.5);
        mark.lineTo(21.5, 27.5);
        mark.moveTo(24.5, 20.5);
        mark.lineTo(24.5, 27.5);
        break;
    case Badge::Square:
        mark.addRect(QRectF(22.5, 22.5, 7, 7));
        break;
    case Badge::Pivot:
        mark.addEllipse(QRectF(2.5, 22.5, 7, 7));
        break;
    case Badge::SquarePivot:
        mark.addRect(QRectF(22.5, 22.5, 7, 7));
        mark.addEllipse(QRectF(2.5, 22.5, 7, 7));
        break;
    }
    if (!mark.isEmpty())
        Stroke(p, mark);
    // Painting has to end before the pixmap is passed on to the cursor.
    p.end();
    return QCursor(pixmap, hot.x(), hot.y());
}

// One row of the picture table. Rows that give only a glyph and a badge get 0 degrees.
struct Picture {
    Glyph glyph;
    Badge badge;
    int degrees = 0;  // the two-way arrow's direction
};

// Deform direction classes 1 to 4: up and down, along "\", across, along "/".
constexpr int kClassDegrees[4] = {90, 45, 0, 135};
// The Deform cursors with a direction, by operation group, class 1 to 4.
constexpr int kScaleIds[4] = {1035, 1040, 1033, 1039};            // 2 and 3
// The index is the direction class minus 1, so class 3 (across) is 1031 here. These arrays and
// kClassDegrees must keep the same order, because Pictures pairs them by index.
constexpr int kProportionalIds[4] = {1038, 1046, 1031, 1045};     // 4
constexpr int kPivotIds[4] = {1036, 1042, 1030, 1041};            // 5 and 6
constexpr int kProportionalPivotIds[4] = {1037, 1044, 1021, 1043};  // 7

// All the drawn cursors, put together on the first call and constant afterwards. A number that is
// neither here nor in LoadToolCursor's switch is unknown.
const std::map<int, Picture>& Pictures()
{
    static const std::map<int, Picture> pictures = {
        {IDC_TOOL_MOVE_SELECTED, {Glyph::Arrow, Badge::FourWay}},
        {IDC_TOOL_MOVE, {Glyph::Move, Badge::None}},
        {IDC_TOOL_SELECT_RECT, {Glyph::Cross, Badge::None}},
        {IDC_TOOL_SELECT_RECT_ADD, {Glyph::Cross, Badge::Plus}},
        {IDC_TOOL_SELECT_RECT_SUBTRACT, {Glyph::Cross, Badge::Minus}},
        {IDC_TOOL_CROP, {Glyph::Crop, Badge::None}},
        {IDC_TOOL_LASSO, {Glyph::Lasso, Badge::None}},
        {IDC_TOOL_LASSO_ADD, {Glyph::Lasso, Badge::Plus}},
        {IDC_TOOL_LASSO_SUBTRACT, {Glyph::Lasso, Badge::Minus}},
        {IDC_TOOL_WAND, {Glyph::Wand, Badge::None}},
        {IDC_TOOL_WAND_ADD, {Glyph::Wand, Badge::Plus}},
        {IDC_TOOL_WAND_SUBTRACT, {Glyph::Wand, Badge::Minus}},
        {IDC_TOOL_ZOOM, {Glyph::Magnifier, Badge::None}},
        {IDC_TOOL_FILL, {Glyph::Bucket, Badge::None}},
        {IDC_TOOL_SHAPE, {Glyph::Cross, Badge::Shape}},
        {IDC_TOOL_GRADIENT, {Glyph::Cross, Badge::Gradient}},
        {IDC_TOOL_DROPPER, {Glyph::Pipette, Badge::None}},
        {IDC_TOOL_DEFORM_MOVE, {Glyph::Move, Badge::None}},
        {1029, {Glyph::Rotate, Badge::None}},
        {1049, {Glyph::Rotate, Badge::Plus}},  // in 15-degree steps
        {1026, {Glyph::Target, Badge::None}},
        {1027, {Glyph::Skew, Badge::None}},
        {1028, {Glyph::Skew, Badge::Square}},
        {1048, {Glyph::Skew, Badge::Pivot}},
        {1047, {Glyph::Skew, Badge::SquarePivot}},
        {1034, {Glyph::Distort, Badge::None}},
        {1025, {Glyph::Distort, Badge::Square}},
        {1024, {Glyph::Distort, Badge::Pivot}},
        {1023, {Glyph::Distort, Badge::SquarePivot}},
    };
    // Runs once: copies the fixed rows and adds the 16 directional Deform cursors, four kinds in
    // four directions. For c = 1, for example, 1046 becomes a 45 degree arrow with the square
    // badge.
    static const std::map<int, Picture> all = [] {
        std::map<int, Picture> out = pictures;
        for (int c = 0; c < 4; ++c) {
            out[kScaleIds[c]] = {Glyph::TwoWay, Badge::None, kClassDegrees[c]};
            out[kProportionalIds[c]] = {Glyph::TwoWay, Badge::Square, kClassDegrees[c]};
            out[kPivotIds[c]] = {Glyph::TwoWay, Badge::Pivot, kClassDegrees[c]};
            out[kProportionalPivotIds[c]] = {Glyph::TwoWay, Badge::SquarePivot, kClassDegrees[c]};
        }
        return out;
    }();
    return all;
}

}  // namespace

// On false the caller's cursor is left as it was. A null cursor gives false even for a known
// number.
bool LoadToolCursor(int id, QCursor* cursor)
{
    if (!cursor)
        return false;
    // Stock shapes need no painting, so they skip the table and the kept cursors.
    switch (id) {
    case IDC_TOOL_REFUSED:
        *cursor = QCursor(Qt::ForbiddenCursor);
        return true;
    case IDC_TOOL_HAND:
        *cursor = QCursor(Qt::OpenHandCursor);
        return true;
    case IDC_TOOL_HAND_GRIP:
        *cursor = QCursor(Qt::ClosedHandCursor);
        return true;
    case IDC_TOOL_PAINTBRUSH:
    case IDC_TOOL_ERASER:
    case IDC_TOOL_SMUDGE:
    case IDC_TOOL_CLONE:
    case IDC_TOOL_AIRBRUSH:
        // Painting wants the exact spot under the pointer.
        *cursor = QCursor(Qt::CrossCursor);
        return true;
    default:
        break;
    }
    // The table is asked before the kept cursors, so an unknown number never gets an entry there.
    const auto it = Pictures().find(id);
    if (it == Pictures().end())
        return false;
    // Built once per id: cursors are asked for at every pointer move. Kept
    // for the whole run: pixmaps must not outlive the application object.
    static auto* built = new std::map<int, QCursor>;
    // Only the first request for a number misses here and runs Build.
    auto found = built->find(id);
    if (found == built->end())
        found = built->emplace(id, Build(it->second.glyph, it->second.badge, it->second.degrees)).first;
    *cursor = found->second;
    return true;
}

// Operations 1 and 8 to 18 have one cursor each; 2 to 7 also need the handle's direction.
// Operation 4 with class 2 gives 1046, while operation 4 with class 0 gives 0.
int DeformCursorId(int operation, int directionClass)
{
    static const std::map<int, int> fixed = {{1, IDC_TOOL_DEFORM_MOVE}, {8, 1029},  {9, 1049},  {10, 1026},
                                             {11, 1027},                {12, 1028}, {13, 1048}, {14, 1047},
                                             {15, 1034},                {16, 1025}, {17, 1024}, {18, 1023}};
    // Looked up before the class is checked, so these operations work with any directionClass.
    if (const auto it = fixed.find(operation); it != fixed.end())
        return it->second;
    // Keeps c within 0 to 3, the bounds of the id arrays.
    if (directionClass < 1 || directionClass > 4)
        return 0;
    const int c = directionClass - 1;
    switch (operation) {
    case 2:
    case 3: return kScaleIds[c];
    case 4: return kProportionalIds[c];
    case 5:
    case 6: return kPivotIds[c];
    case 7: return kProportionalPivotIds[c];
    default: return 0;
    }
}

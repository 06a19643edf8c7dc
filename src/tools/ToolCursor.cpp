#include "tools/ToolCursor.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

namespace {

constexpr int kSize = 32;

enum class Glyph { Cross, Lasso, Wand, Arrow, Move, Crop };
enum class Badge { None, Plus, Minus, Marquee, FourWay };

// Dark strokes over a light halo, so the cursor shows on any picture.
void Stroke(QPainter& p, const QPainterPath& path)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPath(path);
}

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

QPainterPath FourWayPath(QPointF c, double arm)
{
    QPainterPath path;
    path.moveTo(c.x() - arm, c.y());
    path.lineTo(c.x() + arm, c.y());
    path.moveTo(c.x(), c.y() - arm);
    path.lineTo(c.x(), c.y() + arm);
    const double h = 3;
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

QCursor Build(Glyph glyph, Badge badge)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPoint hot(15, 15);
    QPainterPath path;
    switch (glyph) {
    case Glyph::Cross:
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
    case Badge::Marquee:
        mark.addRect(QRectF(17.5, 19.5, 12, 9));
        break;
    case Badge::FourWay:
        mark = FourWayPath(QPointF(23.5, 23.5), 7);
        break;
    }
    if (!mark.isEmpty())
        Stroke(p, mark);
    p.end();
    return QCursor(pixmap, hot.x(), hot.y());
}

struct Picture {
    Glyph glyph;
    Badge badge;
};

const std::map<int, Picture>& Pictures()
{
    static const std::map<int, Picture> pictures = {
        {IDC_TOOL_MOVE_SELECTED, {Glyph::Arrow, Badge::FourWay}},
        {IDC_TOOL_INSIDE_SELECTION, {Glyph::Arrow, Badge::Marquee}},
        {IDC_TOOL_MOVING_OUTLINE, {Glyph::Arrow, Badge::Marquee}},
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
    };
    return pictures;
}

}  // namespace

bool LoadToolCursor(int id, QCursor* cursor)
{
    if (!cursor)
        return false;
    switch (id) {
    case IDC_TOOL_REFUSED:
        *cursor = QCursor(Qt::ForbiddenCursor);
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
    const auto it = Pictures().find(id);
    if (it == Pictures().end())
        return false;
    // Built once per id: cursors are asked for at every pointer move. Kept
    // for the whole run: pixmaps must not outlive the application object.
    static auto* built = new std::map<int, QCursor>;
    auto found = built->find(id);
    if (found == built->end())
        found = built->emplace(id, Build(it->second.glyph, it->second.badge)).first;
    *cursor = found->second;
    return true;
}

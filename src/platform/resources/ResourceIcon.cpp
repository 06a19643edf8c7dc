#include "platform/resources/ResourceIcon.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <span>

namespace {

// Rendered up front at each size (rather than scaled later), so lines stay
// sharp in menus (16), bars (20), large bars (24) and on double-density
// screens.
QIcon RenderSvg(const QString& path, std::span<const int> sizes)
{
    if (!QFile::exists(path))
        return QIcon();
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QIcon();
    QIcon icon;
    for (int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

constexpr int kButtonSizes[] = {16, 20, 24, 32, 40, 48};
constexpr int kProgramSizes[] = {16, 24, 32, 48, 64, 128, 256};

}  // namespace

QIcon LoadResourceIcon(unsigned id)
{
    return RenderSvg(QStringLiteral(":/icons/%1.svg").arg(id), kButtonSizes);
}

QIcon LoadResourceGroupIcon(unsigned groupId, int index)
{
    if (index < 0)
        return QIcon();
    return RenderSvg(QStringLiteral(":/icons/%1-%2.svg").arg(groupId).arg(index), kButtonSizes);
}

QIcon LoadProgramIcon()
{
    return RenderSvg(QStringLiteral(":/icons/lumarbo.svg"), kProgramSizes);
}

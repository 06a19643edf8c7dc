/*
 * Turns an id into a resource path and rasterises that SVG at its default size.
 */
#include "platform/resources/ResourcePicture.h"

#include <QFile>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

QImage LoadResourcePicture(unsigned id)
{
    const QString path = QStringLiteral(":/pictures/%1.svg").arg(id);
    if (!QFile::exists(path))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it is cleared before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

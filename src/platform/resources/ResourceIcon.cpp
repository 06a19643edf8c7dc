#include "platform/resources/ResourceIcon.h"

#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <algorithm>
#include <map>
#include <span>
#include <utility>

namespace {

constexpr int kButtonSizes[] = {16, 20, 24, 32, 40, 48};
constexpr int kProgramSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Draws its picture at each size the first time that size is asked for,
// so lines stay sharp in menus (16), bars (20), large bars (24) and on
// double-density screens. A start shows a few dozen buttons at one size;
// rendering every picture at every size up front cost more than building
// the bars themselves.
class SvgIconEngine final : public QIconEngine {
public:
    SvgIconEngine(QString path, std::span<const int> sizes) : path_(std::move(path)), sizes_(sizes) {}

    QIconEngine* clone() const override { return new SvgIconEngine(*this); }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return side > 0 ? QSize(side, side) : QSize();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const int side = std::min(std::min(size.width(), size.height()), kLargestSide);
        if (side <= 0)
            return QPixmap();
        // Active draws as Normal, as it does for an icon made of pixmaps.
        const bool plain = mode == QIcon::Normal || mode == QIcon::Active;
        QPixmap& cached = cache_[{side, plain ? int(QIcon::Normal) : int(mode)}];
        if (!cached.isNull())
            return cached;
        if (plain) {
            cached = Render(side);
        } else {
            // The disabled and selected looks come from the style, as they
            // do for any icon made of pixmaps.
            QIcon drawn;
            drawn.addPixmap(pixmap(QSize(side, side), QIcon::Normal, state));
            cached = drawn.pixmap(QSize(side, side), mode, state);
        }
        return cached;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        painter->drawPixmap(rect, drawn);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int side : sizes_)
            sizes.append(QSize(side, side));
        return sizes;
    }

    bool isNull() override { return false; }

private:
    static constexpr int kLargestSide = 512;

    QPixmap Render(int side) const
    {
        QSvgRenderer renderer(path_);
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        return QPixmap::fromImage(image);
    }

    QString path_;
    std::span<const int> sizes_;
    std::map<std::pair<int, int>, QPixmap> cache_;
};

QIcon RenderSvg(const QString& path, std::span<const int> sizes)
{
    if (!QFile::exists(path) || !QSvgRenderer(path).isValid())
        return QIcon();
    return QIcon(new SvgIconEngine(path, sizes));
}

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

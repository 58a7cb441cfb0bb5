#include "widgets/rounded_image.h"

#include "services/asset_images.h"

#include <QPainter>
#include <QPainterPath>

RoundedImage::RoundedImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundedImage::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    const QString path = source.scheme() == QLatin1String("qrc")
        ? QLatin1Char(':') + source.path()
        : source.toLocalFile();
    // Decoded at most at 256 px: the picture is shown at 132 px at most (twice that on a
    // high-density screen); the mark is stored at that size.
    m_image = AssetImages::read(path, 256);
    Q_EMIT sourceChanged();
    update();
}

void RoundedImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void RoundedImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QRectF target(0, 0, width(), height());
    QPainterPath clip;
    clip.addRoundedRect(target, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);

    // Crop the picture to the item's aspect ratio, keeping its centre.
    const qreal scale = std::max(target.width() / m_image.width(), target.height() / m_image.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    const QRectF source((m_image.width() - shown.width()) / 2, (m_image.height() - shown.height()) / 2,
                        shown.width(), shown.height());
    painter->drawImage(target, m_image, source);
}

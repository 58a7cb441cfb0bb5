#include "asset_images.h"

#include <QImageReader>

AssetImageProvider::AssetImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
{
}

QImage AssetImageProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    QImageReader reader(QStringLiteral(":/assets/images/") + id);
    const QImage image = reader.read();
    if (size)
        *size = image.size();
    return image;
}

#include "services/asset_images.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

QImage AssetImages::read(const QString &path, int bound)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    if (bound > 0) {
        const QSize full = reader.size();
        if (full.isValid() && (full.width() > bound || full.height() > bound))
            reader.setScaledSize(full.scaled(bound, bound, Qt::KeepAspectRatio));
    }
    return reader.read();
}

AssetImageProvider::AssetImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
{
}

QImage AssetImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const int bound = requestedSize.isValid() ? std::max(requestedSize.width(), requestedSize.height()) : 0;
    const QImage image = AssetImages::read(QStringLiteral(":/assets/images/") + id, bound);
    if (size)
        *size = image.size();
    return image;
}

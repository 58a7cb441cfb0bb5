#include "asset_images.h"

#include <QFileInfo>
#include <QImageReader>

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

QImage AssetImageProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    const QImage image = AssetImages::read(QStringLiteral(":/assets/images/") + id);
    if (size)
        *size = image.size();
    return image;
}

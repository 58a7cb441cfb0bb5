#pragma once

#include <QQuickImageProvider>

// "image://assets/<file>": a picture of the app's own pictures folder, decoded on the image
// thread. The reader is picked by the file's suffix, so that only that format's plugin is
// loaded (an Image with a qrc: source probes the content with every installed image plugin,
// and keeps them all loaded).
class AssetImageProvider : public QQuickImageProvider
{
public:
    AssetImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

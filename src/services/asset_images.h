#pragma once

#include <QImage>
#include <QQuickImageProvider>
#include <QString>

namespace AssetImages {

// Reads one of the app's own pictures with the reader its suffix names, without guessing: a
// guess asks every installed image plugin first (and keeps them all loaded). With `bound` > 0
// a larger picture is decoded scaled down to fit in bound × bound (JPEG decodes faster so).
QImage read(const QString &path, int bound = 0);

} // namespace AssetImages

// "image://assets/<file>": a picture of the app's own pictures folder, decoded on the image
// thread through AssetImages::read (an Image with a qrc: source would probe the content with
// every installed image plugin). An Image's sourceSize bounds the decoded size.
class AssetImageProvider : public QQuickImageProvider
{
public:
    AssetImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

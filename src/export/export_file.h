#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QIODevice;

// Writes an exported file whole or not at all: the content goes to a temporary file beside the
// target, which replaces the target only once everything was written and flushed. A write that
// fails removes the temporary file and leaves an existing target exactly as it was.
namespace ExportFile {

// Writes `path` with what `write` puts on the device (`write` answers false when it could not
// write everything). nullopt on success, else the reason in plain Spanish ("la carpeta no
// existe"), for a message such as failureMessage's.
[[nodiscard]] std::optional<QString> write(const QString &path,
                                           const std::function<bool(QIODevice &)> &write);

// "No se pudo exportar: " and the reason.
[[nodiscard]] QString failureMessage(const QString &reason);

// The local path of a file URL the file dialog gave, with or without the file: scheme (empty
// for anything else: a remote URL, a relative path).
[[nodiscard]] QString localPath(const QUrl &url);

// The reason in plain Spanish for an error of QFileDevice (a QFileDevice::FileError value).
[[nodiscard]] QString reason(int fileError);

} // namespace ExportFile

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading a small file that someone else may have put in place: only a regular file is read,
// never more than a given number of bytes, and nothing on the way can block (a FIFO with no
// writer, a device). Also reads Qt resources (":/…"), which are part of the program.
namespace BoundedFile {

// The whole content of the file at path, or, in *why, a Spanish phrase saying why it was not
// read (it cannot be opened, is not a regular file, or is larger than maxBytes).
[[nodiscard]] std::optional<QByteArray> read(const QString &path, qint64 maxBytes, QString *why);

// The path as the messages show it: native separators, quoted.
[[nodiscard]] QString shown(const QString &path);

} // namespace BoundedFile

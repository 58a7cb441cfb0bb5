#include "export/export_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace ExportFile {

QString reason(int fileError)
{
    switch (QFileDevice::FileError(fileError)) {
    case QFileDevice::NoError:
        return {};
    case QFileDevice::PermissionsError:
        return QStringLiteral("no hay permiso para escribir en esa carpeta");
    case QFileDevice::ResourceError:
    case QFileDevice::WriteError:
        return QStringLiteral("no se pudo escribir el archivo (¿disco lleno?)");
    case QFileDevice::RenameError:
        return QStringLiteral("no se pudo reemplazar el archivo anterior");
    case QFileDevice::OpenError:
        return QStringLiteral("no se pudo crear el archivo en esa carpeta");
    default:
        return QStringLiteral("error al escribir el archivo");
    }
}

QString failureMessage(const QString &reason)
{
    return QStringLiteral("No se pudo exportar: ") + reason;
}

QString localPath(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    // Qt 6.4's own file dialog gives a file typed into its name field as a bare absolute path,
    // without the file: scheme.
    if (url.scheme().isEmpty() && url.host().isEmpty() && url.path().startsWith(QLatin1Char('/')))
        return url.path();
    return {};
}

std::optional<QString> write(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    const auto failed = [](const QString &why) { return std::optional<QString>(why); };
    if (path.isEmpty())
        return failed(QStringLiteral("no se eligió un archivo"));
    const QFileInfo target(path);
    if (target.isDir())
        return failed(QStringLiteral("ya hay una carpeta con ese nombre"));
    if (!target.dir().exists())
        return failed(QStringLiteral("la carpeta no existe"));

    QSaveFile file(path);
    // Only a regular file is replaced by renaming; anything else (a device, a pipe) would be
    // written in place, half-written if the write failed.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return failed(reason(file.error()));
    const bool wrote = write(file);
    if (!wrote || file.error() != QFileDevice::NoError) {
        const QFileDevice::FileError error = file.error();
        file.cancelWriting();
        return failed(reason(error == QFileDevice::NoError ? QFileDevice::WriteError : error));
    }
    if (!file.commit())
        return failed(reason(file.error()));
    return std::nullopt;
}

} // namespace ExportFile

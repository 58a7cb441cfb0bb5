#pragma once

#include "export/export_file.h"

#include <QFileInfo>
#include <QObject>
#include <QStandardPaths>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What the save dialogs ask of the file system: where to start, and whether the chosen file is
// already there (so that replacing it is confirmed first).
class ExportFiles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The user's documents folder (home when there is none).
    Q_PROPERTY(QUrl documentsFolder READ documentsFolder CONSTANT)

public:
    using QObject::QObject;

    [[nodiscard]] static QUrl documentsFolder()
    {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
        return QUrl::fromLocalFile(folder);
    }
    // Whether a file (or anything else) is at this local URL.
    Q_INVOKABLE static bool exists(const QUrl &file)
    {
        const QString path = ExportFile::localPath(file);
        return !path.isEmpty() && QFileInfo::exists(path);
    }
    // The file `name` in `folder`.
    Q_INVOKABLE static QUrl fileIn(const QUrl &folder, const QString &name)
    {
        return QUrl::fromLocalFile(folder.toLocalFile() + QLatin1Char('/') + name);
    }
    // The file with ".suffix" added when its name has no suffix at all ("cuentas" becomes
    // "cuentas.csv"; "cuentas.txt" stays), as platform dialogs do; a local file URL.
    Q_INVOKABLE static QUrl withSuffix(const QUrl &file, const QString &suffix)
    {
        QString path = ExportFile::localPath(file);
        if (path.isEmpty())
            return file;
        if (!suffix.isEmpty() && !QFileInfo(path).fileName().contains(QLatin1Char('.')))
            path += QLatin1Char('.') + suffix;
        return QUrl::fromLocalFile(path);
    }
    // The file's name, for messages.
    Q_INVOKABLE static QString fileName(const QUrl &file) { return file.fileName(); }
};

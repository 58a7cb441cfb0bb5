/*
 * Turns credential JSON into an in-memory table that is either usable or carries a problem text
 * and no users. A file goes through a bounded read and then fromJson(), and a failure at either
 * step ends in failed(), so callers test problem() after loading. loadDefault() picks the source:
 * the user's file when something is at its path, else the table inside the program.
 */
#include "credentials/credential_table.h"

#include "credentials/bounded_file.h"
#include "credentials/credential_json.h"

#include <QFileInfo>
#include <QStandardPaths>

CredentialTable CredentialTable::failed(const QString &what)
{
    CredentialTable table;
    table.m_problem = QStringLiteral("No se pudo leer la configuración de acceso: ") + what;
    return table;
}

CredentialTable CredentialTable::fromJson(const QByteArray &json)
{
    CredentialJson::TableReading reading = CredentialJson::readTable(json);
    if (reading.problem)
        return failed(*reading.problem);
    CredentialTable table;
    table.m_users = std::move(reading.users);
    return table;
}

CredentialTable CredentialTable::fromFile(const QString &path)
{
    QString why;
    const auto content = BoundedFile::read(path, kMaxFileBytes, &why);
    if (!content)
        return failed(why);
    CredentialTable table = fromJson(*content);
    // A failed read has already returned with its own text, so only a problem with the content
    // gets the path appended here.
    if (table.m_problem)
        *table.m_problem += QStringLiteral(" (archivo %1)").arg(BoundedFile::shown(path));
    return table;
}

CredentialTable CredentialTable::builtIn()
{
    CredentialTable table = fromFile(QString::fromLatin1(kBuiltInPath));
    table.m_builtIn = true;
    return table;
}

CredentialTable CredentialTable::loadDefault(const QString &userFile)
{
    const QFileInfo info(userFile);
    // exists() follows links, so a dangling link is caught by isSymLink() and still goes to
    // fromFile() instead of quietly bringing back the built-in accounts.
    if (!userFile.isEmpty() && (info.exists() || info.isSymLink()))
        return fromFile(userFile);
    return builtIn();
}

CredentialTable CredentialTable::loadDefault()
{
    return loadDefault(userFilePath());
}

QString CredentialTable::userFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/credentials.json");
}

std::optional<Credential> CredentialTable::find(const QString &user) const
{
    if (m_problem)
        return std::nullopt;
    const auto it = m_users.constFind(user);
    if (it == m_users.constEnd())
        return std::nullopt;
    return *it;
}

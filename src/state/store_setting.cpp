#include "state/store_setting.h"

#include "store/server_address.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>

namespace {

StoreSetting::Choice &processChoice()
{
    static StoreSetting::Choice choice;
    return choice;
}

// A setting file is a few lines of text; one much larger, or with bytes that are not UTF-8
// text, is something else that happens to be in its place.
constexpr qint64 kLargestSettingFile = 64 * 1024;

bool isText(const QString &path)
{
    QFile file(path);
    if (file.size() > kLargestSettingFile || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(kLargestSettingFile + 1);
    if (bytes.size() > kLargestSettingFile)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (utf8.hasError())
        return false;
    for (const QChar c : text) {
        if ((c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QLatin1Char('\t'))
            || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

bool hasControlCharacters(const QString &value)
{
    return std::any_of(value.cbegin(), value.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

QString StoreSetting::settingFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/fogarel.conf");
}

StoreSetting::Choice StoreSetting::resolve(const QString &commandLineValue, bool commandLineGiven,
                                           const QString &settingFile)
{
    if (commandLineGiven) {
        if (commandLineValue.trimmed().isEmpty())
            return {QString(), QStringLiteral("la opción --datos no indica ningún archivo")};
        if (hasControlCharacters(commandLineValue))
            return {QString(), QStringLiteral("la opción --datos lleva caracteres de control")};
        return {commandLineValue, QString()};
    }
    if (settingFile.isEmpty())
        return {};
    const QFileInfo info(settingFile);
    // A setting that cannot be read never means "in memory": a link to a disk not mounted, or
    // one that leads back to itself, is said as such.
    if (!info.exists() && !info.isSymLink())
        return {};
    if (!info.exists())
        return {QString(),
                QStringLiteral("el archivo de ajustes %1 es un enlace a algo que no existe").arg(settingFile)};
    if (!info.isFile() || !info.isReadable())
        return {QString(), QStringLiteral("no se puede leer el archivo de ajustes %1").arg(settingFile)};
    if (!isText(settingFile))
        return {QString(), QStringLiteral("el archivo de ajustes %1 no es un archivo de texto").arg(settingFile)};
    const QSettings settings(settingFile, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return {QString(), QStringLiteral("el archivo de ajustes %1 no es válido").arg(settingFile)};
    if (!settings.contains(QStringLiteral("datos")))
        return {};
    const QVariant value = settings.value(QStringLiteral("datos"));
    // A list ("datos=a,b") or an empty value is a slip, not a choice of memory.
    if (value.typeId() != QMetaType::QString || value.toString().trimmed().isEmpty())
        return {QString(),
                QStringLiteral("el ajuste «datos» de %1 debe nombrar un archivo").arg(settingFile)};
    QString location = value.toString();
    if (hasControlCharacters(location))
        return {QString(),
                QStringLiteral("el ajuste «datos» de %1 lleva caracteres de control").arg(settingFile)};
    // A file named without its folder is beside the setting, wherever the program was started.
    if (!ServerAddress::isServerAddress(location) && QDir::isRelativePath(location))
        location = QDir::cleanPath(info.absoluteDir().filePath(location));
    return {location, QString()};
}

const StoreSetting::Choice &StoreSetting::current()
{
    return processChoice();
}

void StoreSetting::setCurrent(const Choice &choice)
{
    processChoice() = choice;
}

QString StoreSetting::windowTitle()
{
    const QString name = QStringLiteral("Fogarel · Inventario");
    const Choice &choice = current();
    if (choice.location.isEmpty())
        return name;
    if (ServerAddress::isServerAddress(choice.location)) {
        StoreError problem;
        const std::optional<ServerAddress> address = ServerAddress::parse(choice.location, &problem);
        return address ? name + QStringLiteral(" — ") + address->displayName() : name;
    }
    return name + QStringLiteral(" — ") + QFileInfo(choice.location).fileName();
}

bool StoreSetting::Choice::onServer() const
{
    return ServerAddress::isServerAddress(location);
}

#include "state/store_setting.h"

#include "store/server_address.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

StoreSetting::Choice &processChoice()
{
    static StoreSetting::Choice choice;
    return choice;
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
        return {commandLineValue, QString()};
    }
    if (settingFile.isEmpty() || !QFileInfo::exists(settingFile))
        return {};
    const QFileInfo info(settingFile);
    if (!info.isFile() || !info.isReadable())
        return {QString(), QStringLiteral("no se puede leer el archivo de ajustes %1").arg(settingFile)};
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
    return {value.toString(), QString()};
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

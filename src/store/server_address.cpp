#include "store/server_address.h"

#include <QSet>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The libpq settings an address may carry. The password is not among them, and neither is
// anything that would run a program or read a file other than the TLS material.
const QSet<QString> &allowedSettings()
{
    static const QSet<QString> settings{
        QStringLiteral("host"),          QStringLiteral("port"),
        QStringLiteral("user"),          QStringLiteral("dbname"),
        QStringLiteral("sslmode"),       QStringLiteral("sslrootcert"),
        QStringLiteral("sslcert"),       QStringLiteral("sslkey"),
        QStringLiteral("sslcrl"),        QStringLiteral("service"),
        QStringLiteral("passfile"),      QStringLiteral("connect_timeout"),
        QStringLiteral("application_name"), QStringLiteral("channel_binding"),
        QStringLiteral("gssencmode"),    QStringLiteral("target_session_attrs"),
        QStringLiteral("keepalives"),    QStringLiteral("keepalives_idle"),
    };
    return settings;
}

// Qt's driver joins the settings into one libpq string separated by spaces: a value with a
// space, a quote, a backslash or a semicolon could add settings of its own.
bool safeValue(const QString &value)
{
    if (value.isEmpty())
        return false;
    for (const QChar c : value) {
        if (c.isSpace() || c == u'\'' || c == u'"' || c == u'\\' || c == u';' || c == u'='
            || c.unicode() < 0x20)
            return false;
    }
    return true;
}

} // namespace

bool ServerAddress::isServerAddress(const QString &location)
{
    return location.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive)
           || location.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive);
}

std::optional<ServerAddress> ServerAddress::parse(const QString &uri, StoreError *problem)
{
    using Kind = StoreError::Kind;
    const auto refuse = [problem](Kind kind, const QString &detail = {}) {
        *problem = {kind, {}, detail};
        return std::nullopt;
    };
    const QUrl url(uri, QUrl::StrictMode);
    if (!isServerAddress(uri) || !url.isValid())
        return refuse(Kind::badAddress);
    if (!url.password().isEmpty())
        return refuse(Kind::passwordInAddress);
    ServerAddress address;
    address.host = url.host();
    address.port = url.port(-1);
    address.user = url.userName();
    address.database = url.path().mid(1);
    if (address.database.contains(u'/'))
        return refuse(Kind::badAddress);
    QStringList options;
    const QUrlQuery query(url);
    for (const auto &[key, encoded] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("password"))
            return refuse(Kind::passwordInAddress);
        if (!allowedSettings().contains(key))
            return refuse(Kind::unknownAddressSetting, key);
        if (key == QLatin1String("host")) {
            address.host = encoded;
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            address.port = encoded.toInt(&ok);
            if (!ok || address.port <= 0 || address.port > 65535)
                return refuse(Kind::badAddressPort);
        } else if (key == QLatin1String("user")) {
            address.user = encoded;
        } else if (key == QLatin1String("dbname")) {
            address.database = encoded;
        } else {
            if (!safeValue(encoded))
                return refuse(Kind::badAddressSetting, key);
            options.append(key + u'=' + encoded);
        }
    }
    if (address.database.isEmpty())
        return refuse(Kind::addressWithoutBase);
    address.options = options.join(u';');
    return address;
}

QString ServerAddress::displayName() const
{
    return QStringLiteral("%1 en %2").arg(database, host.isEmpty() ? QStringLiteral("localhost") : host);
}

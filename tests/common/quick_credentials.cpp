#include "quick_credentials.h"

#include "credential_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

namespace FogarelTest {

QByteArray quickCredentialsJson()
{
    static const QByteArray json = [] {
        const auto entry = [](const QString &password, const char *role, const QStringList &sedes) {
            const auto hash = CredentialStore::hashPassword(
                password, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
            if (!hash)
                qFatal("quick credentials: hashing failed");
            return QJsonObject { { QStringLiteral("hash"), *hash },
                { QStringLiteral("role"), QString::fromLatin1(role) },
                { QStringLiteral("sedes"), QJsonArray::fromStringList(sedes) } };
        };
        const QJsonObject users {
            { QStringLiteral("velmiro"),
                entry(adminPassword(), "admin",
                    { QStringLiteral("quintalva"), QStringLiteral("mallTorrenzaPlaza") }) },
            { QStringLiteral("prueba2"), entry(userPassword(), "user", { QStringLiteral("quintalva") }) },
        };
        return QJsonDocument(QJsonObject { { QStringLiteral("users"), users } }).toJson();
    }();
    return json;
}

std::unique_ptr<CredentialStore> quickAccounts()
{
    return std::make_unique<CredentialStore>(CredentialStore::fromJson(quickCredentialsJson()));
}

} // namespace FogarelTest

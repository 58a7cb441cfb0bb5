#include "quick_credentials.h"

#include "credentials/argon2id_hash.h"
#include "credentials/credential_json.h"
#include "credentials/credential_table.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

namespace FogarelTest {

QByteArray quickCredentialsJson()
{
    // The shipped entries (roles and branches) with their passwords hashed again at the lowest cost.
    static const QByteArray json = [] {
        const CredentialTable shipped = CredentialTable::builtIn();
        QJsonObject users;
        for (const auto &[user, password] : { std::pair { QStringLiteral("velmiro"), adminPassword() },
                 std::pair { QStringLiteral("prueba2"), userPassword() } }) {
            std::optional<Credential> entry = shipped.find(user);
            const auto hash = Argon2id::hashPassword(
                password, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
            if (!entry || !hash)
                qFatal("quick credentials: no shipped entry for %s, or hashing failed", qPrintable(user));
            entry->hash = *hash;
            users.insert(user, CredentialJson::entryToJson(*entry));
        }
        return QJsonDocument(QJsonObject { { QStringLiteral("users"), users } }).toJson();
    }();
    return json;
}

std::unique_ptr<CredentialTable> quickAccounts()
{
    return std::make_unique<CredentialTable>(CredentialTable::fromJson(quickCredentialsJson()));
}

} // namespace FogarelTest

#include "signed_in.h"

#include "state/auth_state.h"
#include "credentials/credential_table.h"
#include "quick_credentials.h"

namespace FogarelTest {

QString passwordOf(const QString &user)
{
    if (user == QLatin1String("velmiro"))
        return adminPassword();
    if (user == QLatin1String("prueba2"))
        return userPassword();
    return {};
}

bool signIn(AuthState &auth, const QString &user, InventorySede sede)
{
    return auth.login(user, passwordOf(user), sede);
}

std::unique_ptr<AuthState> signedIn(const QString &user, InventorySede sede)
{
    auto auth = std::make_unique<AuthState>(quickAccounts());
    if (!signIn(*auth, user, sede))
        return nullptr;
    return auth;
}

} // namespace FogarelTest

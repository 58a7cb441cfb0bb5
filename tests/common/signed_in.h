#pragma once

#include "models/inventory_sede.h"

#include <QString>

#include <memory>

class AuthState;

namespace FogarelTest {

// The password of a built-in account ("velmiro" or "prueba2"); empty for any other name.
[[nodiscard]] QString passwordOf(const QString &user);

// Signs `auth` in as the built-in account `user` at `sede`; false when it was refused.
[[nodiscard]] bool signIn(
    AuthState &auth, const QString &user, InventorySede sede = InventorySede::quintalva);

// A sign-in state over the built-in accounts at the lowest hashing cost (quickAccounts()),
// signed in as `user` at `sede`; nullptr when the sign-in was refused.
[[nodiscard]] std::unique_ptr<AuthState> signedIn(
    const QString &user, InventorySede sede = InventorySede::quintalva);

} // namespace FogarelTest

#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class CredentialTable;

namespace FogarelTest {

// The passwords of the two built-in accounts.
inline QString adminPassword() { return QStringLiteral("48213"); }
inline QString userPassword() { return QStringLiteral("7391"); }

// The built-in accounts (the same names, passwords, roles and branches) as a credential table
// in JSON whose hashes use libsodium's lowest cost, so that a sign-in against it takes
// milliseconds. Made once per process.
QByteArray quickCredentialsJson();
// The same table for an AuthState: suites whose subject is not the sign-in itself
// sign in against it.
std::unique_ptr<CredentialTable> quickAccounts();

} // namespace FogarelTest

#pragma once

#include "models/inventory_sede.h"
#include "models/user_role.h"

#include <QList>
#include <QString>

// One user's entry of the credential table: the Argon2id hash string of the password (never the
// password itself), the branches the user may sign in to and the role granted on sign-in.
struct Credential {
    QString hash;
    QList<InventorySede> sedes;
    UserRole role = UserRole::user;
};

// A name, key or path as the credential messages show it: «text».
[[nodiscard]] inline QString quoted(const QString &text)
{
    return QStringLiteral("«%1»").arg(text);
}

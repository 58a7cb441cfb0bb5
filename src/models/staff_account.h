#pragma once

#include "models/inventory_sede.h"
#include "models/user_role.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One person's account as a shared store keeps it: the Argon2id hash string of the password
// (never the password, and never shown), the role and branches granted at sign-in, whether it
// may sign in at all, and who made and last changed it. Accounts are never deleted: a person
// who leaves is deactivated, so the history keeps the name.
struct StaffAccount {
    QString name;
    QString hash;
    UserRole role = UserRole::user;
    QList<InventorySede> sedes;
    bool active = true;
    QString createdBy;
    QDateTime createdAt;
    QString changedBy;
    QDateTime changedAt;
    std::optional<QDateTime> lastSignIn;
};

// One change made to an account, as the store records it: what changed (and to what, in
// `detail`: the role's or the branches' keys), who changed it and when.
struct AccountChange {
    enum class Kind {
        created = 0,
        role = 1,
        sedes = 2,
        passwordReset = 3, // by someone else (an administrator, or the recovery tool)
        passwordOwn = 4, // by the person themselves
        deactivated = 5,
        reactivated = 6,
    };

    qint64 id = 0;
    QString account;
    Kind kind = Kind::created;
    QString detail;
    QString author;
    QDateTime at;
};

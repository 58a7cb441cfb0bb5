#pragma once

#include <QString>

// Role granted at sign-in; decides which tabs and actions are offered.
enum class UserRole { admin, user };

[[nodiscard]] inline QString toString(UserRole role)
{
    return role == UserRole::admin ? QStringLiteral("UserRole.admin")
                                   : QStringLiteral("UserRole.user");
}

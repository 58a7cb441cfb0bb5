#pragma once

#include "store/store_error.h"

#include <QString>

#include <optional>

// Where a PostgreSQL store lives, from a libpq connection URI
// ("postgresql://usuario@servidor:5432/base?sslmode=require"). The password never stands in
// the address: libpq finds it in ~/.pgpass, PGPASSFILE or a service file.
struct ServerAddress
{
    QString host; // a name, an address or a socket folder; empty: libpq's default
    int port = -1;
    QString user;
    QString database;
    // libpq's further settings, as Qt's driver takes them ("sslmode=require;connect_timeout=5").
    QString options;

    // Whether `location` names a server rather than a file.
    [[nodiscard]] static bool isServerAddress(const QString &location);
    // The address in `uri`, or nullopt with the reason in *problem.
    [[nodiscard]] static std::optional<ServerAddress> parse(const QString &uri, QString *problem);
    // The same, with the reason as the store's failure.
    [[nodiscard]] static std::optional<ServerAddress> parse(const QString &uri, StoreError *problem);

    // As a person names it: "base en servidor".
    [[nodiscard]] QString displayName() const;

private:
    // Both at once: the words of what is wrong, and the failure it is.
    static std::optional<ServerAddress> parse(const QString &uri, QString *problem, StoreError *failure);
};

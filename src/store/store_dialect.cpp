/*
 * Chooses the engine for a location: server addresses are tried first, and anything else that is
 * not blank becomes a file path.
 */
#include "store/store_dialect.h"

#include "store/postgres_dialect.h"
#include "store/server_address.h"
#include "store/sqlite_dialect.h"

#include <QFileInfo>

std::shared_ptr<const StoreDialect> StoreDialect::forLocation(const QString &location, StoreError *problem)
{
    if (ServerAddress::isServerAddress(location)) {
        const std::optional<ServerAddress> address = ServerAddress::parse(location, problem);
        if (!address)
            return nullptr;
        return std::make_shared<const PostgresDialect>(*address);
    }
    if (location.trimmed().isEmpty()) {
        *problem = {StoreError::Kind::noFileGiven, {}, {}};
        return nullptr;
    }
    // A relative path is resolved now, so a later change of working directory does not move the
    // store.
    return std::make_shared<const SqliteDialect>(QFileInfo(location).absoluteFilePath());
}

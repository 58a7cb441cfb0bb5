#pragma once

#include "store/store_contents.h"
#include "store/store_error.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QSocketNotifier;
class StoreConnection;

// Keeps a terminal up with the others on a shared store: hears when another has committed
// something, reads what changed in one snapshot, and tells whether the connection still
// answers, making it anew when it did not. On a store nobody else writes nothing is heard.
class StoreFollower
{
public:
    explicit StoreFollower(StoreConnection &db);
    ~StoreFollower();
    StoreFollower(const StoreFollower &) = delete;
    StoreFollower &operator=(const StoreFollower &) = delete;

    // Whether the connection still answers.
    [[nodiscard]] bool ping();
    // After statements: takes the notices that came in meanwhile, and stops watching a
    // connection found gone before anything looks at its socket again.
    void afterStatements();
    // Connects again and listens again; the reason when it cannot.
    // `connected` runs once the new connection is there, before anything is asked on it.
    [[nodiscard]] std::optional<StoreError> reconnect(const std::function<void()> &connected = {});
    // `onChange` runs (on this thread, while `context` lives) whenever another terminal has
    // committed a change.
    void whenOthersChange(QObject *context, std::function<void()> onChange);
    // What another terminal may have changed, as one snapshot of the store (see
    // StoreReader::readChanges).
    [[nodiscard]] std::optional<StoreError> readChanges(qint64 afterSeq, int afterOrderId,
                                                        const QList<int> &openOrders, const StoreSeen &seen,
                                                        StoreContents *out);

private:
    // Hears the others on the connection as it now is (a new one after reconnect()).
    void listen();
    // Takes what came in on the connection; tells when others committed something.
    void hear();
    // Stops watching the connection's socket.
    void dropWatch();

    StoreConnection &m_db;
    QPointer<QObject> m_context;
    std::function<void()> m_onChange;
    std::unique_ptr<QSocketNotifier> m_watch; // the connection's socket, while it is there
};

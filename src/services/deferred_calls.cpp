#include "services/deferred_calls.h"

#include <QQmlInfo>

void DeferredCalls::call(QObject *owner, const QJSValue &function)
{
    if (!owner || !function.isCallable())
        return;
    m_pending.removeIf([&](const Pending &pending) {
        return pending.owner == owner && pending.function.strictlyEquals(function);
    });
    m_pending.append(Pending { owner, function });
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &DeferredCalls::runPending, Qt::QueuedConnection);
}

void DeferredCalls::runPending()
{
    // Calls asked for while these run wait for the next turn of the event loop.
    const QList<Pending> due = std::exchange(m_pending, {});
    m_scheduled = false;
    for (const Pending &pending : due) {
        if (!pending.owner)
            continue;
        const QJSValue result = QJSValue(pending.function).call();
        if (result.isError())
            qmlWarning(pending.owner) << result.toString();
    }
}

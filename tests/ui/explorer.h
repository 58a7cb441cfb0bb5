#pragma once

#include "harness.h"
#include "models/inventory_sede.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <optional>

class InventoryMovement;

// A seeded random walk through the real window: each step picks one action a person could take
// on what is shown (a click or Enter on a visible control, hostile text typed into a visible
// field, a key, a window resize, a sign-in as either account and branch, a short pause) and
// performs it through the window, then checks the repository's invariants and the shown
// screen against them, and that the keyboard focus is on something shown (after Tab, with its
// focus ring). The same seed replays the same walk.
class Explorer
{
public:
    Explorer(AppHarness &harness, quint64 seed);
    ~Explorer();
    Explorer(const Explorer &) = delete;
    Explorer &operator=(const Explorer &) = delete;

    // Runs up to `actions` steps; false at the first broken invariant (see failure()).
    bool run(int actions);

    [[nodiscard]] int stepsDone() const { return m_steps; }
    // What broke, with the seed and the last 20 actions.
    [[nodiscard]] QString failure() const { return m_failure; }
    // The last 20 actions, a line each, for a report of a walk that broke nothing.
    [[nodiscard]] QString lastActions() const { return m_log.join(u'\n'); }

    // Walks of other windows on the same store, taking turns with this one: what one of them
    // saved (under its sign-in of then) may reach this window while it acts. Kept by the
    // caller, which outlives this walk.
    void setPeers(QList<const Explorer *> peers) { m_peers = std::move(peers); }
    // Whether at `at` this walk's window was signed in as `user` on `sede` (as far as the walk
    // has seen: from the action that signed in to the one that signed out).
    [[nodiscard]] bool signedInAs(const QString &user, InventorySede sede, const QDateTime &at) const;

private:
    QString act();
    QString clickSomething();
    QString typeSomething();
    QString pressSomeKey();
    QString resizeWindow();
    // Cancels any save dialog the last action opened; what to add to its log line.
    QString cancelFileDialogs();
    QString signIn();
    // Opens one of the pages a person reaches from a button on a tab (a delivery of goods, a
    // transfer to the other branch) when its button is shown; otherwise clicks something.
    QString openPage();
    [[nodiscard]] QString check();
    // Reads the state the next check compares with; the movements only at the start (check()
    // keeps the set it builds).
    void snapshot(bool withMovements);
    // Closes the sign-in kept in m_sessions when the window's differs; a new one is opened
    // from `from` (the start of the action that changed it).
    void noteSignIn(const QDateTime &from);
    void closeSession(const QDateTime &at);
    // Whether this walk's window or a peer's was signed in at `at` as `user` on `sede`.
    [[nodiscard]] bool madeOnTheStore(const QString &user, InventorySede sede, const QDateTime &at) const;

    [[nodiscard]] int pick(int count) { return count > 0 ? int(m_rng.bounded(quint32(count))) : 0; }
    [[nodiscard]] QList<QQuickItem *> clickable() const;
    [[nodiscard]] QList<QQuickItem *> textFields() const;

    AppHarness &m_h;
    quint64 m_seed;
    QRandomGenerator m_rng;
    int m_steps = 0;
    QStringList m_log;
    QString m_failure;
    QString m_actionFailure; // an action that could not complete
    bool m_tabbed = false;   // the step pressed Tab or Shift+Tab

    // The state before the step, for the invariants that compare.
    QHash<int, double> m_salidas;           // item id → outputs
    QHash<int, int> m_orderStatus;          // order id → status
    QSet<const InventoryMovement *> m_movements;
    bool m_storeWasOpening = false; // the store was still being opened when the last step ended

    // Who was signed in (no one: an empty user), from when until when (the last one open).
    struct Session
    {
        QString user;
        std::optional<InventorySede> sede;
        QDateTime from;
        std::optional<QDateTime> until;
    };
    QList<Session> m_sessions;
    QList<const Explorer *> m_peers;
    QDateTime m_stepStart; // when the step being checked began
};

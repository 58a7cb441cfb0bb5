#pragma once

#include "harness.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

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
};

#pragma once

#include "state/auth_state.h"
#include "state/inventory_repository.h"
#include "screens/clicking_screen_model.h"
#include "screens/keyed_rows_model.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <utility>

// Logic of the new-order page: the menu filtered by the search text, the quantity chosen for
// each dish (0 to 99, in the order the dishes were first chosen), the kitchen notes of each
// chosen dish, and the confirmation that checks the form and creates the order. Nothing reaches
// the repository before a successful confirm().
class NewOrderScreenModel : public ClickingScreenModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool queryClearable READ queryClearable NOTIFY queryChanged)
    Q_PROPERTY(KeyedRowsModel *dishes READ dishes CONSTANT)
    Q_PROPERTY(int totalItems READ totalItems NOTIFY selectionChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY selectionChanged)

public:
    static constexpr int kMaxQty = 99;

    explicit NewOrderScreenModel(QObject *parent = nullptr);

    // The search text as typed (spaces included).
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query);
    // Whether the search field offers its close button: the raw text is not empty.
    [[nodiscard]] bool queryClearable() const { return !m_query.isEmpty(); }
    // The offered dishes that match the search, in menu order. Rows: dishId, nombre, cantidad,
    // selected, sinStock ("Sin stock: Sal Fina" when one more portion would take a linked
    // product of the signed-in branch below its stock; empty otherwise).
    [[nodiscard]] KeyedRowsModel *dishes() const { return m_dishes; }
    [[nodiscard]] int totalItems() const;
    [[nodiscard]] QString confirmLabel() const;

    // The chosen quantity of a dish (0 when not chosen).
    Q_INVOKABLE [[nodiscard]] int quantity(int dishId) const;
    // Clicks, then adds `delta` (+1 or -1) to the dish's quantity within 0..99. A dish that
    // drops to 0 loses its notes and its place in the order.
    Q_INVOKABLE void changeQty(int dishId, int delta);
    // The notes typed for a chosen dish, as typed.
    Q_INVOKABLE [[nodiscard]] QString notes(int dishId) const;
    // Keeps the notes of a chosen dish (ignored for a dish that is not chosen).
    Q_INVOKABLE void setNotes(int dishId, const QString &text);
    // Checks the table and the dishes, then clicks, creates the order and announces it, with
    // the products its delivery would take below their stock ("· Quedarán bajo cero: Sal
    // Fina"). Returns whether the order was created (the page then closes).
    Q_INVOKABLE bool confirm(const QString &mesa);

    // The chosen dish ids in order.
    [[nodiscard]] QList<int> chosenIds() const;

Q_SIGNALS:
    void queryChanged();
    void selectionChanged();
    // A result or a refusal for the window's message bar.
    void messageRequested(const QString &text);

private:
    void recompute() override;
    [[nodiscard]] qsizetype indexOf(int dishId) const;

    QString m_query;
    QList<std::pair<int, int>> m_qty; // dish id, quantity; in the order first chosen
    QHash<int, QString> m_notes; // dish id -> notes, for exactly the chosen dishes
    KeyedRowsModel *m_dishes;
};

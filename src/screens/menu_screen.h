#pragma once

#include "screens/keyed_rows_model.h"
#include "screens/screen_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Logic of the menu for administrators: the dishes filtered by the search text, each with what
// its recipe holds, its price and whether it is offered; and "Recetas por revisar", the recipe
// lines that deduct nothing in the signed-in branch although nobody chose so, by dish.
class MenuScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The dishes that match the search, in menu order. Rows: key, dishId, nombre, detalle
    // ("9 ingredientes · $120 · No se ofrece").
    Q_PROPERTY(KeyedRowsModel *dishes READ dishes CONSTANT)
    // The lines to fix, under a heading row per dish (its name). Rows: key, heading, dishId,
    // line (its place in the recipe), texto ("Costillas de Cordero 250 GR: sin producto",
    // "Tortillas de Harina 3 PZA: sin equivalencia PZA → PAQ").
    Q_PROPERTY(KeyedRowsModel *review READ review CONSTANT)
    // "12 líneas de 7 platillos no descuentan nada", or that none is left.
    Q_PROPERTY(QString reviewSummary READ reviewSummary NOTIFY contentChanged)

public:
    explicit MenuScreenModel(QObject *parent = nullptr);

    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] KeyedRowsModel *dishes() const { return m_dishes; }
    [[nodiscard]] KeyedRowsModel *review() const { return m_review; }
    [[nodiscard]] QString reviewSummary() const { return m_reviewSummary; }

Q_SIGNALS:
    void queryChanged();
    void contentChanged();

private:
    void recompute() override;

    QString m_query;
    KeyedRowsModel *m_dishes;
    KeyedRowsModel *m_review;
    QString m_reviewSummary;
};

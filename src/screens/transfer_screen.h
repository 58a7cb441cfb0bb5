#pragma once

#include "screens/clicking_screen_model.h"
#include "screens/keyed_rows_model.h"
#include "state/inventory_repository.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Logic of "Traslado a la otra sede", an administrator's sending of stock from the signed-in
// branch to the other one: the branch's products found by a search (any area), the lines with
// the quantities typed, the checks of every field and the sending of the whole transfer as one
// write. A refused sending keeps every text.
class TransferScreenModel : public ClickingScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool canSend READ canSend NOTIFY recomputed)
    // "A Mall Torrenza Plaza": where the stock goes.
    Q_PROPERTY(QString destino READ destino NOTIFY recomputed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The branch's products matching the search. Rows: itemId, nombre, detalle ("Cocina ·
    // CARNES · 202 GR en stock").
    Q_PROPERTY(KeyedRowsModel *results READ results CONSTANT)
    // The lines in the order added. Rows: lineKey, itemId, nombre, unidad, stock ("202 GR en
    // stock"), cantidad (as typed), lineError, cantidadError.
    Q_PROPERTY(KeyedRowsModel *lines READ lines CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY linesChanged)
    Q_PROPERTY(QString linesError READ linesError NOTIFY errorsChanged)

public:
    explicit TransferScreenModel(QObject *parent = nullptr);

    [[nodiscard]] bool canSend() const;
    [[nodiscard]] QString destino() const;
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] KeyedRowsModel *results() const { return m_results; }
    [[nodiscard]] KeyedRowsModel *lines() const { return m_linesModel; }
    [[nodiscard]] int lineCount() const { return int(m_lines.size()); }
    [[nodiscard]] QString linesError() const { return m_linesError; }

    // The first product the search found, or -1.
    Q_INVOKABLE [[nodiscard]] int firstResultId() const;
    // Adds a line for the product; its key, or -1 for a product that is not the branch's.
    Q_INVOKABLE int addLine(int itemId);
    Q_INVOKABLE void removeLine(int lineKey);
    Q_INVOKABLE void setCantidad(int lineKey, const QString &text);
    // Checks every field; when all pass, clicks and sends. The text of the message bar
    // ("Traslado enviado a Mall Torrenza Plaza: 2 productos", or why not); empty when a field
    // was refused (its message is under it). A sent transfer empties the lines (sent()).
    Q_INVOKABLE QString send();

Q_SIGNALS:
    void recomputed();
    void queryChanged();
    void linesChanged();
    void errorsChanged();
    void sent();

private:
    struct Line
    {
        int key = 0;
        int itemId = 0;
        qint64 readAtVersion = 0;
        QString cantidad;
        QString lineError;
        QString cantidadError;
    };

    void recompute() override;
    void syncResults();
    void syncLines();
    [[nodiscard]] std::optional<InventorySede> sede() const;

    QString m_query;
    QList<Line> m_lines;
    int m_nextKey = 1;
    QString m_linesError;
    KeyedRowsModel *m_results;
    KeyedRowsModel *m_linesModel;
};

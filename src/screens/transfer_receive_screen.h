#pragma once

#include "screens/clicking_screen_model.h"
#include "screens/keyed_rows_model.h"
#include "state/inventory_repository.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// Logic of receiving a transfer from the other branch, for an administrator of the receiving
// branch: each line's quantity received (the quantity sent to begin with) and the product it
// goes into (the matching one to begin with; another of the branch typed by name; none, for a
// new product made from what was sent), the checks, and the receiving as one write.
class TransferReceiveScreenModel : public ClickingScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int transferId READ transferId WRITE setTransferId NOTIFY transferIdChanged)
    Q_PROPERTY(bool canReceive READ canReceive NOTIFY recomputed)
    // "Desde Quintalva · enviado por velmiro, 01/01/2027 04:30".
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY recomputed)
    // Rows: pos, nombre, enviado ("150 GR"), recibido and destino (as typed), destinoNote ("Entra
    // en Costilla de Cordero · Cocina", "Se creará Cabezas de pescado en Cocina"), recibidoError,
    // destinoError.
    Q_PROPERTY(KeyedRowsModel *lines READ lines CONSTANT)
    // The names of the branch's products, offered under the destination fields.
    Q_PROPERTY(QStringList productNames READ productNames NOTIFY recomputed)

public:
    explicit TransferReceiveScreenModel(QObject *parent = nullptr);

    [[nodiscard]] int transferId() const { return m_transferId; }
    void setTransferId(int id);
    [[nodiscard]] bool canReceive() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] KeyedRowsModel *lines() const { return m_linesModel; }
    [[nodiscard]] QStringList productNames() const;

    Q_INVOKABLE void setRecibido(int pos, const QString &text);
    Q_INVOKABLE void setDestino(int pos, const QString &text);
    // Checks every line; when all pass, clicks and receives. The text of the message bar
    // ("Traslado recibido de Quintalva", or why not); empty when a field was refused.
    Q_INVOKABLE QString receive();

Q_SIGNALS:
    void transferIdChanged();
    void recomputed();
    // The transfer was received: the page goes back.
    void received();

private:
    struct Line
    {
        QString recibido;
        QString destino;
        QString recibidoError;
        QString destinoError;
    };

    void recompute() override;
    void syncLines();
    [[nodiscard]] const StockTransfer *transfer() const;
    // The branch's product of that name (as matching reads names), or nullptr.
    [[nodiscard]] InventoryItem *productNamed(const QString &nombre) const;

    int m_transferId = -1;
    QList<Line> m_lines;
    KeyedRowsModel *m_linesModel;
};

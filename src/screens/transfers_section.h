#pragma once

#include "screens/clicking_screen_model.h"
#include "screens/keyed_rows_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Logic of the dashboard's transfers between the branches, for the signed-in branch: those it
// has to receive, and its latest ones either way (in transit, received with what was short, or
// undone), with undoing one it sent that is still in transit.
class TransfersSectionModel : public ClickingScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    // Rows of both: transferId, titulo ("Desde Quintalva", "A Mall Torrenza Plaza"), detalle
    // (the lines: "Costilla de Cordero 150 GR · Cabezas de pescado 500 GR"), estado ("En
    // tránsito", "Recibido · faltaron 20 GR de Costilla de Cordero", "Anulado"), canUndo.
    Q_PROPERTY(KeyedRowsModel *toReceive READ toReceive CONSTANT)
    Q_PROPERTY(KeyedRowsModel *recent READ recent CONSTANT)
    // Whether the person may receive and undo (an administrator).
    Q_PROPERTY(bool canAct READ canAct NOTIFY recomputed)

public:
    // How many of the branch's latest transfers are shown.
    static constexpr qsizetype kRecentShown = 5;

    explicit TransfersSectionModel(QObject *parent = nullptr);

    [[nodiscard]] KeyedRowsModel *toReceive() const { return m_toReceive; }
    [[nodiscard]] KeyedRowsModel *recent() const { return m_recent; }
    [[nodiscard]] bool canAct() const;

    // Clicks and undoes a transfer the branch sent; the text of the message bar.
    Q_INVOKABLE QString undo(int transferId);

Q_SIGNALS:
    void recomputed();

private:
    void recompute() override;

    KeyedRowsModel *m_toReceive;
    KeyedRowsModel *m_recent;
};

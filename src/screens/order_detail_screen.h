#pragma once

#include "state/auth_state.h"
#include "state/inventory_repository.h"
#include "screens/clicking_screen_model.h"
#include "screens/keyed_rows_model.h"
#include "screens/qml_enums.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

class TicketPrinter;
#include <QtQml/qqmlregistration.h>

// Logic of the order detail page: the order with this id, looked up again among the signed-in
// branch's orders on every change, its header texts, its dish lines and its ingredient
// breakdown split into linked and unlinked entries, and the deliver and cancel actions while
// it is in preparation.
class OrderDetailScreenModel : public ClickingScreenModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int orderId READ orderId WRITE setOrderId NOTIFY orderIdChanged)

    Q_PROPERTY(bool found READ found NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(OrderState::Value orderStatus READ orderStatus NOTIFY contentChanged)
    Q_PROPERTY(QString pillText READ pillText NOTIFY contentChanged)
    Q_PROPERTY(QString takenLine READ takenLine NOTIFY contentChanged)
    Q_PROPERTY(QString deliveredLine READ deliveredLine NOTIFY contentChanged)
    Q_PROPERTY(QString cancelledLine READ cancelledLine NOTIFY contentChanged)
    Q_PROPERTY(QString ingredientHeading READ ingredientHeading NOTIFY contentChanged)
    Q_PROPERTY(QString linkedSummary READ linkedSummary NOTIFY contentChanged)
    Q_PROPERTY(bool canAct READ canAct NOTIFY contentChanged)
    Q_PROPERTY(QString cancelPrompt READ cancelPrompt NOTIFY contentChanged)
    Q_PROPERTY(KeyedRowsModel *lines READ lines CONSTANT)
    Q_PROPERTY(KeyedRowsModel *ingredients READ ingredients CONSTANT)

public:
    explicit OrderDetailScreenModel(QObject *parent = nullptr);

    [[nodiscard]] int orderId() const { return m_orderId; }
    void setOrderId(int orderId);

    [[nodiscard]] bool found() const { return m_found; }
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] OrderState::Value orderStatus() const { return m_status; }
    [[nodiscard]] QString pillText() const { return m_pillText; }
    [[nodiscard]] QString takenLine() const { return m_takenLine; }
    [[nodiscard]] QString deliveredLine() const { return m_deliveredLine; }
    [[nodiscard]] QString cancelledLine() const { return m_cancelledLine; }
    [[nodiscard]] QString ingredientHeading() const { return m_ingredientHeading; }
    [[nodiscard]] QString linkedSummary() const { return m_linkedSummary; }
    [[nodiscard]] bool canAct() const { return m_canAct; }
    [[nodiscard]] QString cancelPrompt() const { return m_cancelPrompt; }
    // One row per order line: cantidadText ("2x"), nombre, notas.
    [[nodiscard]] KeyedRowsModel *lines() const { return m_lines; }
    // The linked entries, then (when there are unlinked ones) a "heading" row and the unlinked
    // entries. Rows: heading (the sub-heading over the unlinked ones), linked, nombre,
    // cantidadText (the recipe's total, and beside it what leaves the product when that is in
    // another unit: "-10 GR · -0.01 KG"), aviso ("Sin equivalencia PAQ → PZA" for a linked
    // entry its product cannot take, which is not deducted; empty otherwise).
    [[nodiscard]] KeyedRowsModel *ingredients() const { return m_ingredients; }

    // Clicks, delivers the order and announces it (only while it is in preparation).
    Q_INVOKABLE void deliver();
    // Clicks, cancels the order and announces it (after the user confirmed; only while it is in
    // preparation).
    Q_INVOKABLE void cancel();
    // Saves the order's kitchen ticket (a PDF for an 80 mm roll) among the program's files and
    // sends it to paper (see TicketPrinter); the outcome comes as messageRequested(). False when
    // the ticket could not be saved or a print is still under way.
    Q_INVOKABLE bool printTicket();
    // Where the tickets are saved.
    [[nodiscard]] static QString ticketFolder();
    // After a ticket could be neither printed nor opened (ticketUnprinted()): open it, or the
    // folder it is in, with the desktop's programs; a message says when nothing could.
    Q_INVOKABLE bool openTicket();
    Q_INVOKABLE bool openTicketFolder();

    [[nodiscard]] static QString ingredientHeadingFor(OrderStatus status);
    // An entry's amount and its warning, as the rows show them.
    [[nodiscard]] static QString amountText(const IngredientMatch &match);
    [[nodiscard]] static QString warningText(const IngredientMatch &match);
    [[nodiscard]] static QString unlinkedHeading()
    {
        return QStringLiteral("Sin vínculo directo en inventario (preparaciones/sub-recetas)");
    }

Q_SIGNALS:
    void orderIdChanged();
    void contentChanged();
    // A result for the window's message bar.
    void messageRequested(const QString &text);
    // The ticket at `path` was neither printed nor opened, for `reason` (no message is sent).
    void ticketUnprinted(const QString &reason, const QString &path);

private:
    void recompute() override;

    int m_orderId = -1;

    bool m_found = false;
    QString m_title;
    OrderState::Value m_status = OrderState::EnPreparacion;
    QString m_pillText;
    QString m_takenLine;
    QString m_deliveredLine;
    QString m_cancelledLine;
    QString m_ingredientHeading;
    QString m_linkedSummary;
    bool m_canAct = false;
    QString m_cancelPrompt;
    KeyedRowsModel *m_lines;
    KeyedRowsModel *m_ingredients;
    TicketPrinter *m_printer;
    QString m_ticketPath;
};

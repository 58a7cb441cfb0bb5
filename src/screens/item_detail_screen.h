#pragma once

#include "state/auth_state.h"
#include "state/inventory_repository.h"
#include "screens/screen_model.h"
#include "screens/history_window.h"
#include "screens/keyed_rows_model.h"
#include "screens/qml_enums.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One item of the signed-in branch in full, its recent movements and the count form. The item
// is looked up in the repository once per recompute (after every notification of either state
// object); the form's texts belong to the screen, which reads the initial* texts once.
class ItemDetailScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)

    Q_PROPERTY(bool found READ found NOTIFY recomputed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY recomputed)
    Q_PROPERTY(QString nombre READ nombre NOTIFY recomputed)
    Q_PROPERTY(QString categoria READ categoria NOTIFY recomputed)
    Q_PROPERTY(Stock::Status status READ status NOTIFY recomputed)
    Q_PROPERTY(QString stockText READ stockText NOTIFY recomputed)
    Q_PROPERTY(double rangeFill READ rangeFill NOTIFY recomputed)
    Q_PROPERTY(QString minText READ minText NOTIFY recomputed)
    Q_PROPERTY(QString maxText READ maxText NOTIFY recomputed)
    Q_PROPERTY(QString diferenciaText READ diferenciaText NOTIFY recomputed)
    Q_PROPERTY(QString pedidoText READ pedidoText NOTIFY recomputed)
    Q_PROPERTY(bool showPrice READ showPrice NOTIFY recomputed)
    Q_PROPERTY(QString precioText READ precioText NOTIFY recomputed)
    Q_PROPERTY(QString valorText READ valorText NOTIFY recomputed)
    Q_PROPERTY(QString historyTitle READ historyTitle NOTIFY recomputed)
    Q_PROPERTY(QString historyEmptyText READ historyEmptyText NOTIFY recomputed)
    Q_PROPERTY(QString historyMoreText READ historyMoreText NOTIFY recomputed)
    Q_PROPERTY(KeyedRowsModel *history READ history CONSTANT)
    Q_PROPERTY(QString formTitle READ formTitle NOTIFY recomputed)
    Q_PROPERTY(QString inicialText READ inicialText NOTIFY recomputed)
    Q_PROPERTY(QString saveText READ saveText NOTIFY recomputed)
    Q_PROPERTY(QString initialEntradas READ initialEntradas NOTIFY recomputed)
    Q_PROPERTY(QString initialSalidas READ initialSalidas NOTIFY recomputed)
    Q_PROPERTY(QString initialObservaciones READ initialObservaciones NOTIFY recomputed)
    // The form's texts as they are typed, and what saving them would do, live: the stock after
    // the save next to the stock now, and under each figure the change it makes to its total.
    Q_PROPERTY(QString entradasInput READ entradasInput WRITE setEntradasInput NOTIFY inputChanged)
    Q_PROPERTY(QString salidasInput READ salidasInput WRITE setSalidasInput NOTIFY inputChanged)
    Q_PROPERTY(QString previewText READ previewText NOTIFY previewChanged)
    Q_PROPERTY(QString entradasChangeText READ entradasChangeText NOTIFY previewChanged)
    Q_PROPERTY(QString salidasChangeText READ salidasChangeText NOTIFY previewChanged)
    // The message under a figure the last save could not take ("Escribe solo el número…",
    // "Solo puedes sumar salidas: …"); empty when it passed. Kept until the next save.
    Q_PROPERTY(QString entradasError READ entradasError NOTIFY errorsChanged)
    Q_PROPERTY(QString salidasError READ salidasError NOTIFY errorsChanged)
    // After a count refused because another terminal changed the item: its figures now, shown
    // beside what was typed ("Cifras actuales: …"); empty otherwise.
    Q_PROPERTY(QString currentFiguresText READ currentFiguresText NOTIFY recomputed)
    // Whether an administrator retired the product (it is out of the lists until brought back).
    Q_PROPERTY(bool retirado READ retirado NOTIFY recomputed)
    // Whether the person signed in may record a use or a waste of the product (anyone signed in
    // at its branch, while it is not retired).
    Q_PROPERTY(bool canRecordOutputs READ canRecordOutputs NOTIFY recomputed)

public:
    static constexpr int kHistoryRows = 8;

    // Roles of `history`: icon, entradasText, salidasText, motivo, empleado, fecha, tipo (the
    // movement's kind, "· anulado" once undone), numero (its number in the history, as text) and
    // canUndo (whether the person may undo it here).
    explicit ItemDetailScreenModel(QObject *parent = nullptr);

    [[nodiscard]] int itemId() const { return m_itemId; }
    void setItemId(int id);

    [[nodiscard]] bool found() const { return item() != nullptr; }
    [[nodiscard]] bool isAdmin() const { return auth() && auth()->isAdmin(); }
    [[nodiscard]] QString nombre() const;
    [[nodiscard]] QString categoria() const;
    [[nodiscard]] Stock::Status status() const;
    [[nodiscard]] QString stockText() const;
    [[nodiscard]] double rangeFill() const;
    [[nodiscard]] QString minText() const;
    [[nodiscard]] QString maxText() const;
    [[nodiscard]] QString diferenciaText() const;
    [[nodiscard]] QString pedidoText() const;
    [[nodiscard]] bool showPrice() const;
    [[nodiscard]] QString precioText() const;
    [[nodiscard]] QString valorText() const;
    [[nodiscard]] QString historyTitle() const;
    [[nodiscard]] QString historyEmptyText() const;
    [[nodiscard]] QString historyMoreText() const { return m_historyMore; }
    [[nodiscard]] KeyedRowsModel *history() const { return m_history; }
    [[nodiscard]] QString formTitle() const;
    [[nodiscard]] QString inicialText() const;
    [[nodiscard]] QString saveText() const;
    // The figures exactly as stored (not rounded for display like the rest), so that saving
    // the form without edits keeps them.
    [[nodiscard]] QString initialEntradas() const;
    [[nodiscard]] QString initialSalidas() const;
    [[nodiscard]] QString initialObservaciones() const;

    [[nodiscard]] QString entradasInput() const { return m_entradasInput; }
    void setEntradasInput(const QString &text);
    [[nodiscard]] QString salidasInput() const { return m_salidasInput; }
    void setSalidasInput(const QString &text);
    [[nodiscard]] QString previewText() const { return m_preview; }
    [[nodiscard]] QString entradasChangeText() const { return m_entradasChange; }
    [[nodiscard]] QString salidasChangeText() const { return m_salidasChange; }
    [[nodiscard]] QString entradasError() const { return m_entradasError; }
    [[nodiscard]] QString salidasError() const { return m_salidasError; }

    // A typed figure: the current one for an empty text, nullopt for a text that is no number.
    [[nodiscard]] static std::optional<double> figureOf(const QString &text, double current);
    // The change of a total as the form shows it: "+2.772", "-50"; "Sin cambio" for none.
    [[nodiscard]] static QString changeText(double change);

    // The movement's date as "d/M · HH:mm" in local time.
    [[nodiscard]] static QString fechaText(const QDateTime &fecha);
    // The difference to the minimum with "+" when it is not negative.
    [[nodiscard]] static QString diferenciaText(const InventoryItem &item);
    // The filled share of the range bar, 0 … 1.
    [[nodiscard]] static double rangeFill(const InventoryItem &item);

    // Checks the figures (a text that is no number, or for a user outputs below the current
    // total, leaves their field's message and saves nothing); when they pass, clicks and records
    // the count; entries are ignored for a user. Returns the text of the message bar ("" when
    // nothing was tried: no item, or a figure refused under its field).
    [[nodiscard]] QString currentFiguresText() const { return m_currentFigures; }
    [[nodiscard]] bool retirado() const { return item() && item()->retirado(); }
    [[nodiscard]] bool canRecordOutputs() const;
    Q_INVOKABLE QString save(
        const QString &entradasText, const QString &salidasText, const QString &observaciones);

    // When the count form still holds the figures it was filled with (nothing typed over them),
    // fills it again from the product as it is now (after a use or a waste recorded on its own
    // page, say) and answers true: the screen then takes the initial* texts again.
    Q_INVOKABLE bool refillUntouchedForm(const QString &entradasText, const QString &salidasText,
                                         const QString &observaciones);
    // Undoes the history's movement of that number (an administrator's); the message bar's text.
    Q_INVOKABLE QString undo(const QString &numero);
    // What the question before an undo says of that movement.
    Q_INVOKABLE QString undoQuestion(const QString &numero);

    void recompute() override;

Q_SIGNALS:
    void itemIdChanged();
    void recomputed();
    // The product's unit was changed, and its figures converted, after the form was filled:
    // the form's figures are to be filled again (typed ones are in the old unit).
    void formUnitChanged();
    void inputChanged();
    void previewChanged();
    void errorsChanged();

private:
    [[nodiscard]] InventoryItem *item() const;
    [[nodiscard]] QString qty(double value) const;
    void updatePreview();
    void setErrors(const QString &entradas, const QString &salidas);

    int m_itemId = -1;
    InventoryItem *m_item = nullptr;
    // The item's version when the form was filled: a save is refused if it moved since.
    std::optional<qint64> m_formVersion;
    // What the item held at that version, of what the form holds.
    struct FormBasis
    {
        double entradas = 0;
        double salidas = 0;
        QString observaciones;
        QString unidad;
    };
    FormBasis m_formBasis;
    // The form is made from the item as it is now.
    void formFrom(const InventoryItem &item);
    QString m_currentFigures;
    QString m_entradasInput;
    QString m_salidasInput;
    QString m_preview;
    QString m_entradasChange;
    QString m_salidasChange;
    QString m_entradasError;
    QString m_salidasError;
    KeyedRowsModel *m_history;
    // The item's newest movements as shown, and of which repository.
    HistoryWindow m_window;
    QPointer<InventoryRepository> m_historyOf;
    QString m_historyMore;
    bool m_historyEmpty = true;
};

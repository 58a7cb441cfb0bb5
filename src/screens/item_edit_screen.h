#pragma once

#include "screens/screen_model.h"
#include "state/inventory_repository.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Logic of "Editar producto", an administrator's correction of one product of the signed-in
// branch: the texts the form starts with, the field checks (those of the add form, and the
// price, the supplier and a change of unit), the save, and retiring or bringing the product
// back. The screen holds the typed texts and hands them to save().
class ItemEditScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
    Q_PROPERTY(bool found READ found NOTIFY recomputed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY recomputed)
    Q_PROPERTY(bool retirado READ retirado NOTIFY recomputed)
    Q_PROPERTY(QString title READ title NOTIFY recomputed)
    // The unit the figures are counted in now, and the stock in it ("16.219 GR").
    Q_PROPERTY(QString currentUnidad READ currentUnidad NOTIFY recomputed)
    Q_PROPERTY(QString stockLine READ stockLine NOTIFY recomputed)
    Q_PROPERTY(QString nombreError READ nombreError NOTIFY errorsChanged)
    Q_PROPERTY(QString categoriaError READ categoriaError NOTIFY errorsChanged)
    Q_PROPERTY(QString unidadError READ unidadError NOTIFY errorsChanged)
    Q_PROPERTY(QString conversionError READ conversionError NOTIFY errorsChanged)
    Q_PROPERTY(QString minimoError READ minimoError NOTIFY errorsChanged)
    Q_PROPERTY(QString maximoError READ maximoError NOTIFY errorsChanged)
    Q_PROPERTY(QString precioError READ precioError NOTIFY errorsChanged)
    // After a save refused because another terminal changed the product: what it holds now,
    // shown beside what was typed; empty otherwise.
    Q_PROPERTY(QString currentFiguresText READ currentFiguresText NOTIFY recomputed)

public:
    // The typed texts of the form.
    struct Form
    {
        QString nombre;
        QString categoria;
        QString unidad;
        QString conversion;
        QString minimo;
        QString maximo;
        QString precio;
        QString proveedor;
        QString observaciones;
    };

    // The message under each field after a check; empty where the field passed.
    struct Errors
    {
        QString nombre;
        QString categoria;
        QString unidad;
        QString conversion;
        QString minimo;
        QString maximo;
        QString precio;

        [[nodiscard]] bool ok() const
        {
            return nombre.isEmpty() && categoria.isEmpty() && unidad.isEmpty() && conversion.isEmpty()
                && minimo.isEmpty() && maximo.isEmpty() && precio.isEmpty();
        }
        bool operator==(const Errors &) const = default;
    };

    explicit ItemEditScreenModel(QObject *parent = nullptr);

    [[nodiscard]] int itemId() const { return m_itemId; }
    void setItemId(int id);

    [[nodiscard]] bool found() const { return item() != nullptr; }
    // An administrator signed in at the product's branch.
    [[nodiscard]] bool canEdit() const;
    [[nodiscard]] bool retirado() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString currentUnidad() const;
    [[nodiscard]] QString stockLine() const;
    [[nodiscard]] QString nombreError() const { return m_errors.nombre; }
    [[nodiscard]] QString categoriaError() const { return m_errors.categoria; }
    [[nodiscard]] QString unidadError() const { return m_errors.unidad; }
    [[nodiscard]] QString conversionError() const { return m_errors.conversion; }
    [[nodiscard]] QString minimoError() const { return m_errors.minimo; }
    [[nodiscard]] QString maximoError() const { return m_errors.maximo; }
    [[nodiscard]] QString precioError() const { return m_errors.precio; }
    [[nodiscard]] QString currentFiguresText() const { return m_currentFigures; }

    // The texts the form starts with, by name (nombre, categoria, unidad, conversion, minimo,
    // maximo, precio, proveedor, observaciones): every figure exactly as stored, the price as
    // the program writes money ("18.500", "18,5"), so that a save without edits changes nothing.
    Q_INVOKABLE [[nodiscard]] QVariantMap initialTexts() const;
    // Whether the typed unit differs from the current one (the conversion field is shown).
    Q_INVOKABLE [[nodiscard]] bool unitChanges(const QString &unidad) const;
    // The kept suppliers whose names hold `typed` (any case, accents aside) but are not it,
    // offered under the supplier field; all of them while it is empty.
    Q_INVOKABLE [[nodiscard]] QStringList supplierSuggestions(const QString &typed) const;

    // A price as the program writes money: "$" optional, "." grouping thousands, "," before
    // the decimals ("24.000", "$24.000", "$1.250.000", "18,5", "1.250,75"); nothing for any
    // other text, a negative or an amount beyond TextFormat::kMaxFieldMagnitude.
    [[nodiscard]] static std::optional<double> readMoney(const QString &text);
    // How many of `to` one `from` makes, from "1000" or "1 KG = 1000 GR" (units in any case);
    // nothing for any other text or a figure that is not positive.
    [[nodiscard]] static std::optional<double> readConversion(const QString &text, const QString &from,
                                                              const QString &to);
    // The checks of every field; `stockActual` decides whether a new unit needs a conversion.
    [[nodiscard]] static Errors check(const Form &form, const QString &currentUnidad, double stockActual);

    // Checks every field; when all pass, clicks and saves the correction. Returns the text of
    // the message bar ("Producto actualizado", "Sin cambios", or why it was not saved); empty
    // when a field was refused (its message is under it) or there is nothing to edit.
    QString save(const Form &form);
    // The press of "Guardar cambios", with the texts by name as initialTexts() names them.
    Q_INVOKABLE QString save(const QVariantMap &texts);
    // Retires the product, or brings it back; the text of the message bar.
    Q_INVOKABLE QString retire();
    Q_INVOKABLE QString restore();

Q_SIGNALS:
    void itemIdChanged();
    void recomputed();
    void errorsChanged();
    // A save went through: the page goes back to the product.
    void saved();

private:
    void recompute() override;
    [[nodiscard]] InventoryItem *item() const;
    // After a write refused by a newer version: the form is made from it now, and what it
    // holds is shown beside what was typed.
    void showCurrent();

    int m_itemId = -1;
    InventoryItem *m_item = nullptr;
    std::optional<qint64> m_formVersion;
    Errors m_errors;
    QString m_currentFigures;
};

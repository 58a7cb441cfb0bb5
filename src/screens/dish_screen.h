#pragma once

#include "screens/keyed_rows_model.h"
#include "screens/screen_model.h"
#include "state/inventory_repository.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Logic of a dish's page on the menu, for administrators: its name, optional sale price,
// whether new orders offer it, and its recipe per portion as the form holds it (lines added,
// changed, removed and moved before anything is saved), each line with the product it takes in
// the signed-in branch; what a portion costs from those products' prices; the field checks and
// the save, at the version the form was made from. `dishId` -1 is a new dish.
class DishScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int dishId READ dishId WRITE setDishId NOTIFY dishIdChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY dishIdChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString nombre READ nombre WRITE setNombre NOTIFY formChanged)
    Q_PROPERTY(QString precio READ precio WRITE setPrecio NOTIFY formChanged)
    Q_PROPERTY(bool ofrecido READ ofrecido WRITE setOfrecido NOTIFY formChanged)
    // One row per recipe line, in order. Rows: key, nombre, cantidad, unidad (the texts typed),
    // producto (the product it takes: "Costilla de Cordero · GR", or why none), aviso ("Sin
    // equivalencia PAQ → PZA" when its product cannot take its unit; empty otherwise),
    // equivalencia (then the equivalence asked for: "1 PAQ = … PZA"), nombreError,
    // cantidadError, unidadError.
    Q_PROPERTY(KeyedRowsModel *lines READ lines CONSTANT)
    Q_PROPERTY(QString nombreError READ nombreError NOTIFY contentChanged)
    Q_PROPERTY(QString precioError READ precioError NOTIFY contentChanged)
    // "Costo por porción $4.870 · 7 de 9 ingredientes con precio", from the form's lines.
    Q_PROPERTY(QString costLine READ costLine NOTIFY contentChanged)
    // "Costo 31 %" with a sale price above 0; empty otherwise.
    Q_PROPERTY(QString shareLine READ shareLine NOTIFY contentChanged)
    // After a save refused because another administrator saved the dish meanwhile: why, and
    // what it holds now; empty otherwise. A second save then goes over it.
    Q_PROPERTY(QString conflict READ conflict NOTIFY contentChanged)
    // Why the last equivalence typed on a line was not saved; empty otherwise.
    Q_PROPERTY(QString equivalenceError READ equivalenceError NOTIFY contentChanged)

public:
    explicit DishScreenModel(QObject *parent = nullptr);

    [[nodiscard]] int dishId() const { return m_dishId; }
    void setDishId(int id);
    [[nodiscard]] bool isNew() const { return m_dishId < 0; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString nombre() const { return m_nombre; }
    void setNombre(const QString &text);
    [[nodiscard]] QString precio() const { return m_precio; }
    void setPrecio(const QString &text);
    [[nodiscard]] bool ofrecido() const { return m_ofrecido; }
    void setOfrecido(bool offered);
    [[nodiscard]] KeyedRowsModel *lines() const { return m_lines; }
    [[nodiscard]] QString nombreError() const { return m_nombreError; }
    [[nodiscard]] QString precioError() const { return m_precioError; }
    [[nodiscard]] QString costLine() const { return m_costLine; }
    [[nodiscard]] QString shareLine() const { return m_shareLine; }
    [[nodiscard]] QString conflict() const { return m_conflict; }

    // The line's typed texts (ignored out of range).
    Q_INVOKABLE void setLine(int index, const QString &nombre, const QString &cantidad, const QString &unidad);
    // A new empty line at the end; its index.
    Q_INVOKABLE int addLine();
    Q_INVOKABLE void removeLine(int index);
    // Moves a line one place up (-1) or down (+1); false at either end.
    Q_INVOKABLE bool moveLine(int index, int delta);
    // The branch's products (any area) whose name holds `query` (trimmed, any case), at most
    // eight, for a line's choice of product: each { itemId, texto: "Costilla de Cordero · GR ·
    // Cocina" }.
    Q_INVOKABLE [[nodiscard]] QVariantList productChoices(const QString &query) const;
    // The line's ingredient takes this product in the branch from now on (in every recipe that
    // names it), or none on purpose (kNoProduct), or the name match again (kByName); saved at
    // once. The words for the message bar.
    static constexpr int kNoProduct = -1;
    static constexpr int kByName = -2;
    Q_INVOKABLE QString chooseProduct(int index, int itemId);
    Q_INVOKABLE QString chooseNoProduct(int index) { return chooseProduct(index, kNoProduct); }
    Q_INVOKABLE QString chooseByName(int index) { return chooseProduct(index, kByName); }
    // For a line whose product cannot take its unit: "1 {product's unit} = `equivale` {line's
    // unit}" added to the product's equivalences, saved at once. The words for the message bar,
    // or empty when the figure cannot be read (equivalenceError then says why).
    Q_INVOKABLE QString addEquivalence(int index, const QString &equivale);
    [[nodiscard]] QString equivalenceError() const { return m_equivalenceError; }

    // Checks every field and saves the dish (adds it when new, and the page then shows it). The
    // words for the message bar ("Platillo agregado", "Platillo guardado", "Sin cambios", or why
    // it was not saved); empty when a field was refused (its message is under it).
    Q_INVOKABLE QString save();

Q_SIGNALS:
    void dishIdChanged();
    void formChanged();
    void contentChanged();

private:
    struct Line
    {
        int key = 0;
        QString nombre;
        QString cantidad;
        QString unidad;
        QString nombreError;
        QString cantidadError;
        QString unidadError;
    };

    void recompute() override;
    // Takes the dish's saved state into the form.
    void loadForm();
    // The form as a dish, with each text read (a figure that cannot be read is absent).
    [[nodiscard]] InventoryRepository::DishEdit edit(QList<bool> *unreadable = nullptr) const;
    [[nodiscard]] std::optional<InventorySede> sede() const;

    int m_dishId = -1;
    QString m_nombre;
    QString m_precio;
    bool m_ofrecido = true;
    QList<Line> m_form;
    int m_nextKey = 0;
    std::optional<qint64> m_formVersion;
    bool m_formLoaded = false;
    KeyedRowsModel *m_lines;
    QString m_nombreError;
    QString m_precioError;
    QString m_costLine;
    QString m_shareLine;
    QString m_conflict;
    QString m_equivalenceError;
};

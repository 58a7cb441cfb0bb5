#pragma once

#include "screens/clicking_screen_model.h"
#include "screens/keyed_rows_model.h"
#include "state/inventory_repository.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Logic of "Proveedores", an administrator's list of the suppliers both branches buy from and
// the form that keeps a new one or changes one: the texts the form starts with, the checks of
// every field (the repository's words under each) and the save. The screen holds the typed
// texts; a refused save changes none of them.
class SuppliersScreenModel : public ClickingScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool canManage READ canManage NOTIFY recomputed)
    // Rows: supplierId, nombre, telefono, email, diasText ("Lun · Mié · Vie", empty when not
    // said), detalle (phone, e-mail and days joined by " · ").
    Q_PROPERTY(KeyedRowsModel *rows READ rows CONSTANT)
    // The supplier the form edits, or 0 while it makes a new one.
    Q_PROPERTY(int editingId READ editingId NOTIFY editingChanged)
    Q_PROPERTY(QString nombreError READ nombreError NOTIFY errorsChanged)
    Q_PROPERTY(QString telefonoError READ telefonoError NOTIFY errorsChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
    Q_PROPERTY(QString diasError READ diasError NOTIFY errorsChanged)

public:
    explicit SuppliersScreenModel(QObject *parent = nullptr);

    [[nodiscard]] bool canManage() const;
    [[nodiscard]] KeyedRowsModel *rows() const { return m_rows; }
    [[nodiscard]] int editingId() const { return m_editingId; }
    [[nodiscard]] QString nombreError() const { return m_problems.nombre; }
    [[nodiscard]] QString telefonoError() const { return m_problems.telefono; }
    [[nodiscard]] QString emailError() const { return m_problems.email; }
    [[nodiscard]] QString diasError() const { return m_problems.dias; }

    // The days of the week as the list shows them, Monday 1 to Sunday 7: "Lun · Mié · Vie".
    [[nodiscard]] static QString daysText(const QList<int> &dias);
    // The short names of the days, Monday first, for the form's toggles.
    Q_INVOKABLE [[nodiscard]] static QStringList dayNames();

    // Starts the form on the supplier (its texts: nombre, telefono, email, notas, dias as a list
    // of numbers), or on a new one for 0 (or a supplier that is gone: empty texts).
    Q_INVOKABLE QVariantMap edit(int supplierId);
    // Checks the form; when it passes, clicks and keeps it. The text of the message bar
    // ("Proveedor guardado: Carnes del Sur", or why not); empty when a field was refused (its
    // message is under it). `form` holds nombre, telefono, email, notas and dias (the numbers
    // of the days chosen).
    Q_INVOKABLE QString save(const QVariantMap &form);

Q_SIGNALS:
    void recomputed();
    void editingChanged();
    void errorsChanged();
    // The form was kept: the screen starts a new one.
    void saved(int supplierId);

private:
    void recompute() override;
    void setEditing(int id, qint64 version);
    void setProblems(const InventoryRepository::SupplierProblems &problems);

    KeyedRowsModel *m_rows;
    int m_editingId = 0;
    qint64 m_readVersion = 0;
    InventoryRepository::SupplierProblems m_problems;
};

#include "screens/suppliers_screen.h"

#include <QStringList>

#include <algorithm>

namespace {

const QList<QByteArray> kRoles{"supplierId", "nombre", "telefono", "email", "diasText", "detalle"};

InventoryRepository::SupplierEdit editOf(const QVariantMap &form)
{
    InventoryRepository::SupplierEdit edit;
    edit.nombre = form.value(QStringLiteral("nombre")).toString().trimmed();
    edit.telefono = form.value(QStringLiteral("telefono")).toString().trimmed();
    edit.email = form.value(QStringLiteral("email")).toString().trimmed();
    edit.notas = form.value(QStringLiteral("notas")).toString().trimmed();
    for (const QVariant &day : form.value(QStringLiteral("dias")).toList())
        edit.dias.append(day.toInt());
    std::sort(edit.dias.begin(), edit.dias.end());
    edit.dias.erase(std::unique(edit.dias.begin(), edit.dias.end()), edit.dias.end());
    return edit;
}

} // namespace

SuppliersScreenModel::SuppliersScreenModel(QObject *parent)
    : ClickingScreenModel(parent)
    , m_rows(new KeyedRowsModel(kRoles, {}, this))
{
}

bool SuppliersScreenModel::canManage() const
{
    return repository() && auth() && auth()->isAdmin() && auth()->sede();
}

QStringList SuppliersScreenModel::dayNames()
{
    return {QStringLiteral("Lun"), QStringLiteral("Mar"), QStringLiteral("Mié"), QStringLiteral("Jue"),
            QStringLiteral("Vie"), QStringLiteral("Sáb"), QStringLiteral("Dom")};
}

QString SuppliersScreenModel::daysText(const QList<int> &dias)
{
    const QStringList names = dayNames();
    QStringList out;
    for (const int day : dias) {
        if (day >= 1 && day <= 7)
            out.append(names.at(day - 1));
    }
    return out.join(QStringLiteral(" · "));
}

void SuppliersScreenModel::recompute()
{
    QList<QVariantMap> rows;
    if (canManage()) {
        for (const Supplier *s : repository()->supplierList()) {
            QStringList detalle;
            for (const QString &part : {s->telefono, s->email, daysText(s->dias)}) {
                if (!part.isEmpty())
                    detalle.append(part);
            }
            rows.append({{QStringLiteral("key"), QString::number(s->id)},
                         {QStringLiteral("supplierId"), s->id},
                         {QStringLiteral("nombre"), s->nombre},
                         {QStringLiteral("telefono"), s->telefono},
                         {QStringLiteral("email"), s->email},
                         {QStringLiteral("diasText"), daysText(s->dias)},
                         {QStringLiteral("detalle"), detalle.join(QStringLiteral(" · "))}});
        }
    }
    m_rows->sync(rows);
    // A supplier edited here and gone meanwhile leaves the form a new one.
    if (m_editingId != 0 && (!repository() || !repository()->supplierById(m_editingId)))
        setEditing(0, 0);
    Q_EMIT recomputed();
}

void SuppliersScreenModel::setEditing(int id, qint64 version)
{
    m_readVersion = version;
    if (m_editingId == id)
        return;
    m_editingId = id;
    Q_EMIT editingChanged();
}

void SuppliersScreenModel::setProblems(const InventoryRepository::SupplierProblems &problems)
{
    m_problems = problems;
    Q_EMIT errorsChanged();
}

QVariantMap SuppliersScreenModel::edit(int supplierId)
{
    setProblems({});
    const Supplier *s = canManage() && supplierId > 0 ? repository()->supplierById(supplierId) : nullptr;
    if (!s) {
        setEditing(0, 0);
        return {{QStringLiteral("nombre"), QString()},
                {QStringLiteral("telefono"), QString()},
                {QStringLiteral("email"), QString()},
                {QStringLiteral("notas"), QString()},
                {QStringLiteral("dias"), QVariantList()}};
    }
    setEditing(s->id, s->version);
    QVariantList dias;
    for (const int day : s->dias)
        dias.append(day);
    return {{QStringLiteral("nombre"), s->nombre},
            {QStringLiteral("telefono"), s->telefono},
            {QStringLiteral("email"), s->email},
            {QStringLiteral("notas"), s->notas},
            {QStringLiteral("dias"), dias}};
}

QString SuppliersScreenModel::save(const QVariantMap &form)
{
    if (!canManage())
        return QStringLiteral("Solo un administrador maneja los proveedores");
    const std::optional<int> id = m_editingId > 0 ? std::optional<int>(m_editingId) : std::nullopt;
    InventoryRepository::SupplierEdit edit = editOf(form);
    if (id) {
        // The name stays as it was kept: the form does not offer it.
        if (const Supplier *s = repository()->supplierById(*id))
            edit.nombre = s->nombre;
    }
    const InventoryRepository::SupplierProblems problems = repository()->checkSupplier(id, edit);
    setProblems(problems);
    if (!problems.ok())
        return {};
    playClick();
    const std::optional<qint64> version = id ? std::optional<qint64>(m_readVersion) : std::nullopt;
    const std::optional<int> kept = repository()->saveSupplier(id, edit, UserRole::admin, version);
    if (!kept) {
        // Refused by a newer version of the supplier: the form is read at what it holds now, so
        // that a second save, once it is seen, goes through.
        if (id && repository()->lastErrorKind() == StoreError::Kind::changedByOther) {
            if (const Supplier *now = repository()->supplierById(*id))
                m_readVersion = now->version;
        }
        return repository()->lastError();
    }
    setEditing(0, 0);
    Q_EMIT saved(*kept);
    return QStringLiteral("Proveedor guardado: ") + edit.nombre;
}

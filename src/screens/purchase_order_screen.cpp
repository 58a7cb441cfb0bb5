/*
 * Presents one purchase order, cancels it and exports it. Every text getter, action and export
 * looks the order up again through order(), which also checks the person's role and branch, so no
 * pointer to it is kept between calls. recompute() fills the line rows, remembers the version they
 * were made from and emits recomputed(), on which the page reads the texts again. cancel() hands
 * that version back to the repository, which ties the cancellation to what was on the screen.
 */
#include "screens/purchase_order_screen.h"

#include "base/clock.h"
#include "base/text_format.h"
#include "export/export_file.h"
#include "export/inventory_export.h"
#include "export/purchase_order_pdf.h"
#include "export/purchase_order_text.h"
#include "state/inventory_repository.h"

#include <QLocale>
#include <QStringList>

namespace {

const QList<QByteArray> kRoles{"itemId",    "nombre",     "pedidoText", "recibidoText",
                               "faltaText", "precioText", "importeText"};

QString figure(double value, const QString &unidad)
{
    return InventoryRepository::figureText(value) + QLatin1Char(' ') + unidad;
}

QString dayText(const QDate &day)
{
    // The locale is fixed, so the weekday is in Spanish whatever the system's language: "mar
    // 10/03/2026".
    return QLocale(QLocale::Spanish).toString(day, QStringLiteral("ddd dd/MM/yyyy"));
}

} // namespace

PurchaseOrderScreenModel::PurchaseOrderScreenModel(QObject *parent)
    : ClickingScreenModel(parent)
    , m_lines(new KeyedRowsModel(kRoles, {}, this))
{
}

void PurchaseOrderScreenModel::setOrderId(int id)
{
    if (m_orderId == id)
        return;
    m_orderId = id;
    Q_EMIT orderIdChanged();
    // Needed after a change of id, because the rows and the remembered version still belong to the
    // previous order.
    recompute();
}

const PurchaseOrder *PurchaseOrderScreenModel::order() const
{
    // The one gate for the whole page: without an administrator signed in to a branch there is no
    // order, so texts fall back, canAct() is false and exports write nothing.
    if (!repository() || !auth() || !auth()->isAdmin() || !auth()->sede())
        return nullptr;
    const PurchaseOrder *o = repository()->purchaseOrderById(m_orderId);
    // An order of another branch is treated as if it did not exist, even when its id is known.
    return o && o->sede == *auth()->sede() ? o : nullptr;
}

QString PurchaseOrderScreenModel::titulo() const
{
    const PurchaseOrder *o = order();
    return o ? PurchaseOrderText::title(*o) : QStringLiteral("Orden de compra");
}

QString PurchaseOrderScreenModel::proveedor() const
{
    const PurchaseOrder *o = order();
    return o ? o->proveedor : QString();
}

QString PurchaseOrderScreenModel::contacto() const
{
    const PurchaseOrder *o = order();
    // The supplier's name is stored in the order, but phone and e-mail come from the supplier's
    // own record. Without that record the text is empty.
    const Supplier *s = o ? repository()->supplierById(o->proveedorId) : nullptr;
    if (!s)
        return {};
    QStringList parts;
    // Empty parts are left out, so the separator appears only when both phone and e-mail are
    // known.
    for (const QString &part : {s->telefono, s->email}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(" · "));
}

QString PurchaseOrderScreenModel::estado() const
{
    const PurchaseOrder *o = order();
    return o ? PurchaseOrderText::stateText(o->estado) : QString();
}

QString PurchaseOrderScreenModel::detalle() const
{
    const PurchaseOrder *o = order();
    return o ? QStringLiteral("Hecha el %1 por %2").arg(PurchaseOrderText::madeText(*o), o->creadoPor) : QString();
}

QString PurchaseOrderScreenModel::esperadoText() const
{
    const PurchaseOrder *o = order();
    if (!o)
        return {};
    // A closed order tells when and by whom it was closed instead of when it is expected, and
    // stays blank if no closing time is recorded.
    if (!o->isOpen()) {
        if (!o->cerradoEn)
            return {};
        const QString when = o->cerradoEn->toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        // Any closed state other than cancelada reads as received.
        return (o->estado == PurchaseOrderState::cancelada ? QStringLiteral("Cancelada el %1 por %2")
                                                           : QStringLiteral("Recibida el %1 por %2"))
            .arg(when, o->cerradoPor);
    }
    // An open order may have no expected day, and then no text is shown.
    const std::optional<QDate> day = repository()->expectedDelivery(*o);
    if (!day)
        return {};
    return atrasada() ? QStringLiteral("Atrasada: se esperaba el ") + dayText(*day)
                      : QStringLiteral("Se espera el ") + dayText(*day);
}

bool PurchaseOrderScreenModel::atrasada() const
{
    const PurchaseOrder *o = order();
    // Lateness is judged by the local calendar day, not by the hour. It is worked out at each
    // call, so it can turn true without any change to the order.
    return o && repository()->isOverdue(*o, Clock::now().toLocalTime().date());
}

QString PurchaseOrderScreenModel::totalText() const
{
    const PurchaseOrder *o = order();
    return o ? QStringLiteral("Total con últimos precios: ") + PurchaseOrderText::totalText(*o) : QString();
}

bool PurchaseOrderScreenModel::canAct() const
{
    const PurchaseOrder *o = order();
    return o && o->isOpen();
}

void PurchaseOrderScreenModel::recompute()
{
    // Stays empty when order() gives nothing, so the sync below removes the lines of an order that
    // can no longer be shown.
    QList<QVariantMap> rows;
    if (const PurchaseOrder *o = order()) {
        // Kept for cancel(), so that it names the version these rows were built from and not
        // whatever the repository holds at the moment of the click.
        m_shownVersion = o->version;
        for (const PurchaseOrderLine &line : o->lineas) {
            // A line may have no amount, and its text is then empty rather than a zero.
            const std::optional<double> importe = PurchaseOrderText::amount(line);
            rows.append({{QStringLiteral("key"), QString::number(line.itemId)},
                         {QStringLiteral("itemId"), line.itemId},
                         {QStringLiteral("nombre"), line.nombre},
                         {QStringLiteral("pedidoText"), QStringLiteral("Pedido ") + figure(line.cantidad, line.unidad)},
                         {QStringLiteral("recibidoText"),
                          QStringLiteral("Recibido ") + figure(line.recibido, line.unidad)},
                         {QStringLiteral("faltaText"),
                          line.pendiente() > 0 ? QStringLiteral("Faltan ") + figure(line.pendiente(), line.unidad)
                                               : QString()},
                         {QStringLiteral("precioText"),
                          line.precio ? TextFormat::currency(*line.precio) + QStringLiteral(" / ") + line.unidad
                                      : QStringLiteral("Sin precio")},
                         {QStringLiteral("importeText"), importe ? TextFormat::currency(*importe) : QString()}});
        }
    }
    m_lines->sync(rows);
    Q_EMIT recomputed();
}

QString PurchaseOrderScreenModel::cancel()
{
    const PurchaseOrder *o = order();
    if (!o)
        return QStringLiteral("Solo un administrador de la sede cancela órdenes de compra");
    // Copied first, so that the message does not read from the repository's order after the
    // cancellation has changed it.
    const int numero = o->numero;
    // The click answers the press, so it sounds even if the repository then refuses.
    playClick();
    // The role can be given as a constant because order() returns an order only to an
    // administrator.
    if (!repository()->cancelPurchaseOrder(o->id, o->sede, UserRole::admin, auth()->userNameText(),
                                           m_shownVersion)) {
        return repository()->lastError();
    }
    return QStringLiteral("Orden de compra n.º %1 cancelada").arg(numero);
}

QString PurchaseOrderScreenModel::exportFileName(const QString &suffix) const
{
    const PurchaseOrder *o = order();
    QString name = QStringLiteral("orden-compra");
    // The number and the branch are added only when there is an order; without one the name is
    // just "orden-compra.pdf". Spaces in the branch's name become hyphens.
    if (o) {
        name += QLatin1Char('-') + QString::number(o->numero) + QLatin1Char('-')
            + label(o->sede).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    }
    return name + QLatin1Char('.') + suffix;
}

namespace {

QString exportedText(const QUrl &file, const std::optional<QString> &failed)
{
    // As with the period's export, a value in failed is the reason and an empty optional means
    // success.
    if (failed)
        return ExportFile::failureMessage(*failed);
    return QStringLiteral("Orden de compra exportada a ") + file.fileName();
}

} // namespace

// Shared by the CSV and Excel exports, which differ only in the writer they pass. Without an order
// it returns false and sends no message; otherwise one message reports success or failure.
bool PurchaseOrderScreenModel::exportWith(const QUrl &file, bool (*write)(const PurchaseOrder &, QIODevice &))
{
    const PurchaseOrder *o = order();
    if (!o)
        return false;
    const std::optional<QString> failed
        = ExportFile::write(ExportFile::localPath(file), [&](QIODevice &device) { return write(*o, device); });
    Q_EMIT messageRequested(exportedText(file, failed));
    return !failed;
}

bool PurchaseOrderScreenModel::exportCsv(const QUrl &file)
{
    return exportWith(file, InventoryExport::writePurchaseOrderCsv);
}

bool PurchaseOrderScreenModel::exportXlsx(const QUrl &file)
{
    return exportWith(file, InventoryExport::writePurchaseOrderXlsx);
}

bool PurchaseOrderScreenModel::exportPdf(const QUrl &file)
{
    const PurchaseOrder *o = order();
    if (!o)
        return false;
    // The PDF also needs the supplier's record, and its writer takes a path rather than a device,
    // so it does not use exportWith(). The supplier is looked up at export time and passed on as a
    // pointer, which contacto() shows may be null.
    const std::optional<QString> failed
        = PurchaseOrderPdf::write(*o, repository()->supplierById(o->proveedorId), ExportFile::localPath(file));
    Q_EMIT messageRequested(exportedText(file, failed));
    return !failed;
}

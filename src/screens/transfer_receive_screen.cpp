/*
 * Lets an administrator of the receiving branch say how much of each transfer line arrived and
 * which product it goes into. The transfer is looked up in the repository by id on each use, while
 * the typed texts and their messages live in m_lines, one entry per transfer line at the same
 * position. Edits change m_lines, and syncLines() merges it with the transfer into the rows shown.
 * receive() checks every entry, shows the messages, and hands the repository one list of arrivals
 * only when no field was refused.
 */
#include "screens/transfer_receive_screen.h"

#include "base/text_format.h"
#include "models/inventory_area.h"
#include "screens/field_messages.h"

namespace {

const QList<QByteArray> kLineRoles{"pos", "nombre", "enviado", "recibido", "destino", "destinoNote",
                                   "recibidoError", "destinoError"};

} // namespace

TransferReceiveScreenModel::TransferReceiveScreenModel(QObject *parent)
    : ClickingScreenModel(parent)
    , m_linesModel(new KeyedRowsModel(kLineRoles, {}, this))
{
}

// Callers must test the result for null, since there may be no repository yet. No pointer to the
// transfer is kept between calls.
const StockTransfer *TransferReceiveScreenModel::transfer() const
{
    return repository() ? repository()->transferById(m_transferId) : nullptr;
}

void TransferReceiveScreenModel::setTransferId(int id)
{
    if (m_transferId == id)
        return;
    m_transferId = id;
    // recompute() refills the entries only when the line counts differ, so going from one transfer
    // of 2 lines to another of 2 would otherwise keep the first one's texts.
    m_lines.clear();
    Q_EMIT transferIdChanged();
    recompute();
}

bool TransferReceiveScreenModel::canReceive() const
{
    const StockTransfer *t = transfer();
    // sede() is optional and an empty one equals no branch, so a person without a branch is
    // refused here as well.
    return t && auth() && auth()->isAdmin() && auth()->sede() == t->hacia && t->estado == TransferState::enTransito;
}

QString TransferReceiveScreenModel::subtitle() const
{
    const StockTransfer *t = transfer();
    if (!t)
        return {};
    // A single arg() call fills the three markers in one pass, so a % sign in a user name is not
    // taken for a marker.
    return QStringLiteral("Desde %1 · enviado por %2, %3")
        .arg(label(t->desde), t->enviadoPor, t->enviadoEn.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
}

// Both names are normalised before they are compared. When two products of the branch normalise to
// the same name, the first in the repository's order is taken.
InventoryItem *TransferReceiveScreenModel::productNamed(const QString &nombre) const
{
    const StockTransfer *t = transfer();
    const QString key = InventoryRepository::normalize(nombre);
    if (!t || key.isEmpty())
        return nullptr;
    for (InventoryItem *item : repository()->itemsForSede(t->hacia)) {
        if (InventoryRepository::normalize(item->nombre()) == key)
            return item;
    }
    return nullptr;
}

QStringList TransferReceiveScreenModel::productNames() const
{
    const StockTransfer *t = transfer();
    QStringList out;
    if (!t || !repository())
        return out;
    for (const InventoryItem *item : repository()->itemsForSede(t->hacia))
        out.append(item->nombre());
    out.removeDuplicates();
    return out;
}

void TransferReceiveScreenModel::recompute()
{
    const StockTransfer *t = transfer();
    // Texts already typed survive a recompute, because equal line counts leave m_lines alone. A
    // fresh entry starts with the quantity sent and the name of the matching product, or an empty
    // name when none matches.
    if (t && m_lines.size() != t->lineas.size()) {
        m_lines.clear();
        for (const TransferLine &line : t->lineas) {
            const InventoryItem *match = repository()->matchingProduct(t->hacia, line);
            m_lines.append({TextFormat::exact(line.cantidad), match ? match->nombre() : QString(), {}, {}});
        }
    }
    syncLines();
    Q_EMIT recomputed();
}

void TransferReceiveScreenModel::syncLines()
{
    QList<QVariantMap> rows;
    const StockTransfer *t = transfer();
    for (qsizetype pos = 0; t && pos < t->lineas.size() && pos < m_lines.size(); ++pos) {
        const TransferLine &sent = t->lineas.at(pos);
        const Line &line = m_lines.at(pos);
        QString note;
        // An empty destination announces a new product, and a known name tells where the stock
        // enters. A name that matches nothing leaves the note empty and is refused only by
        // receive().
        if (line.destino.trimmed().isEmpty())
            note = QStringLiteral("Se creará %1 en %2 · %3").arg(sent.nombre, label(sent.area), sent.categoria);
        else if (const InventoryItem *item = productNamed(line.destino))
            note = QStringLiteral("Entra en %1 · %2 · %3").arg(item->nombre(), label(item->area()), item->categoria());
        rows.append({{QStringLiteral("key"), QString::number(pos)},
                     {QStringLiteral("pos"), int(pos)},
                     {QStringLiteral("nombre"), sent.nombre},
                     {QStringLiteral("enviado"),
                      QStringLiteral("Enviado: %1 %2").arg(InventoryRepository::figureText(sent.cantidad), sent.unidad)},
                     {QStringLiteral("recibido"), line.recibido},
                     {QStringLiteral("destino"), line.destino},
                     {QStringLiteral("destinoNote"), note},
                     {QStringLiteral("recibidoError"), line.recibidoError},
                     {QStringLiteral("destinoError"), line.destinoError}});
    }
    m_linesModel->sync(rows);
}

// Only the rows are refreshed. A message left by an earlier receive() stays under the field until
// the next one checks it again.
void TransferReceiveScreenModel::setRecibido(int pos, const QString &text)
{
    if (pos >= 0 && pos < m_lines.size() && m_lines[pos].recibido != text) {
        m_lines[pos].recibido = text;
        syncLines();
    }
}

void TransferReceiveScreenModel::setDestino(int pos, const QString &text)
{
    if (pos >= 0 && pos < m_lines.size() && m_lines[pos].destino != text) {
        m_lines[pos].destino = text;
        syncLines();
    }
}

QString TransferReceiveScreenModel::receive()
{
    const StockTransfer *t = transfer();
    if (!t || !canReceive())
        return QStringLiteral("Solo un administrador de %1 recibe este traslado")
            .arg(t ? label(t->hacia) : QString());
    QList<InventoryRepository::TransferArrival> arrivals;
    bool ok = true;
    // The loop does not stop at the first refusal, so one press marks every field that needs
    // correcting.
    for (qsizetype pos = 0; pos < m_lines.size(); ++pos) {
        Line &line = m_lines[pos];
        const TransferLine &sent = t->lineas.at(pos);
        line.recibidoError.clear();
        line.destinoError.clear();
        const std::optional<double> recibido = TextFormat::parseNumber(line.recibido);
        // With 150 sent, an empty text, "-1" and "151" are each refused with their own message,
        // while "0" and "150" pass.
        if (line.recibido.trimmed().isEmpty())
            line.recibidoError = QStringLiteral("Escribe lo que llegó (0 si no llegó nada)");
        else if (!recibido)
            line.recibidoError = FieldMessages::notANumber();
        else if (*recibido < 0)
            line.recibidoError = QStringLiteral("La cantidad no puede ser negativa");
        else if (*recibido > sent.cantidad)
            line.recibidoError = QStringLiteral("Se enviaron solo %1 %2")
                                     .arg(InventoryRepository::figureText(sent.cantidad), sent.unidad);
        // The 0.0 for an unreadable quantity is only a filler: such a line already has a message,
        // so the arrivals are dropped before the write.
        InventoryRepository::TransferArrival arrival{recibido.value_or(0.0), std::nullopt, false};
        if (line.destino.trimmed().isEmpty()) {
            arrival.nuevo = true;
        } else if (const InventoryItem *item = productNamed(line.destino)) {
            arrival.itemId = item->id();
        } else {
            line.destinoError = QStringLiteral("No hay un producto con ese nombre; déjalo vacío para crear uno nuevo");
        }
        ok = ok && line.recibidoError.isEmpty() && line.destinoError.isEmpty();
        arrivals.append(arrival);
    }
    syncLines();
    if (!ok)
        return {};
    playClick();
    // Copied before the write, so the closing message does not read the transfer again afterwards.
    const InventorySede desde = t->desde;
    if (!repository()->receiveTransfer(m_transferId, arrivals, t->hacia, UserRole::admin, auth()->userNameText()))
        return repository()->lastError();
    Q_EMIT received();
    return QStringLiteral("Traslado recibido de ") + label(desde);
}

/*
 * Prepares two lists of transfers for the signed-in branch, those waiting to be received and a
 * short list of the others, and lets an administrator undo one. recompute() builds both lists with
 * the same row function, so they share one set of roles. undo() leaves the decision about the
 * transfer to the repository and reports its answer as text.
 */
#include "screens/transfers_section.h"

#include "state/inventory_repository.h"

#include <QStringList>

namespace {

const QList<QByteArray> kRoles{"transferId", "titulo", "detalle", "estado", "canUndo"};

// Only a received transfer gets past the switch, where the lines that came short are gathered.
// "faltaron 20 GR" for one line becomes "Recibido · faltaron 20 GR de Costilla de Cordero"; with
// nothing short the text is "Recibido completo".
QString estadoText(const StockTransfer &transfer)
{
    switch (transfer.estado) {
    case TransferState::enTransito:
        return QStringLiteral("En tránsito");
    case TransferState::anulado:
        return QStringLiteral("Anulado");
    case TransferState::recibido:
        break;
    }
    QStringList shortOf;
    for (const TransferLine &line : transfer.lineas) {
        const QString faltan = InventoryRepository::shortText(line);
        if (!faltan.isEmpty())
            shortOf.append(faltan + QStringLiteral(" de ") + line.nombre);
    }
    return shortOf.isEmpty() ? QStringLiteral("Recibido completo")
                             : QStringLiteral("Recibido · ") + shortOf.join(QStringLiteral(" · "));
}

} // namespace

TransfersSectionModel::TransfersSectionModel(QObject *parent)
    : ClickingScreenModel(parent)
    , m_toReceive(new KeyedRowsModel(kRoles, {}, this))
    , m_recent(new KeyedRowsModel(kRoles, {}, this))
{
}

bool TransfersSectionModel::canAct() const
{
    return auth() && auth()->isAdmin();
}

void TransfersSectionModel::recompute()
{
    QList<QVariantMap> toReceive;
    QList<QVariantMap> recent;
    const std::optional<InventorySede> sede = auth() ? auth()->sede() : std::nullopt;
    // Without a repository or a branch both lists stay empty and are still synced below, which
    // clears the earlier rows.
    if (repository() && sede) {
        const auto row = [&](const StockTransfer &t) {
            QStringList lines;
            for (const TransferLine &line : t.lineas)
                lines.append(QStringLiteral("%1 %2 %3")
                                 .arg(line.nombre, InventoryRepository::figureText(line.cantidad), line.unidad));
            // Decides the direction in the title, and also canUndo: a branch may undo only what it
            // sent itself.
            const bool sent = t.desde == *sede;
            return QVariantMap{{QStringLiteral("key"), QString::number(t.id)},
                               {QStringLiteral("transferId"), t.id},
                               {QStringLiteral("titulo"), sent ? QStringLiteral("A ") + label(t.hacia)
                                                               : QStringLiteral("Desde ") + label(t.desde)},
                               {QStringLiteral("detalle"), lines.join(QStringLiteral(" · "))},
                               {QStringLiteral("estado"), estadoText(t)},
                               {QStringLiteral("canUndo"), sent && t.estado == TransferState::enTransito && canAct()}};
        };
        for (const StockTransfer *t : repository()->transfersToReceive(*sede))
            toReceive.append(row(*t));
        for (const StockTransfer *t : repository()->transfersOf(*sede)) {
            // These are left to the other list. Skipping them before the count means they do not
            // use up one of the five places.
            if (t->hacia == *sede && t->estado == TransferState::enTransito)
                continue;
            recent.append(row(*t));
            if (recent.size() == kRecentShown)
                break;
        }
    }
    m_toReceive->sync(toReceive);
    m_recent->sync(recent);
    Q_EMIT recomputed();
}

// Neither the sender nor the state of the transfer is checked here; a refusal by cancelTransfer()
// comes back as its error text. The rows are not touched either and follow with the next
// recompute().
QString TransfersSectionModel::undo(int transferId)
{
    const std::optional<InventorySede> sede = auth() ? auth()->sede() : std::nullopt;
    if (!repository() || !sede || !canAct())
        return QStringLiteral("Solo un administrador anula traslados");
    playClick();
    if (!repository()->cancelTransfer(transferId, *sede, UserRole::admin, auth()->userNameText()))
        return repository()->lastError();
    return QStringLiteral("Traslado anulado: el stock vuelve a %1").arg(label(*sede));
}

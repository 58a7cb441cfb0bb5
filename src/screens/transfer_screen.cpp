/*
 * Builds a transfer out of the signed-in branch: a search offers products, addLine() turns one
 * into a line, and send() checks the lines and writes them together. The lines live in m_lines
 * with the texts as typed, and syncLines() joins them with the current product data to make the
 * rows. Each line also remembers the product version it was read at, which goes to the repository
 * with the quantity. recompute() rebuilds the results and the rows but leaves the typed texts
 * alone.
 */
#include "screens/transfer_screen.h"

#include "base/text_format.h"
#include "models/inventory_area.h"
#include "screens/field_messages.h"

namespace {

// How many products a search shows at once: the search narrows, it does not scroll.
constexpr qsizetype kResultsShown = 8;

const QList<QByteArray> kResultRoles{"itemId", "nombre", "detalle"};
const QList<QByteArray> kLineRoles{"lineKey", "itemId", "nombre", "unidad", "stock", "cantidad",
                                   "lineError", "cantidadError"};

QString stockText(const InventoryItem &item)
{
    return QStringLiteral("%1 %2 en stock").arg(InventoryRepository::figureText(item.stockActual()), item.unidad());
}

} // namespace

TransferScreenModel::TransferScreenModel(QObject *parent)
    : ClickingScreenModel(parent)
    , m_results(new KeyedRowsModel(kResultRoles, {}, this))
    , m_linesModel(new KeyedRowsModel(kLineRoles, {}, this))
{
}

std::optional<InventorySede> TransferScreenModel::sede() const
{
    return auth() ? auth()->sede() : std::nullopt;
}

// True only when there is a signed-in branch too, so code that has passed this check may
// dereference sede().
bool TransferScreenModel::canSend() const
{
    return repository() && auth() && auth()->isAdmin() && sede();
}

// Picks the other of two branches, so a third one would need a real choice here. send() cuts the
// two characters of "A " off this text to get the bare name, so the prefix and that cut must
// change together.
QString TransferScreenModel::destino() const
{
    if (!sede())
        return {};
    return QStringLiteral("A ")
        + label(*sede() == InventorySede::quintalva ? InventorySede::mallTorrenzaPlaza : InventorySede::quintalva);
}

void TransferScreenModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    syncResults();
}

void TransferScreenModel::recompute()
{
    syncResults();
    syncLines();
    Q_EMIT recomputed();
}

void TransferScreenModel::syncResults()
{
    QList<QVariantMap> rows;
    const QString key = InventoryRepository::normalize(m_query);
    // Every name contains the empty text, so without the second test an empty search would list
    // the branch's first products.
    if (canSend() && !key.isEmpty()) {
        for (const InventoryItem *item : repository()->itemsForSede(*sede())) {
            if (!InventoryRepository::normalize(item->nombre()).contains(key))
                continue;
            rows.append({{QStringLiteral("key"), QString::number(item->id())},
                         {QStringLiteral("itemId"), item->id()},
                         {QStringLiteral("nombre"), item->nombre()},
                         {QStringLiteral("detalle"), QStringLiteral("%1 · %2 · %3")
                                                         .arg(label(item->area()), item->categoria(), stockText(*item))}});
            // Counted after the filter, so the limit applies to matches and not to products looked
            // at.
            if (rows.size() == kResultsShown)
                break;
        }
    }
    m_results->sync(rows);
}

void TransferScreenModel::syncLines()
{
    QList<QVariantMap> rows;
    for (const Line &line : std::as_const(m_lines)) {
        const InventoryItem *item = repository() ? repository()->itemById(line.itemId) : nullptr;
        if (!item)
            continue;
        rows.append({{QStringLiteral("key"), QString::number(line.key)},
                     {QStringLiteral("lineKey"), line.key},
                     {QStringLiteral("itemId"), line.itemId},
                     {QStringLiteral("nombre"), item->nombre()},
                     {QStringLiteral("unidad"), item->unidad()},
                     {QStringLiteral("stock"), stockText(*item)},
                     {QStringLiteral("cantidad"), line.cantidad},
                     {QStringLiteral("lineError"), line.lineError},
                     {QStringLiteral("cantidadError"), line.cantidadError}});
    }
    m_linesModel->sync(rows);
}

// Reads the rows on display, so the product returned is the one at the top of the list the person
// sees.
int TransferScreenModel::firstResultId() const
{
    return m_results->count() > 0 ? m_results->value(0, "itemId").toInt() : -1;
}

// The same product may be added twice; the repetition is reported by send(), not here. Keys start
// at 1 and only grow, even after a line is removed or a transfer is sent, so a key never points to
// a later line and -1 cannot be mistaken for one.
int TransferScreenModel::addLine(int itemId)
{
    const InventoryItem *item = canSend() ? repository()->itemById(itemId) : nullptr;
    if (!item || item->sede() != *sede() || item->retirado())
        return -1;
    Line line;
    line.key = m_nextKey++;
    line.itemId = itemId;
    // The version at the moment of adding, not of sending, so a change made in between can be
    // noticed.
    line.readAtVersion = item->version();
    m_lines.append(line);
    // The only text put in m_linesError is the one about having no lines, which stops being true
    // here.
    if (!m_linesError.isEmpty()) {
        m_linesError.clear();
        Q_EMIT errorsChanged();
    }
    syncLines();
    Q_EMIT linesChanged();
    return line.key;
}

void TransferScreenModel::removeLine(int lineKey)
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        // The search ends right after the removal, since keys are unique and the positions behind
        // it have shifted.
        if (m_lines.at(i).key == lineKey) {
            m_lines.removeAt(i);
            syncLines();
            Q_EMIT linesChanged();
            return;
        }
    }
}

void TransferScreenModel::setCantidad(int lineKey, const QString &text)
{
    for (Line &line : m_lines) {
        if (line.key == lineKey && line.cantidad != text) {
            line.cantidad = text;
            syncLines();
            return;
        }
    }
}

QString TransferScreenModel::send()
{
    if (!canSend())
        return QStringLiteral("Solo un administrador envía traslados");
    QList<InventoryRepository::TransferSend> sends;
    // The whole list is built before any check, because transferLineProblem() receives all the
    // lines and the position of one, as it must to find a repeated product. Entry i here therefore
    // has to match entry i of m_lines. An unreadable quantity goes in as 0.0, but its line gets a
    // message below and nothing is sent.
    for (const Line &line : std::as_const(m_lines))
        sends.append({line.itemId, TextFormat::parseNumber(line.cantidad).value_or(0.0), line.readAtVersion});

    bool ok = true;
    m_linesError = m_lines.isEmpty() ? QStringLiteral("Agrega al menos un producto") : QString();
    ok = m_linesError.isEmpty();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        Line &line = m_lines[i];
        const InventoryItem &item = *repository()->itemById(line.itemId);
        line.lineError.clear();
        line.cantidadError.clear();
        if (line.cantidad.trimmed().isEmpty())
            line.cantidadError = QStringLiteral("Escribe la cantidad que envías");
        else if (!TextFormat::parseNumber(line.cantidad))
            line.cantidadError = FieldMessages::notANumber();
        using Problem = InventoryRepository::TransferProblem;
        // The repository is asked only about a readable quantity; otherwise the filler 0.0 could
        // replace "write the quantity" with a message about being greater than 0.
        if (line.cantidadError.isEmpty()) {
            switch (repository()->transferLineProblem(sends, i, *sede()).value_or(Problem::unknownProduct)) {
            case Problem::badQuantity:
                line.cantidadError = QStringLiteral("La cantidad debe ser mayor que 0");
                break;
            case Problem::aboveStock:
                line.cantidadError = QStringLiteral("Hay solo %1").arg(stockText(item));
                break;
            case Problem::repeated:
                line.lineError = QStringLiteral("Este producto ya está en otra línea: suma la cantidad allí");
                break;
            case Problem::retired:
            case Problem::otherBranch:
                line.lineError = QStringLiteral("Este producto ya no está en el stock de la sede; quita la línea");
                break;
            case Problem::unknownProduct:
                // Without a problem nothing is said.
                break;
            }
        }
        ok = ok && line.lineError.isEmpty() && line.cantidadError.isEmpty();
    }
    // Done before the early return, so that new messages appear and those of corrected fields go
    // away.
    syncLines();
    Q_EMIT errorsChanged();
    if (!ok)
        return {};

    playClick();
    if (!repository()->sendTransfer(*sede(), sends, UserRole::admin, auth()->userNameText())) {
        // Another change got in first. The lines take the current versions and the rows show the
        // current stock, while the quantities stay as typed. For example, a line added at version
        // 3 of a product now at version 4 carries 4 on the next attempt.
        if (repository()->lastErrorKind() == StoreError::Kind::changedByOther) {
            for (Line &line : m_lines) {
                if (const InventoryItem *item = repository()->itemById(line.itemId))
                    line.readAtVersion = item->version();
            }
            syncLines();
        }
        return repository()->lastError();
    }
    // Taken before the lines are emptied, as the message needs the number sent: 1 gives
    // "producto", 2 gives "productos".
    const qsizetype count = m_lines.size();
    const QString where = destino().mid(2);
    m_lines.clear();
    syncLines();
    Q_EMIT linesChanged();
    Q_EMIT sent();
    return QStringLiteral("Traslado enviado a %1: %2 %3")
        .arg(where)
        .arg(count)
        .arg(count == 1 ? QStringLiteral("producto") : QStringLiteral("productos"));
}

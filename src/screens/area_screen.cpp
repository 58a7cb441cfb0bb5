/*
 * Filters one area's stock into a grouped list and writes it out to files. The setters store a
 * changed criterion, announce it and call recompute(), which takes the items from shownItems(),
 * adds heading rows and syncs the row model. The CSV and workbook exports take their items from
 * shownItems() too, so they match the list, while the count sheet goes through sheetOrder() and
 * skips the filters. Without a repository or a signed-in branch, exports return false with no
 * message.
 */
#include "screens/area_screen.h"

#include "base/clock.h"
#include "base/text_format.h"
#include "export/count_sheet.h"
#include "export/export_file.h"
#include "export/inventory_export.h"
#include "widgets/item_tile.h"

#include <QHash>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

const QList<QByteArray> kRoles { "categoria", "itemId", "nombre", "stockLine", "status" };
// What a heading row shows in the item roles and an item row in the heading one.
const QVariantMap kDefaults { { QStringLiteral("categoria"), QString() },
    { QStringLiteral("itemId"), -1 }, { QStringLiteral("nombre"), QString() },
    { QStringLiteral("stockLine"), QString() }, { QStringLiteral("status"), -1 } };

// Checked before the cast to the enum, since the setter receives a plain int.
bool validArea(int area)
{
    return area >= 0 && area < int(kAllAreas.size());
}

} // namespace

AreaScreenModel::AreaScreenModel(QObject *parent)
    : ScreenModel(parent)
    , m_rows(new KeyedRowsModel(kRoles, kDefaults, this))
{
}

void AreaScreenModel::setArea(int area)
{
    // An unknown area is ignored and the current one stays, unlike an unknown status, which resets
    // that filter.
    if (m_area == area || !validArea(area))
        return;
    m_area = Area::Value(area);
    // The signal goes out before the rows are rebuilt, so a handler already reads the new title
    // but still sees the old rows.
    Q_EMIT areaChanged();
    recompute();
}

QString AreaScreenModel::title() const
{
    // The cast carries the number across, so both area enums must number their values alike.
    return label(InventoryArea(m_area));
}

void AreaScreenModel::setSearchText(const QString &text)
{
    // Compares the raw text, so a trailing space counts as a change here even though the filter
    // trims it.
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    recompute();
}

void AreaScreenModel::setStatusFilter(int status)
{
    // Normalised before the comparison below, so an out-of-range value such as 99 does nothing
    // when no filter is set.
    if (status < Stock::Todos || status >= int(kAllStatuses.size()))
        status = Stock::Todos;
    if (m_statusFilter == status)
        return;
    m_statusFilter = Stock::Status(status);
    Q_EMIT statusFilterChanged();
    recompute();
}

QVariantList AreaScreenModel::filterChips()
{
    // The chips' colours come from the theme, by status.
    auto chip = [](const QString &label, int status) {
        return QVariantMap { { QStringLiteral("label"), label }, { QStringLiteral("status"), status } };
    };
    // Each chip carries the number that setStatusFilter() accepts, with the unfiltered choice
    // first.
    QVariantList chips { chip(QStringLiteral("Todos"), Stock::Todos) };
    for (const StockStatus status : kAllStatuses)
        chips.append(chip(label(status), int(status)));
    return chips;
}

QList<QList<InventoryItem *>> AreaScreenModel::group(const QList<InventoryItem *> &items)
{
    QList<QList<InventoryItem *>> groups;
    // Maps a category to its position in the outer list. Positions stay valid while that list
    // grows, whereas pointers into it might not.
    QHash<QString, qsizetype> groupOf;
    for (InventoryItem *item : items) {
        const auto found = groupOf.constFind(item->categoria());
        if (found == groupOf.constEnd()) {
            // The size is read before the append, so it is the index the new group is about to
            // get.
            groupOf.insert(item->categoria(), groups.size());
            groups.append({ item });
        } else {
            // Items of a category need not be adjacent: categories A, B, A give one group with
            // both A items, then one with B.
            groups[*found].append(item);
        }
    }
    return groups;
}

QList<QList<InventoryItem *>> AreaScreenModel::sheetOrder(const InventoryRepository &repository,
                                                         InventorySede sede, InventoryArea area)
{
    return group(repository.itemsForArea(sede, area));
}

QString AreaScreenModel::countLineOf(const InventoryRepository &repository, const PhysicalCount &count)
{
    // Goes through the area's products, not the count's lines, so a line for a product outside the
    // area is left out and the first figure cannot exceed the second.
    const QList<InventoryItem *> items = repository.itemsForArea(count.sede, count.area);
    qsizetype counted = 0;
    for (const InventoryItem *item : items) {
        if (count.lineOf(item->id()))
            ++counted;
    }
    // The texts are passed in one call so they are filled in a single pass; with chained calls, a
    // "%2" inside the name of whoever started the count would be replaced as well.
    return QStringLiteral("Conteo en curso: %1 · %2 · %3 de %4")
        .arg(label(count.area), count.iniciadoPor, TextFormat::count(counted), TextFormat::count(items.size()));
}

QList<InventoryItem *> AreaScreenModel::shownItems() const
{
    QList<InventoryItem *> kept;
    if (!repository() || !auth() || !auth()->sede())
        return kept;
    // QString's case conversion is the full Unicode mapping; accents are left as they are.
    const QString q = m_searchText.trimmed().toLower();
    for (InventoryItem *item : repository()->itemsForArea(*auth()->sede(), InventoryArea(m_area))) {
        if (m_statusFilter != Stock::Todos && int(item->status()) != m_statusFilter)
            continue;
        // Text made only of spaces is empty after trimming and so filters nothing. Otherwise the
        // name may contain the text anywhere, not just at its start.
        if (!q.isEmpty() && !item->nombre().toLower().contains(q))
            continue;
        kept.append(item);
    }
    // Grouping and then flattening puts the items in screen order, which lets the exports write
    // them as listed.
    QList<InventoryItem *> shown;
    shown.reserve(kept.size());
    for (const auto &items : group(kept))
        shown.append(items);
    return shown;
}

QString AreaScreenModel::fileName(const QString &kind, const QString &suffix) const
{
    QString name = kind + QLatin1Char('-') + title().toLower();
    // Spaces in the branch name become hyphens, and the branch part is dropped when nobody is
    // signed in. Names carry the date but no time, so exports of the same kind, area and branch on
    // one day share a name.
    if (auth() && auth()->sede())
        name += QLatin1Char('-') + label(*auth()->sede()).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    return name + QLatin1Char('-') + Clock::now().date().toString(Qt::ISODate) + suffix;
}

QString AreaScreenModel::csvFileName() const
{
    return fileName(QStringLiteral("stock"), QStringLiteral(".csv"));
}

QString AreaScreenModel::xlsxFileName() const
{
    return fileName(QStringLiteral("stock"), QStringLiteral(".xlsx"));
}

QString AreaScreenModel::countSheetFileName() const
{
    return fileName(QStringLiteral("conteo"), QStringLiteral(".pdf"));
}

bool AreaScreenModel::exportCsv(const QUrl &file)
{
    return exportStock(file, InventoryExport::writeStock);
}

bool AreaScreenModel::exportXlsx(const QUrl &file)
{
    return exportStock(file, InventoryExport::writeStockXlsx);
}

bool AreaScreenModel::exportStock(const QUrl &file, bool (*write)(const QList<InventoryItem *> &, QIODevice &))
{
    if (!repository() || !auth() || !auth()->sede())
        return false;
    // Taken once, so the number in the message matches the rows handed to the writer.
    const QList<InventoryItem *> items = shownItems();
    // The result holds a value only on failure, so this branch is the error path.
    if (const auto failed = ExportFile::write(ExportFile::localPath(file), [&](QIODevice &device) {
            return write(items, device);
        })) {
        Q_EMIT messageRequested(ExportFile::failureMessage(*failed));
        return false;
    }
    // Only exactly one item takes the singular; an empty list is still written and reported in the
    // plural.
    const QString what = items.size() == 1 ? QStringLiteral("1 producto exportado")
                                           : QStringLiteral("%1 productos exportados").arg(TextFormat::count(items.size()));
    Q_EMIT messageRequested(what + QStringLiteral(" a ") + file.fileName());
    return true;
}

bool AreaScreenModel::exportCountSheet(const QUrl &file)
{
    if (!repository() || !auth() || !auth()->sede())
        return false;
    const InventorySede sede = *auth()->sede();
    const auto groups = sheetOrder(*repository(), sede, InventoryArea(m_area));
    // Read once before writing, so the sheet gets a single instant.
    const QDateTime now = Clock::now();
    if (const auto failed = ExportFile::write(ExportFile::localPath(file), [&](QIODevice &device) {
            return CountSheet::write(device, sede, InventoryArea(m_area), groups, now);
        })) {
        Q_EMIT messageRequested(ExportFile::failureMessage(*failed));
        return false;
    }
    Q_EMIT messageRequested(QStringLiteral("Hoja de conteo guardada en ") + file.fileName());
    return true;
}

void AreaScreenModel::recompute()
{
    // Signed out: the home shell is being discarded with this screen; leave the list alone.
    if (!repository() || !auth() || !auth()->sede())
        return;
    const QList<InventoryItem *> shown = shownItems();
    const int count = int(shown.size());
    QList<QVariantMap> rows;
    // The items already come in group order; grouping again recovers where each category begins,
    // so a heading can be put there.
    for (const auto &items : group(shown)) {
        const QString &categoria = items.first()->categoria();
        // The prefixes keep the two kinds of key apart: a category named "12" gets "h:12" and the
        // item with id 12 gets "i:12". Merged groups make each heading key unique.
        rows.append({ { u"key"_s, QStringLiteral("h:") + categoria },
            { u"heading"_s, true }, { u"categoria"_s, categoria } });
        for (const InventoryItem *item : items) {
            rows.append({ { u"key"_s, QStringLiteral("i:") + QString::number(item->id()) },
                { u"itemId"_s, item->id() },
                { u"nombre"_s, item->nombre() },
                { u"stockLine"_s, ItemTileText::stockLine(*item) },
                { u"status"_s, int(item->status()) } });
        }
    }
    m_rows->sync(rows);
    // Counts items without headings. It is announced after the sync, so a handler finds the rows
    // already up to date.
    if (count != m_itemCount) {
        m_itemCount = count;
        Q_EMIT noResultsChanged();
    }
    // A null result means no count is open in this area, and the line becomes empty. It is rebuilt
    // on every run because its figures depend on both the count and the area's products.
    const PhysicalCount *open = repository()->countInProgress(*auth()->sede(), InventoryArea(m_area));
    const QString line = open ? countLineOf(*repository(), *open) : QString();
    if (line != m_countLine) {
        m_countLine = line;
        Q_EMIT countLineChanged();
    }
}

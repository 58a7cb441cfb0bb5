#include "area_screen.h"

#include "item_tile.h"

#include <QHash>
#include <QVariantMap>

namespace {

const QList<QByteArray> kRoles { "kind", "heading", "itemId", "nombre", "stockLine", "status" };

bool validArea(int area)
{
    return area >= 0 && area < int(kAllAreas.size());
}

} // namespace

AreaScreenModel::AreaScreenModel(QObject *parent)
    : QObject(parent)
    , m_rows(new RowListModel(kRoles, this))
{
}

void AreaScreenModel::setRepository(InventoryRepository *repository)
{
    if (m_repository == repository)
        return;
    if (m_repository)
        disconnect(m_repository, nullptr, this, nullptr);
    m_repository = repository;
    if (m_repository)
        connect(m_repository, &InventoryRepository::changed, this, &AreaScreenModel::recompute);
    Q_EMIT repositoryChanged();
    recompute();
}

void AreaScreenModel::setAuth(AuthState *auth)
{
    if (m_auth == auth)
        return;
    if (m_auth)
        disconnect(m_auth, nullptr, this, nullptr);
    m_auth = auth;
    if (m_auth)
        connect(m_auth, &AuthState::changed, this, &AreaScreenModel::recompute);
    Q_EMIT authChanged();
    recompute();
}

void AreaScreenModel::setArea(int area)
{
    if (m_area == area || !validArea(area))
        return;
    m_area = area;
    Q_EMIT areaChanged();
    recompute();
}

QString AreaScreenModel::title() const
{
    return label(InventoryArea(m_area));
}

void AreaScreenModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    recompute();
}

void AreaScreenModel::setStatusFilter(int status)
{
    if (status < -1 || status >= int(kAllStatuses.size()))
        status = -1;
    if (m_statusFilter == status)
        return;
    m_statusFilter = status;
    Q_EMIT statusFilterChanged();
    recompute();
}

QVariantList AreaScreenModel::filterChips()
{
    auto chip = [](const char *label, int status, const char *color) {
        return QVariantMap { { QStringLiteral("label"), QString::fromUtf8(label) },
            { QStringLiteral("status"), status },
            { QStringLiteral("color"), QString::fromLatin1(color) } };
    };
    return { chip("Todos", -1, "#1c1c1c"), chip("Pedir", 0, "#9c3a2e"),
        chip("Revisar", 1, "#b8841a"), chip("OK", 2, "#1f7a52") };
}

QList<QList<InventoryItem *>> AreaScreenModel::group(const QList<InventoryItem *> &items)
{
    QList<QList<InventoryItem *>> groups;
    QHash<QString, qsizetype> groupOf;
    for (InventoryItem *item : items) {
        const auto found = groupOf.constFind(item->categoria());
        if (found == groupOf.constEnd()) {
            groupOf.insert(item->categoria(), groups.size());
            groups.append({ item });
        } else {
            groups[*found].append(item);
        }
    }
    return groups;
}

void AreaScreenModel::recompute()
{
    // Signed out: the home shell is being discarded with this screen; leave the list alone.
    if (!m_repository || !m_auth || !m_auth->sede())
        return;
    // QString's case conversion is the full Unicode mapping; accents are left as they are.
    const QString q = m_searchText.trimmed().toLower();
    QList<InventoryItem *> kept;
    for (InventoryItem *item : m_repository->itemsForArea(*m_auth->sede(), InventoryArea(m_area))) {
        if (m_statusFilter >= 0 && int(item->status()) != m_statusFilter)
            continue;
        if (!q.isEmpty() && !item->nombre().toLower().contains(q))
            continue;
        kept.append(item);
    }
    const int count = int(kept.size());
    QList<RowListModel::Row> rows;
    for (const auto &items : group(kept)) {
        const QString &categoria = items.first()->categoria();
        rows.append({ QStringLiteral("h:") + categoria,
            { QStringLiteral("heading"), categoria, -1, QString(), QString(), -1 } });
        for (const InventoryItem *item : items) {
            rows.append({ QStringLiteral("i:") + QString::number(item->id()),
                { QStringLiteral("item"), QString(), item->id(), item->nombre(),
                    ItemTileText::stockLine(*item), int(item->status()) } });
        }
    }
    m_rows->setRows(std::move(rows));
    if (count != m_itemCount) {
        m_itemCount = count;
        Q_EMIT noResultsChanged();
    }
}

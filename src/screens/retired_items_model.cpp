#include "screens/retired_items_model.h"

#include "services/sound_service.h"

using namespace Qt::StringLiterals;

RetiredItemsModel::RetiredItemsModel(QObject *parent)
    : ScreenModel(parent)
    , m_rows(new KeyedRowsModel({"itemId", "nombre", "detalle"}, {}, this))
{
}

QString RetiredItemsModel::restore(int itemId)
{
    if (!repository() || !auth() || !auth()->isAdmin())
        return {};
    InventoryItem *item = repository()->itemById(itemId);
    if (!item || !item->retirado() || auth()->sede() != item->sede())
        return {};
    SoundService::playClick();
    if (!repository()->restoreItem(item, UserRole::admin, auth()->userNameText()))
        return repository()->lastError();
    return item->nombre() + QStringLiteral(" vuelve al inventario");
}

void RetiredItemsModel::recompute()
{
    QList<QVariantMap> rows;
    const auto sede = auth() ? auth()->sede() : std::nullopt;
    if (repository() && sede && auth()->isAdmin()) {
        for (const InventoryItem *item : repository()->retiredItems(*sede)) {
            rows.append({{u"key"_s, QString::number(item->id())},
                         {u"itemId"_s, item->id()},
                         {u"nombre"_s, item->nombre()},
                         {u"detalle"_s, QStringLiteral("%1 · %2 · %3")
                                            .arg(label(item->area()), item->categoria(), item->unidad())}});
        }
    }
    const int before = m_rows->count();
    m_rows->sync(rows);
    if (m_rows->count() != before)
        Q_EMIT countChanged();
}

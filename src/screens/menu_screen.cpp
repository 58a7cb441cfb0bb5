#include "screens/menu_screen.h"

#include "base/text_format.h"
#include "models/unit_conversion.h"

#include <QSet>
#include <QVariantMap>

MenuScreenModel::MenuScreenModel(QObject *parent)
    : ScreenModel(parent),
      m_dishes(new KeyedRowsModel({"dishId", "nombre", "detalle"}, {}, this)),
      m_review(new KeyedRowsModel({"dishId", "line", "texto"}, {{QStringLiteral("line"), -1}}, this))
{
}

void MenuScreenModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    recompute();
}

void MenuScreenModel::recompute()
{
    QList<QVariantMap> dishRows;
    QList<QVariantMap> reviewRows;
    m_reviewSummary.clear();
    if (repository()) {
        const QString needle = m_query.trimmed().toLower();
        for (const Dish *dish : repository()->menu()) {
            if (!needle.isEmpty() && !dish->nombre().toLower().contains(needle))
                continue;
            const std::size_t lines = dish->ingredientes().size();
            QStringList detalle{QStringLiteral("%1 %2").arg(lines).arg(
                lines == 1 ? QStringLiteral("ingrediente") : QStringLiteral("ingredientes"))};
            if (dish->precio())
                detalle << TextFormat::currency(*dish->precio());
            if (!dish->ofrecido())
                detalle << QStringLiteral("No se ofrece");
            dishRows.append({{QStringLiteral("key"), QString::number(dish->id())},
                             {QStringLiteral("dishId"), dish->id()},
                             {QStringLiteral("nombre"), dish->nombre()},
                             {QStringLiteral("detalle"), detalle.join(QStringLiteral(" · "))}});
        }
        if (const std::optional<InventorySede> sede = auth() ? auth()->sede() : std::nullopt) {
            QSet<int> dishes;
            int lastDish = -1;
            const QList<InventoryRepository::LineToReview> lines = repository()->linesToReview(*sede);
            for (const InventoryRepository::LineToReview &line : lines) {
                const Dish *dish = repository()->dishById(line.dishId);
                if (line.dishId != lastDish) {
                    lastDish = line.dishId;
                    dishes.insert(line.dishId);
                    reviewRows.append({{QStringLiteral("key"), QStringLiteral("d%1").arg(line.dishId)},
                                       {QStringLiteral("heading"), true},
                                       {QStringLiteral("dishId"), line.dishId},
                                       {QStringLiteral("texto"), dish ? dish->nombre() : QString()}});
                }
                const DishIngredient &ingredient = dish->ingredientes().at(std::size_t(line.line));
                QString why = line.item ? QStringLiteral("sin equivalencia %1 → %2")
                                              .arg(UnitConversion::canonical(line.unidad),
                                                   UnitConversion::canonical(line.item->unidad()))
                                        : QStringLiteral("sin producto");
                reviewRows.append({{QStringLiteral("key"), QStringLiteral("d%1l%2").arg(line.dishId).arg(line.line)},
                                   {QStringLiteral("dishId"), line.dishId},
                                   {QStringLiteral("line"), line.line},
                                   {QStringLiteral("texto"), QStringLiteral("%1 %2 %3: %4")
                                                                 .arg(ingredient.nombre(),
                                                                      TextFormat::fmt(ingredient.cantidad()),
                                                                      ingredient.unidad(), why)}});
            }
            const auto counted = [](qsizetype n, const char *one, const char *many) {
                return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
            };
            m_reviewSummary = lines.isEmpty()
                ? QStringLiteral("Todas las recetas descuentan lo que usan")
                : QStringLiteral("%1 de %2 %3 nada")
                      .arg(counted(lines.size(), "línea", "líneas"), counted(dishes.size(), "platillo", "platillos"),
                           QString::fromUtf8(lines.size() == 1 ? "no descuenta" : "no descuentan"));
        }
    }
    m_dishes->sync(dishRows);
    m_review->sync(reviewRows);
    Q_EMIT contentChanged();
}

// The menu side of InventoryRepository: dishes created and saved by an administrator, and the
// menu as other terminals left it.

#include "state/inventory_repository.h"

#include "base/text_format.h"
#include "store/sql_store.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

const QString kDishes = QStringLiteral("dishes");

// Says nothing of the sign; checkDish tests that apart, to give it its own message.
bool withinFields(double value)
{
    return std::isfinite(value) && std::fabs(value) <= TextFormat::kMaxFieldMagnitude;
}

// The edit as it is kept: every name and unit trimmed.
InventoryRepository::DishEdit trimmed(const InventoryRepository::DishEdit &edit)
{
    InventoryRepository::DishEdit out{edit.nombre.trimmed(), edit.precio, edit.ofrecido, {}};
    out.ingredientes.reserve(edit.ingredientes.size());
    for (const DishIngredient &line : edit.ingredientes)
        out.ingredientes.emplace_back(line.nombre().trimmed(), line.cantidad(), line.unidad().trimmed());
    return out;
}

// Expects an edit already trimmed, or a trailing space would count as a change. The version is not
// compared here; saveDish looks at it.
bool sameAs(const Dish &dish, const InventoryRepository::DishEdit &edit)
{
    return dish.nombre() == edit.nombre && dish.precio() == edit.precio && dish.ofrecido() == edit.ofrecido
        && dish.ingredientes() == edit.ingredientes;
}

} // namespace

// `lineas` has an entry for each ingredient, the good ones too, so its size tells nothing: each
// entry has to be blank.
bool InventoryRepository::DishProblems::ok() const
{
    return nombre.isEmpty() && precio.isEmpty()
        && std::all_of(lineas.cbegin(), lineas.cend(), [](const Line &line) { return line == Line{}; });
}

// Gathers the problems of all fields instead of stopping at the first. The entry at a position in
// `lineas` belongs to the ingredient at the same position in the edit. A dish without ingredients
// passes.
InventoryRepository::DishProblems InventoryRepository::checkDish(const DishEdit &edit)
{
    DishProblems problems;
    if (edit.nombre.trimmed().isEmpty())
        problems.nombre = QStringLiteral("Escribe el nombre del platillo");
    // A dish may have no price, and 0 is accepted, whereas a quantity of 0 further down is not.
    if (edit.precio) {
        if (!withinFields(*edit.precio))
            problems.precio = QStringLiteral("Escribe un precio de hasta %1").arg(TextFormat::currency(TextFormat::kMaxFieldMagnitude));
        else if (*edit.precio < 0)
            problems.precio = QStringLiteral("El precio no puede ser negativo");
    }
    for (const DishIngredient &line : edit.ingredientes) {
        DishProblems::Line out;
        if (line.nombre().trimmed().isEmpty())
            out.nombre = QStringLiteral("Escribe el ingrediente");
        if (line.unidad().trimmed().isEmpty())
            out.unidad = QStringLiteral("Escribe la unidad");
        // This test has to come first: NaN is not <= 0, so the test for the sign alone would let
        // it through.
        if (!withinFields(line.cantidad()))
            out.cantidad = QStringLiteral("Escribe una cantidad de hasta %1").arg(TextFormat::grouped(TextFormat::kMaxFieldMagnitude));
        else if (line.cantidad() <= 0)
            out.cantidad = QStringLiteral("La cantidad debe ser mayor que 0");
        problems.lineas.append(out);
    }
    return problems;
}

QList<const Dish *> InventoryRepository::offeredMenu() const
{
    QList<const Dish *> out;
    out.reserve(qsizetype(m_menu.size()));
    for (const auto &dish : m_menu) {
        if (dish->ofrecido())
            out.append(dish.get());
    }
    return out;
}

// Returns the new dish, owned by m_menu, or null with the error set. Role and fields are checked
// before an id is chosen.
const Dish *InventoryRepository::createDish(const DishEdit &edit, UserRole role)
{
    if (role != UserRole::admin) {
        saveFailed({StoreError::Kind::notPermitted, kDishes, {}});
        return nullptr;
    }
    if (!checkDish(edit).ok()) {
        saveFailed({StoreError::Kind::invalidChange, kDishes, {}});
        return nullptr;
    }
    const DishEdit kept = trimmed(edit);
    // One above the highest id held: 1 and 4 give 5, without filling the gap, and an empty menu
    // gives 1.
    int nextId = 1;
    for (const auto &dish : m_menu)
        nextId = std::max(nextId, dish->id() + 1);
    // Kept as a function because the dish may have to be built a second time, if the store assigns
    // another id.
    const auto make = [&](int id) {
        return std::make_unique<Dish>(id, kept.nombre, kept.ingredientes, kept.precio, kept.ofrecido, 0);
    };
    std::unique_ptr<Dish> owned = make(nextId);
    // Stays null unless the memory half of the commit runs, which is why the result of commit
    // itself is not looked at.
    const Dish *created = nullptr;
    commit(
        [&](SqlStore &store) {
            SqlStore::Written written;
            auto failed = store.addDish(*owned, &written);
            // Another terminal may have taken the id meanwhile: the store gave the next free one.
            if (!failed && written.id != owned->id())
                owned = make(written.id);
            return failed;
        },
        [&] {
            // The pointer is taken before the move, which leaves `owned` empty.
            created = owned.get();
            m_menu.push_back(std::move(owned));
        });
    return created;
}

// Replaces a held dish with a new object, so pointers to the old one end with a successful save. A
// dish that is not in the menu is refused like an invalid edit.
bool InventoryRepository::saveDish(int dishId, const DishEdit &edit, UserRole role,
                                   std::optional<qint64> readAtVersion)
{
    if (role != UserRole::admin)
        return saveFailed({StoreError::Kind::notPermitted, kDishes, {}});
    const auto held = std::find_if(m_menu.begin(), m_menu.end(),
                                   [&](const auto &dish) { return dish->id() == dishId; });
    if (held == m_menu.end() || !checkDish(edit).ok())
        return saveFailed({StoreError::Kind::invalidChange, kDishes, {}});
    const DishEdit kept = trimmed(edit);
    // Skips the write only if the caller also read the version held here. With an older one, equal
    // fields prove nothing about what the user saw, so the store gets to decide.
    if (sameAs(**held, kept) && (!readAtVersion || *readAtVersion == (*held)->version()))
        return true;
    const qint64 version = readAtVersion.value_or((*held)->version());
    // Built with the version it will have once saved: an edit read at version 4 is kept as 5,
    // while 4 is sent as the expected one.
    auto saved = std::make_unique<Dish>(dishId, kept.nombre, kept.ingredientes, kept.precio, kept.ofrecido,
                                        version + 1);
    return commit([&](SqlStore &store) { return store.saveDish(*saved, version); },
                  [&] {
                      // Found again: reading another terminal's changes may have replaced it.
                      for (auto &dish : m_menu) {
                          if (dish->id() == dishId)
                              dish = std::move(saved);
                      }
                  });
}

// Takes the menu as read from the store, in its order, and tells whether anything differs. Dishes
// with the same id and version keep their held object, so pointers to them survive; the rest are
// moved out of `fresh`.
bool InventoryRepository::takeMenu(DishList &fresh)
{
    // An empty reading does not wipe a menu that has dishes: it is ignored and reported as no
    // change.
    if (fresh.empty() && !m_menu.empty())
        return false;
    QHash<int, std::unique_ptr<Dish> *> held;
    // The map holds the addresses of the slots in m_menu, so that vector must not be resized until
    // `next` is complete.
    for (auto &dish : m_menu)
        held.insert(dish->id(), &dish);
    // A dish removed from the end shows in the sizes alone, as all the others still match their
    // places.
    bool any = fresh.size() != m_menu.size();
    DishList next;
    next.reserve(fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        std::unique_ptr<Dish> *same = held.value(fresh[i]->id());
        // A slot already moved from is empty, so a second dish with the same id takes the other
        // branch.
        if (same && *same && (*same)->version() == fresh[i]->version()) {
            // Catches a change of order: holding A, B and reading B, A differs at the first place.
            // It must come before the move, which empties the slot being compared.
            any = any || i >= m_menu.size() || m_menu[i].get() != same->get();
            next.push_back(std::move(*same));
        } else {
            any = true;
            next.push_back(std::move(fresh[i]));
        }
    }
    m_menu = std::move(next);
    return any;
}

// A link chosen for the ingredient goes before matching by name. A link without a product gives
// null on purpose and does not fall back on the name; only an ingredient with no link at all is
// matched.
InventoryItem *InventoryRepository::productFor(InventorySede sede, const QString &ingrediente) const
{
    const QHash<QString, std::optional<int>> &links = m_links[std::size_t(sede)];
    const auto chosen = links.constFind(normalize(ingrediente));
    if (chosen != links.cend())
        return *chosen ? itemById(**chosen) : nullptr;
    return findMatchingItem(sede, ingrediente);
}

InventoryRepository::DishCost InventoryRepository::dishCost(InventorySede sede, int dishId) const
{
    const Dish *dish = dishById(dishId);
    if (!dish)
        return {};
    return recipeCost(sede, {dish->nombre(), dish->precio(), dish->ofrecido(), dish->ingredientes()});
}

// Works on any recipe, saved or not. With 0.2 of a product priced at 50 and a second ingredient
// without a price, the cost is 10, with one priced ingredient out of two; at a selling price of 40
// the share is 0.25.
InventoryRepository::DishCost InventoryRepository::recipeCost(InventorySede sede, const DishEdit &recipe) const
{
    DishCost cost;
    // One portion of the recipe, as an order would break it down.
    const Dish dish(0, recipe.nombre, recipe.ingredientes, recipe.precio);
    // The order and its dish live only for this call. Both use id 0, and the lookup below returns
    // this dish for whatever id it is asked.
    const RestaurantOrder portion(0, QString(), sede, {{0, dish.nombre(), 1, QString()}}, QString(), QDateTime());
    const QList<IngredientMatch> matches = m_matcher.breakdown(
        portion, [&dish](int) { return &dish; }, [this] { return activeItems(); },
        [this](const InventoryItem &item) { return m_equivalences.value(item.id()); },
        [this](InventorySede branch, const QString &key) -> std::optional<InventoryItem *> {
            // Two levels of absence: an empty optional means no link was chosen, while a null
            // product inside it means the link leads to none.
            const QHash<QString, std::optional<int>> &links = m_links[std::size_t(branch)];
            const auto found = links.constFind(key);
            if (found == links.cend())
                return std::nullopt;
            return *found ? itemById(**found) : nullptr;
        });
    cost.ingredientes = int(matches.size());
    for (const IngredientMatch &match : matches) {
        // Such an ingredient adds nothing to the cost but was counted in `ingredientes`, so a
        // lower `conPrecio` shows that the cost is partial. The discount is tested first, before
        // the product is dereferenced.
        if (!match.descuento || !match.item->precioUnitario())
            continue;
        cost.costo += *match.descuento * *match.item->precioUnitario();
        ++cost.conPrecio;
    }
    // Without a price above zero there is nothing to divide by, and the share keeps its initial
    // value.
    if (recipe.precio && *recipe.precio > 0)
        cost.share = cost.costo / *recipe.precio;
    return cost;
}

// Lists the recipe lines that cannot be taken from stock in this branch: those with no product,
// reported with a null item, and those whose unit does not convert to that of the product found.
QList<InventoryRepository::LineToReview> InventoryRepository::linesToReview(InventorySede sede) const
{
    QList<LineToReview> out;
    const QHash<QString, std::optional<int>> &links = m_links[std::size_t(sede)];
    for (const auto &dish : m_menu) {
        int line = 0;
        for (const DishIngredient &ingredient : dish->ingredientes()) {
            // Counted before any line is skipped, so the position reported is the real one in the
            // recipe.
            const int at = line++;
            const auto chosen = links.constFind(normalize(ingredient.nombre()));
            // No product on purpose: a preparation of the kitchen, nothing to fix.
            if (chosen != links.cend() && !*chosen)
                continue;
            InventoryItem *item = productFor(sede, ingredient.nombre());
            if (item) {
                const IngredientMatch match{&ingredient, ingredient.cantidad(), item, std::nullopt};
                if (IngredientMatcher::converted(match, [this](const InventoryItem &i) { return equivalences(i.id()); }))
                    continue;
            }
            out.append({dish->id(), at, ingredient.nombre(), ingredient.unidad(), item});
        }
    }
    return out;
}

// Names the products that an order with these lines would leave below zero, without taking
// anything from stock.
QStringList InventoryRepository::belowZero(InventorySede sede, const QList<OrderLine> &lineas) const
{
    const RestaurantOrder probe(0, QString(), sede, lineas, QString(), QDateTime());
    QHash<int, double> taken;
    QStringList out;
    for (const IngredientMatch &match : breakdownNow(probe)) {
        if (!match.descuento)
            continue;
        // Two ingredients may take one product: what they take together counts.
        double &sofar = taken[match.item->id()];
        sofar += *match.descuento;
        // With 5 in stock and two ingredients taking 3 each, the first passes and the second, at
        // 6, adds the name. Ending at exactly zero is allowed, and a name already listed is not
        // repeated.
        if (match.item->stockActual() < sofar && !out.contains(match.item->nombre()))
            out.append(match.item->nombre());
    }
    return out;
}

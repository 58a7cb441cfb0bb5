/*
 * Draws a sample of inventory movements: the items are shuffled, and those taken get random
 * amounts, a time before `base`, a reason and an employee, then the result is sorted newest first.
 * The short overload supplies a freshly seeded generator and the current time. All draws share one
 * generator, so adding, removing or reordering a draw can change every later value.
 */
#include "seed/seed_movements.h"

#include "base/clock.h"
#include "base/random_generator.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kSeed = 7;
// An upper limit: items that draw no amounts are skipped, so fewer movements may result.
constexpr qsizetype kTakenItems = 220;

const std::array<QString, 6> &reasons()
{
    static const std::array<QString, 6> list{
        QStringLiteral("Conteo semanal"),       QStringLiteral("Ajuste por merma"),
        QStringLiteral("Entrega de proveedor"), QStringLiteral("Traslado entre áreas"),
        QString(),                              QString(),
    };
    return list;
}

const std::array<QString, 6> &employees()
{
    static const std::array<QString, 6> list{
        QStringLiteral("velmiro"),     QStringLiteral("prueba2"),      QStringLiteral("Ruso Talquen"),
        QStringLiteral("Mira Fontel"), QStringLiteral("Casto Brenel"), QStringLiteral("Dalia Roquen"),
    };
    return list;
}

} // namespace

std::vector<std::unique_ptr<InventoryMovement>>
buildSeedMovements(const QList<InventoryItem *> &items, RandomGenerator &random, const QDateTime &base)
{
    // Shuffles a copy, so the caller's list keeps its order.
    QList<InventoryItem *> shuffled = items;
    random.shuffle(shuffled);
    const qsizetype taken = std::min(kTakenItems, shuffled.size());

    // Each movement with its time as a plain number, so that sorting does not convert local
    // date-times on every comparison.
    std::vector<std::pair<qint64, std::unique_ptr<InventoryMovement>>> drawn;
    for (qsizetype i = 0; i < taken; ++i) {
        const InventoryItem &item = *shuffled.at(i);
        // The amount is drawn only when the first draw is 0, so items use up different numbers of
        // draws.
        const int entradas = random.nextBelow(2) == 0 ? 1 + int(random.nextBelow(20)) : 0;
        const int salidas = random.nextBelow(2) == 0 ? 1 + int(random.nextBelow(15)) : 0;
        if (entradas == 0 && salidas == 0)
            continue;
        const qint64 days = random.nextBelow(9);
        const qint64 hours = random.nextBelow(24);
        const qint64 minutes = random.nextBelow(60);
        // For example, 2 days, 3 hours and 4 minutes give 183840 seconds, so 183840000 ms.
        const qint64 back = (minutes * 60 + hours * 3600 + days * 86400) * 1000;
        // An exact duration back: a daylight-saving change does not shift it.
        const QDateTime fecha = base.addMSecs(-back);
        // The bound 6 must match the length of both lists.
        const QString &motivo = reasons()[random.nextBelow(6)];
        const QString &empleado = employees()[random.nextBelow(6)];
        drawn.emplace_back(-back, std::make_unique<InventoryMovement>(item, entradas, salidas, motivo,
                                                                      empleado, fecha));
    }

    // Keys are negative offsets, so the greatest is the newest; equal times keep their draw order.
    std::stable_sort(drawn.begin(), drawn.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<std::unique_ptr<InventoryMovement>> out;
    out.reserve(drawn.size());
    for (auto &entry : drawn)
        out.push_back(std::move(entry.second));
    return out;
}

std::vector<std::unique_ptr<InventoryMovement>> buildSeedMovements(const QList<InventoryItem *> &items)
{
    RandomGenerator random(kSeed);
    return buildSeedMovements(items, random, Clock::now());
}

/*
 * Writes one history into a SQLite file and into a PostgreSQL base, then checks that SqlStore's
 * paged reads, row count and employee list agree with what InventoryRepository answers from
 * memory. initTestCase fills both stores and has to run first, since the tests share the store
 * locations and the employee lists it leaves behind. For each query the expected rows come from
 * the repository's lists passed through a plain filter, while the found rows are gathered page by
 * page with a cursor. Both sides are turned into strings before they are compared, so a difference
 * in order, in one field or in one bit of a figure shows.
 */
#include "test_main.h"

#include "base/clock.h"
#include "pg_test_server.h"
#include "repository_snapshot.h"
#include "state/inventory_repository.h"
#include "state/movement_filter.h"
#include "store/sql_store.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <memory>

using namespace Qt::StringLiterals;

// Makes HistoryQuery a meta type, which addColumn and QFETCH need to carry it as a column of the
// data table.
Q_DECLARE_METATYPE(HistoryQuery)

namespace {

// One movement as text, so that whole lists can be compared and a mismatch can be read in the test
// output.
QString recordOf(const InventoryMovement &m)
{
    // The three texts go in with one call that fills %2 to %4 together. Figures are written as the
    // hex of their bits, not as decimals: 0.5 gives 3fe0000000000000, and two doubles that differ
    // in the last bit give different records. Times are compared to the millisecond.
    return u"%1|%2|%3|%4|%5|%6|%7|%8|%9"_s.arg(m.itemId())
        .arg(m.nombre(), m.motivo(), m.empleado())
        .arg(m.fecha().toMSecsSinceEpoch())
        .arg(std::bit_cast<quint64>(m.entradas()), 0, 16)
        .arg(std::bit_cast<quint64>(m.salidas()), 0, 16)
        .arg(int(m.kind()))
        .arg(int(m.area()));
}

// A local time in March 2026; at(28, 0, 0, 0, 1) is one millisecond after midnight of the 28th.
QDateTime at(int day, int hour, int minute, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second, ms));
}

// What the in-memory history answers for the query: the repository's lists, filtered as the
// movements screen filters them.
QStringList inMemory(InventoryRepository &repo, const HistoryQuery &query)
{
    // The text to search for is taken from the filter once and handed to matches() for each
    // movement.
    MovementFilter filter;
    filter.area = query.area;
    filter.employee = query.employee;
    filter.search = query.search;
    const QString text = filter.query();
    // A product's list is fetched without naming a branch, so the loop below checks the branch on
    // both paths. The order of the list is kept and becomes the order the store has to give.
    const QList<const InventoryMovement *> history
        = query.itemId ? repo.movementsForItem(*query.itemId) : repo.movementsForSede(query.sede);
    QStringList out;
    for (const InventoryMovement *m : history) {
        if (m->sede() != query.sede || !filter.matches(*m, text))
            continue;
        // An empty list of kinds means no restriction, not that nothing passes.
        if (!query.kinds.empty()
            && std::find(query.kinds.begin(), query.kinds.end(), m->kind()) == query.kinds.end())
            continue;
        // The range includes its start and excludes its end. With from at midnight of the 28th and
        // until at midnight of the 29th, a count at 28 00:00 passes and one at 29 00:00 does not.
        if ((query.from && m->fecha() < *query.from) || (query.until && m->fecha() >= *query.until))
            continue;
        out.append(recordOf(*m));
    }
    return out;
}

// A query narrowed by branch alone; the data rows then set the further fields they are about.
HistoryQuery of(InventorySede sede)
{
    HistoryQuery query;
    query.sede = sede;
    return query;
}

} // namespace

// The history asked of the store by what a screen shows gives the rows the in-memory rule
// gives, in the same order, page after page, on a file and on a server.
class TestStoreHistory : public QObject
{
    Q_OBJECT

    std::unique_ptr<PgTestServer> m_server;
    // Belongs to the test object, so the file written in initTestCase is still there for each test
    // that reopens it.
    QTemporaryDir m_dir;
    // The two stores (a file, a base on the server) and each branch's employees as the
    // repository listed them.
    QStringList m_locations;
    // Keyed by the location followed by the branch's number, the same key employeesAsInMemory()
    // builds when it looks a list up.
    QHash<QString, QStringList> m_employees;

    // Products whose names differ by case, accents and spaces, counted by several people at
    // the edges of a day.
    static void writeHistory(InventoryRepository &repo)
    {
        FogarelTest::mutateEverything(repo);
        const QStringList names{u"Café Molido"_s, u"CAFÉ molido"_s, u"cafe molido"_s, u"  Té Verde "_s,
                                u"Ñandú Ácido"_s, u"İstanbul Ğ"_s};
        QList<InventoryItem *> made;
        for (const QString &name : names) {
            // Each product gets its own minute, 9:00 to 9:05, because the size of the list grows
            // by one per turn.
            Clock::setNowForTesting(at(20, 9, made.size()));
            made.append(repo.addItem(InventorySede::quintalva, InventoryArea::barra, u"Bebidas"_s, name,
                                     u"KG"_s, 1, 10, 5, std::nullopt, u"velmiro"_s));
            QVERIFY(made.last());
        }
        // The last millisecond of the 27th, midnight, one millisecond later, midday, and the
        // midnight that ends the 28th: the moments where a wrong < or <= in a date filter would
        // show.
        const QList<QDateTime> times{at(27, 23, 59, 59, 999), at(28, 0, 0), at(28, 0, 0, 0, 1),
                                     at(28, 12, 30), at(29, 0, 0)};
        const QStringList people{u"velmiro"_s, u"prueba2"_s, u"Ana María"_s};
        int n = 0;
        // Five moments by six products give 30 counts. The six counts of one moment share the same
        // time, so the date alone can't decide their order, and pages of seven cut through such
        // groups. As six is a multiple of three, each product keeps one person: velmiro counts the
        // first and fourth, prueba2 the second and fifth, Ana María the third and sixth.
        for (const QDateTime &when : times) {
            for (InventoryItem *item : made) {
                Clock::setNowForTesting(when);
                // Both figures grow from the product's present ones, so each count records figures
                // that differ from the count before it.
                QVERIFY(repo.registerMovement(item, item->entradas() + 1, item->salidas() + 0.5,
                                              u"conteo %1"_s.arg(n), people[n % people.size()]));
                ++n;
            }
        }
        // Gives the real clock back, as the override would otherwise last beyond this function.
        Clock::setNowForTesting(std::nullopt);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<PgTestServer>();
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
        m_locations = {m_dir.filePath(u"history.db"_s), m_server->newBase(u"history"_s)};
        QVERIFY(!m_locations[1].isEmpty());
        // Both stores hold the same history, and the in-memory answers are taken before the
        // repositories close.
        for (const QString &location : m_locations) {
            InventoryRepository repo(location);
            QVERIFY2(repo.openProblem().isEmpty(), qPrintable(repo.openProblem()));
            writeHistory(repo);
            for (InventorySede sede : kAllSedes)
                m_employees.insert(location + QString::number(int(sede)), repo.employeesForSede(sede));
        }
    }

    void pagesAsInMemory_data()
    {
        QTest::addColumn<HistoryQuery>("query");
        // Whether nothing matches (so that a row that finds nothing on both sides is meant to).
        QTest::addColumn<bool>("none");
        // Takes the query by value, so the rows below can go on changing q after adding it. Where
        // q is not started anew with of(), a row keeps the fields set by the row before.
        const auto add = [](const char *tag, HistoryQuery q, bool none = false) { QTest::newRow(tag) << q << none; };
        add("the branch", of(InventorySede::quintalva));
        add("the other branch", of(InventorySede::mallTorrenzaPlaza));
        HistoryQuery q = of(InventorySede::quintalva);
        q.area = InventoryArea::barra;
        add("one area", q);
        q = of(InventorySede::quintalva);
        q.employee = u"prueba2"_s;
        add("one employee", q);
        q.employee = u"Ana María"_s;
        add("an employee with an accent", q);
        // The employee has to match exactly: the name in lower case finds nothing, though Ana
        // María has counts.
        q.employee = u"ana maría"_s;
        add("an employee in other case", q, true);
        q = of(InventorySede::quintalva);
        q.kinds = {MovementKind::pedidoEntregado};
        add("orders", q);
        q.kinds = {MovementKind::conteo, MovementKind::altaProducto};
        add("counts and new products", q);
        q = of(InventorySede::quintalva);
        q.from = at(28, 0, 0);
        q.until = at(29, 0, 0);
        add("one day, its edges", q);
        // There are counts at this very millisecond, yet the range is empty because its end is
        // excluded.
        q.from = at(28, 0, 0, 0, 1);
        q.until = at(28, 0, 0, 0, 1);
        add("an empty range", q, true);
        q = of(InventorySede::quintalva);
        q.search = u"café"_s;
        add("search with an accent", q);
        q.search = u"  CAFÉ  "_s;
        add("search in capitals with spaces", q);
        q.search = u"cafe"_s;
        add("search without the accent", q);
        q.search = u"ñ"_s;
        add("search of a letter with a tilde", q);
        // Spans the two words of Té Verde, so the search has to see the name as one text and not
        // word by word.
        q.search = u"é v"_s;
        add("search across a space", q);
        // The full lower-casing of İ is two code points, an i and a combining dot above, and the
        // search text is written that way.
        q.search = u"i̇stanbul"_s;
        add("search of a full lower-casing", q);
        q.search = u"zzz"_s;
        add("search that matches nothing", q, true);
        q = of(InventorySede::quintalva);
        q.itemId = 11;
        add("one product", q);
        q.search = u"cordero"_s;
        add("one product and a search", q);
        q = of(InventorySede::quintalva);
        // Of the counts written above, velmiro has those of Café Molido and Té Verde, and MOLIDO
        // leaves the first. From midnight of the 28th on that is four counts, the one at 29 00:00
        // included, since no end is set.
        q.area = InventoryArea::barra;
        q.employee = u"velmiro"_s;
        q.search = u"MOLIDO"_s;
        q.kinds = {MovementKind::conteo};
        q.from = at(28, 0, 0);
        add("everything together", q);
    }

    void pagesAsInMemory()
    {
        QFETCH(HistoryQuery, query);
        QFETCH(bool, none);
        for (const QString &location : m_locations) {
            QStringList expected;
            {
                // The block closes the repository before SqlStore opens the same location.
                InventoryRepository repo(location);
                QVERIFY2(repo.openProblem().isEmpty(), qPrintable(repo.openProblem()));
                expected = inMemory(repo, query);
            }
            // Keeps a row from passing merely because both sides found nothing: emptiness has to
            // be announced in the table.
            QCOMPARE(expected.isEmpty(), none);
            // No seed function is given, as both locations were filled in initTestCase.
            SqlStore::Opened opened = SqlStore::open(location, {});
            QVERIFY2(opened.store, qPrintable(opened.problem.message()));
            QStringList found;
            std::optional<qint64> before;
            // The cap ends the loop with a failed comparison if the cursor should stop advancing,
            // instead of letting it run forever.
            for (int pages = 0; pages < 1000; ++pages) {
                HistoryPage page;
                // Without a value in before, the reading starts at the first page. A result that
                // tests as true is an error, hence the negation.
                QVERIFY(!opened.store->readHistory(query, before, 7, &page));
                QCOMPARE(page.movements.size(), page.seqs.size());
                for (const auto &m : page.movements)
                    found.append(recordOf(*m));
                // A page that isn't full is the last. With 14 rows the pages hold 7, 7 and 0, and
                // leaving here keeps back() below from being called on an empty list.
                if (page.movements.size() < 7)
                    break;
                // The last row's seq is the cursor for the next page. A row repeated or skipped at
                // the seam would make found differ from expected.
                before = page.seqs.back();
            }
            QCOMPARE(found, expected);
            // Starts at a value no count can have, so a call that left it untouched would not pass
            // for zero rows.
            qint64 count = -1;
            QVERIFY(!opened.store->countHistory(query, &count));
            QCOMPARE(count, qint64(expected.size()));
        }
    }

    // Compares against the lists taken in initTestCase, order included, for each branch on both
    // stores.
    void employeesAsInMemory()
    {
        for (const QString &location : m_locations) {
            SqlStore::Opened opened = SqlStore::open(location, {});
            QVERIFY2(opened.store, qPrintable(opened.problem.message()));
            for (InventorySede sede : kAllSedes) {
                QStringList employees;
                QVERIFY(!opened.store->historyEmployees(sede, &employees));
                QCOMPARE(employees, m_employees.value(location + QString::number(int(sede))));
            }
        }
    }
};

FOGAREL_TEST_MAIN(TestStoreHistory)
#include "tst_store_history.moc"

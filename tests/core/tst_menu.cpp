#include "test_main.h"
#include "state/inventory_repository.h"
#include "seed/seed_menu.h"

#include <QMap>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Recipe names that name a stock product, and those that name none (the kitchen's own
// preparations and near misses of product names).
const QStringList kLinkedNames{
    u"ADOBO QUESABIRRIA"_s, u"Aceite Vegetal"_s,     u"Acelga de colores"_s,
    u"Aguacate hass"_s,     u"Arandanos"_s,          u"Azucar"_s,
    u"BARBACOA DE POLLO"_s, u"BIRRIA DE RES"_s,      u"Brocoli"_s,
    u"COCHINITA PIBIL"_s,   u"COL BLANCA"_s,         u"Cebolla Blanca"_s,
    u"Cebolla Morada"_s,    u"Chamorro de Cerdo"_s,  u"Chile Dulce"_s,
    u"Chile Jalapeño"_s,    u"Cilantro"_s,           u"Col Morada"_s,
    u"Coliflor"_s,          u"Crema Agria"_s,        u"Crema de Leche"_s,
    u"Durazno"_s,           u"Fresa"_s,              u"Gamba Entera"_s,
    u"Helado de vainilla"_s, u"Hojas de Sorrel"_s,   u"Lechera"_s,
    u"Lechuga Crespa"_s,    u"Lengua de Res"_s,      u"Limon"_s,
    u"Mantequilla"_s,       u"Maracuya"_s,           u"Oregano Escama"_s,
    u"PURE DE PLATANO"_s,   u"Papa"_s,               u"Pechuga de Pollo"_s,
    u"Pera"_s,              u"Piña"_s,               u"Pulpo"_s,
    u"Quesito"_s,           u"Queso Cheddar"_s,      u"Rabano"_s,
    u"Sal Fina"_s,          u"Tomate"_s,             u"Tomate Cherry"_s,
    u"Tortillas de Harina"_s,
};

const QStringList kUnlinkedNames{
    u"ADOBO BIRRIA"_s,          u"ADOBO DE PASTOR"_s,       u"ADOBO ZARANDEADO"_s,
    u"ARROZ VERDE CREMOSO"_s,   u"BARBACOA CORDERO"_s,      u"BASE - SOPA DE TORTILLA"_s,
    u"BASE SOPA DE PIEDRA"_s,   u"Bolsa de Nachos"_s,       u"CALDO DE BIRRIA"_s,
    u"CHICHARRON BARBACOA"_s,   u"COCHINITA PAPALOAPAN"_s,  u"COMPOTA FRUTOS ROJOS"_s,
    u"CREMA DE LIMON"_s,        u"CREMOSO DE AGUACATE"_s,   u"Camaron Tigre Crudo"_s,
    u"Champiñon"_s,             u"Chuleton"_s,              u"Costillas de Cordero"_s,
    u"ENCURTIDO CHILE DULCE"_s, u"ENCURTIDO COL MORADA"_s,  u"ESQUITES"_s,
    u"ESQUITES DE MAIZ"_s,      u"Flores Comestibles"_s,    u"GUACAMOLE"_s,
    u"GUACAMOLE LIQUIDO"_s,     u"Hershys"_s,               u"Huevo"_s,
    u"Jamon"_s,                 u"MANCHAMANTELES"_s,        u"MASA CHURROS"_s,
    u"MASA GAZNATE"_s,          u"MAYONESA SALSA MACHA"_s,  u"Mezclum"_s,
    u"Moztasa"_s,               u"PAN TAJADO"_s,            u"PASTA DE FRIJOL"_s,
    u"PICO DE GALLO"_s,         u"PURE DE PAPA"_s,          u"Pimienta Negra"_s,
    u"Queso Mozarella"_s,       u"Robalo"_s,                u"Robalo Paletero"_s,
    u"SALSA ASADA"_s,           u"SALSA CAROLINA"_s,        u"SALSA CHILE MORITA"_s,
    u"SALSA MACHA"_s,           u"SALSA VERDE CRUDA"_s,     u"Salsa de tomate"_s,
    u"TEMPURA"_s,               u"Tortilla de maiz"_s,      u"Vainilla"_s,
};

// "nombre;cantidad;unidad" per recipe line, for readable list comparisons.
QStringList recipeOf(const Dish &dish)
{
    QStringList out;
    for (const DishIngredient &line : dish.ingredientes())
        out.append(u"%1;%2;%3"_s.arg(line.nombre()).arg(line.cantidad()).arg(line.unidad()));
    return out;
}

} // namespace

// The seed menu: dishes, recipe lines, units, ingredient names and their links to stock.
class TestMenu : public QObject
{
    Q_OBJECT

    DishList m_menu = buildSeedMenu();
    InventoryRepository m_repo;

    [[nodiscard]] const Dish &dish(int id) const { return *m_menu.at(size_t(id - 1)); }

private Q_SLOTS:
    void dishes_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("linked");

        const struct
        {
            const char16_t *nombre;
            int lines;
            int linked;
        } rows[] = {
            {u"EXPERIENCIA DOS PERSONAS", 20, 10},  {u"EXPERIENCIA CUATRO PERSONAS", 22, 11},
            {u"EXPERIENCIA SEIS PERSONAS", 22, 11}, {u"SOPA DE PIEDRA", 9, 6},
            {u"SANWICH MONTECRISTO", 8, 3},         {u"TACOS DE COCHINITA", 7, 4},
            {u"COSTILLAS DE CORDERO", 4, 0},        {u"TACOS GOBERNADOR", 9, 4},
            {u"TACOS RIBETEADOS DE PULPO", 8, 2},   {u"CEVICHE DE PESCADO", 8, 5},
            {u"PECHUGA A LA PARRILLA", 7, 4},       {u"SOPA DE TORTILLA", 7, 4},
            {u"TACOS DORADOS", 8, 4},               {u"TOSTADA LENGUA", 9, 3},
            {u"CEVICHE DE CHICHARRON", 7, 6},       {u"TACOS BAJA CALIFORNIA", 8, 3},
            {u"NACHOS DE COCHINITA", 9, 6},         {u"PESCADO ZARANDEADO", 9, 5},
            {u"CHAMORRO EN SALSA CHILE", 10, 7},    {u"CHICHARRON CON GUACAMOLE", 6, 4},
            {u"CONSOME DE BARBACOA", 9, 5},         {u"CAMARONES AL PASTOR", 8, 5},
            {u"CHULETON MANCHAMANTELES", 7, 3},     {u"QUESABIRRIA", 9, 5},
            {u"QUESADILLA POLLO CHAMPIÑONES", 11, 8}, {u"CHURROS", 5, 4},
            {u"GAZNATE", 5, 1},                     {u"PALETA", 5, 4},
            {u"TACOS PAPALOAPAN", 8, 2},
        };
        int id = 0;
        for (const auto &row : rows) {
            ++id;
            const QString nombre = QString::fromUtf16(row.nombre);
            QTest::newRow(qPrintable(nombre)) << id << nombre << row.lines << row.linked;
        }
    }

    void dishes()
    {
        QFETCH(int, id);
        QFETCH(QString, nombre);
        QFETCH(int, lines);
        QFETCH(int, linked);

        QCOMPARE(m_menu.size(), size_t(29));
        const Dish &d = dish(id);
        QCOMPARE(d.id(), id);
        QCOMPARE(d.nombre(), nombre);
        QCOMPARE(int(d.ingredientes().size()), lines);
        for (const InventorySede sede : kAllSedes) {
            int count = 0;
            for (const DishIngredient &line : d.ingredientes())
                count += m_repo.findMatchingItem(sede, line.nombre()) ? 1 : 0;
            QCOMPARE(count, linked);
        }
    }

    void linesAndUnits()
    {
        QMap<QString, int> units;
        int lines = 0;
        for (const auto &d : m_menu) {
            for (const DishIngredient &line : d->ingredientes()) {
                ++lines;
                units[line.unidad()] += 1;
                QVERIFY2(line.cantidad() > 0 && line.cantidad() == qRound64(line.cantidad()),
                         qPrintable(d->nombre() + u": "_s + line.nombre()));
            }
        }
        QCOMPARE(lines, 264);
        const QMap<QString, int> expected{
            {u"GR"_s, 233}, {u"PZA"_s, 22}, {u"ML"_s, 6}, {u"LT"_s, 2}, {u"PIEZA"_s, 1}};
        QCOMPARE(units, expected);
    }

    void ingredientNames()
    {
        QSet<QString> used;
        for (const auto &d : m_menu) {
            for (const DishIngredient &line : d->ingredientes())
                used.insert(line.nombre());
        }
        QCOMPARE(used.size(), 97);
        QCOMPARE(used, QSet<QString>(kLinkedNames.cbegin(), kLinkedNames.cend())
                           + QSet<QString>(kUnlinkedNames.cbegin(), kUnlinkedNames.cend()));

        for (const QString &name : kLinkedNames) {
            const InventoryItem *first = m_repo.findMatchingItem(InventorySede::quintalva, name);
            const InventoryItem *second =
                m_repo.findMatchingItem(InventorySede::mallTorrenzaPlaza, name);
            QVERIFY2(first && second, qPrintable(name));
            QCOMPARE(second->id(), first->id() + 337);
            // Everything links to the kitchen except the fruit the bar keeps.
            const bool bar = name == u"Maracuya"_s;
            QCOMPARE(first->area(), bar ? InventoryArea::barra : InventoryArea::cocina);
        }
        QCOMPARE(m_repo.findMatchingItem(InventorySede::quintalva, u"Maracuya"_s)->id(), 278);
        for (const QString &name : kUnlinkedNames) {
            QVERIFY2(!m_repo.findMatchingItem(InventorySede::quintalva, name), qPrintable(name));
            QVERIFY2(!m_repo.findMatchingItem(InventorySede::mallTorrenzaPlaza, name),
                     qPrintable(name));
        }
    }

    void recipes_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("recipe");

        QTest::newRow("EXPERIENCIA DOS PERSONAS")
            << 1
            << QStringList{u"BARBACOA DE POLLO;20000;GR"_s, u"COCHINITA PIBIL;500;GR"_s,
                           u"BARBACOA CORDERO;1000;GR"_s,   u"BIRRIA DE RES;1000;GR"_s,
                           u"Tortillas de Harina;10;PZA"_s, u"Queso Mozarella;5;GR"_s,
                           u"Tortilla de maiz;1830;PZA"_s,  u"ENCURTIDO COL MORADA;9290;GR"_s,
                           u"COL BLANCA;400;GR"_s,          u"Cilantro;500;GR"_s,
                           u"Hojas de Sorrel;1;GR"_s,       u"Limon;1;GR"_s,
                           u"Cebolla Blanca;1;GR"_s,        u"GUACAMOLE;1;GR"_s,
                           u"SALSA ASADA;300;GR"_s,         u"SALSA CAROLINA;150;GR"_s,
                           u"SALSA VERDE CRUDA;30;GR"_s,    u"ESQUITES;1000;GR"_s,
                           u"PASTA DE FRIJOL;45;GR"_s,      u"Crema Agria;1;GR"_s};
        QTest::newRow("SOPA DE PIEDRA")
            << 4
            << QStringList{u"BASE SOPA DE PIEDRA;400;LT"_s, u"Tomate;20;GR"_s,
                           u"Cebolla Blanca;20;GR"_s,       u"Robalo Paletero;120;GR"_s,
                           u"Gamba Entera;30;GR"_s,         u"Camaron Tigre Crudo;20;GR"_s,
                           u"Oregano Escama;5;GR"_s,        u"Chile Jalapeño;10;GR"_s,
                           u"Cilantro;3;GR"_s};
        QTest::newRow("TACOS DE COCHINITA")
            << 6
            << QStringList{u"COCHINITA PIBIL;120;GR"_s, u"Tortilla de maiz;4;PZA"_s,
                           u"Queso Mozarella;120;GR"_s, u"Aguacate hass;10;GR"_s,
                           u"Cilantro;2;GR"_s,          u"Rabano;5;GR"_s,
                           u"ENCURTIDO CHILE DULCE;50;GR"_s};
        QTest::newRow("COSTILLAS DE CORDERO")
            << 7
            << QStringList{u"Costillas de Cordero;250;GR"_s, u"PURE DE PAPA;100;GR"_s,
                           u"Mezclum;15;GR"_s, u"Tortilla de maiz;4;PZA"_s};
        QTest::newRow("CHURROS") << 26
                                 << QStringList{u"MASA CHURROS;200;GR"_s, u"Fresa;20;GR"_s,
                                                u"Helado de vainilla;150;GR"_s, u"Azucar;5;GR"_s,
                                                u"Arandanos;10;GR"_s};
        QTest::newRow("PALETA") << 28
                                << QStringList{u"Maracuya;1000;GR"_s, u"Lechera;300;GR"_s,
                                               u"Crema de Leche;1000;GR"_s, u"Azucar;100;GR"_s,
                                               u"Vainilla;15;ML"_s};
    }

    void recipes()
    {
        QFETCH(int, id);
        QFETCH(QStringList, recipe);
        QCOMPARE(recipeOf(dish(id)), recipe);
    }

    void platters()
    {
        const auto namesOf = [](const Dish &d) {
            QStringList out;
            for (const DishIngredient &line : d.ingredientes())
                out.append(line.nombre());
            return out;
        };
        const QStringList opening = namesOf(dish(1)).mid(0, 14);
        QCOMPARE(opening.last(), u"GUACAMOLE"_s);
        const QStringList closing{u"SALSA CAROLINA"_s, u"SALSA ASADA"_s,      u"SALSA MACHA"_s,
                                  u"SALSA VERDE CRUDA"_s, u"ESQUITES"_s,     u"PASTA DE FRIJOL"_s,
                                  u"Crema Agria"_s,    u"Quesito"_s};
        for (const int id : {2, 3}) {
            QCOMPARE(namesOf(dish(id)), opening + closing);
        }
        QCOMPARE(recipeOf(dish(2)).first(), u"BARBACOA DE POLLO;100;GR"_s);
        QCOMPARE(recipeOf(dish(3)).first(), u"BARBACOA DE POLLO;150;GR"_s);
        QCOMPARE(recipeOf(dish(2)).at(6), u"Tortilla de maiz;18;PZA"_s);
        QCOMPARE(recipeOf(dish(3)).at(6), u"Tortilla de maiz;27;PZA"_s);
    }

    void repositoryServesTheSeedMenu()
    {
        const QList<const Dish *> menu = m_repo.menu();
        QCOMPARE(menu.size(), qsizetype(m_menu.size()));
        for (qsizetype i = 0; i < menu.size(); ++i) {
            QCOMPARE(menu[i]->id(), int(i + 1));
            QCOMPARE(menu[i]->nombre(), m_menu[size_t(i)]->nombre());
            QCOMPARE(recipeOf(*menu[i]), recipeOf(*m_menu[size_t(i)]));
            QCOMPARE(m_repo.dishById(int(i + 1)), menu[i]);
        }
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestMenu)
#include "tst_menu.moc"

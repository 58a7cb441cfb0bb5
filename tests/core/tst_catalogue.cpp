// The seed catalogue of both branches: layout, names, hand-counted rows, prices, units, levels,
// running figures and the opening stock status of every branch and area.

#include "test_main.h"
#include "seed/seed_inventory.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

using enum InventoryArea;
using enum InventorySede;

// Ids 1 to 337 belong to the first branch and 338 to 674 to the second, so a product's twin sits
// at id + kPerBranch: Cordero is 2 in one branch and 339 in the other. The figure splits into 159
// kitchen, 149 bar and 29 service rows. Adding a product changes this number, the area limits in
// layoutAndNumbering, the name list and the hand-counted totals further down.
constexpr int kPerBranch = 337;
constexpr int kItems = 2 * kPerBranch;
// Stands for "no value" in the price and total columns of the data tables, because those columns
// hold a plain double while the item returns an optional. It can't collide with a real price,
// since prices() requires at least 2300.
constexpr double kNoPrice = -1;

// One category as a run of consecutive rows. The text is UTF-8 and has to be read with
// QString::fromUtf8 before it is compared, because many names carry accents.
struct CategoryNames {
    InventoryArea area;
    const char *categoria;
    std::vector<const char *> nombres;
};

// Every product of a branch, area by area and category by category, in catalogue order.
const std::vector<CategoryNames> &catalogueNames()
{
    // Built on the first call and then reused, so callers can keep the reference. Order is part of
    // the data: namesAndCategories() walks the list with a running position, and one name inserted
    // or moved shifts the expected place of each later one. Spelling is compared exactly, accents
    // and capitals included, so "Camarón Crudo" and "Camaron gobernador 80 GR" must stay as they
    // are. Names are not unique: "Queso Cheddar" is in two kitchen categories and "Limón" is in
    // both kitchen and bar.
    static const std::vector<CategoryNames> names {
        { cocina, "General", { "PRODUCTO" } },
        { cocina, "CARNES",
            { "Cordero", "Res Brazuelo", "Pierna de Cerdo", "Tocino Barriguero", "Pollo Entero",
                "Pechuga de Pollo", "Chamorro de Cerdo", "Lengua de Res", "Grasa de Cerdo",
                "Costilla de Cordero", "Chuleton de Cerdo" } },
        { cocina, "PESCADOS Y MARISCOS",
            { "Cabezas de pescado", "Camarón Crudo", "Camaron gobernador 80 GR",
                "Cascara de camaron", "Ceviche de Pescado 100 GR", "Filete de Robalo",
                "Gamba Entera", "Pescado Zarandeado 200 GR", "Pulpo", "Taco Pulpo 120 GR",
                "Taco Baja 100 GR", "Salmon" } },
        { cocina, "LÁCTEOS",
            { "Quesito", "Queso Crema", "Queso Mozzarella", "Queso Cheddar", "Mantequilla", "Leche",
                "Crema de Leche", "Helado de vainilla", "Lechera", "Crema Agria" } },
        { cocina, "FRUTAS Y VERDURAS",
            { "Aguacate Hass", "Ajo", "Arandanos", "Brocoli", "Camote", "Cebolla Blanca",
                "Cebolla Morada", "Champiñones", "Chile Dulce", "Chile Jalapeño", "Cilantro",
                "Col Blanca", "Col Morada", "Coliflor", "Durazno", "Espinaca", "Fresa",
                "Hierba Buena", "Hoja de Aguacate", "Hoja de Plátano", "Limón",
                "Choclo Blanco Desgranado", "Mango", "Manzana Roja", "Maracuya Pulpa", "Miltomate",
                "Naranja", "Papa", "Pepino", "Pera", "Perejil", "Pimiento Morron", "Piña",
                "Plátano Macho", "Rábano", "Lechuga Crespa", "Sandia", "Tomate Cherry", "Tomate",
                "Zanahoria", "Zanahoria Baby", "Mezclum baby", "Hojas de Sorrel", "Mix de Flores",
                "Acelga de Colores" } },
        { cocina, "CHILES SECOS",
            { "Chile Juaguillo", "Chile Árbol", "Chile Ancho", "Chile Chipotle", "Chile Carolina",
                "Chile Morita" } },
        { cocina, "ABARROTES",
            { "Aceite Fry Oleico", "Aceite Vegetal", "Achiote Grano", "Achiote Pasta",
                "Ajonjoli Blanco", "Ajonjoli Negro", "Almendra", "Alumino", "Arroz", "Azucar",
                "Bolsas para Empacar 10 x14", "Cacahuate", "Canela Polvo", "Canela Raja",
                "Chile en Polvo", "Cocoa", "Clavo de Olor", "Comino", "Esencia de Vainilla",
                "Frijol Negro", "Hersheys", "Harina de Trigo", "Huevos", "Mayonesa",
                "Miel de Agave", "Mostaza", "Nuez", "Oregano Escama", "Wypall blanco",
                "Wypall Cafe", "Pasas", "Pimienta Chica", "Pimienra Gorda", "Polvo para Hornear",
                "Queso Cheddar", "Sal Fina", "Vinagre Blanco", "Vinipel" } },
        { cocina, "INSUMOS ESPECIALES",
            { "Madera p/Horno", "Petate", "ULC", "Hipoclorito", "Tierra Negra", "Guantes", "Hielo",
                "Tortillas de Maiz", "Nachos", "Tortillas de Harina", "Barbacoa de Cordero",
                "Barbacoa de Pollo", "Birria de Res", "Cochinita Pibil", "Papaloapan",
                "Adobo Pastor", "Adobo Quesabirria", "Adobo Zrandeado", "Adobo de Barbacoa",
                "Adobo de Birria", "Adobo de Cochinita", "Base Verde de Miltomate",
                "Cevciche Chicharron", "Chamorro de Cerdo Cocido", "Chicharron Cocido",
                "Consome de Birria", "Fondo de Pollo", "Frijol Cocido", "Lengua de Res Cocida",
                "Maiz Cocido", "Pure Istmeño", "Pure de Platano", "Sopa de Piedra",
                "Sopa de Tortilla", "Pure de Camote", "Combo Alitas" } },
        { barra, "General", { "PRODUCTO" } },
        { barra, "BEBIDAS",
            { "Agua", "Agua con gas", "Soda bretaña", "Hatsu amarillo", "Hatsu negro",
                "Hatsu blanco", "Seven Up", "Manzana Postobon", "Colombiana", "Canada dry",
                "Coca cola", "Coca cola zero", "Soda schweppes", "Juniper durazno", "Juniper rosas",
                "Juniper ginger beer", "Juniper toronja", "Soda hatsu rose" } },
        { barra, "VINOS",
            { "lambrusco rose", "lambrusco blanco", "lambrusco tinto", "Piccini reserva",
                "Torrebrava crianza", "Torrebrava verdejo", "La vastera cabernet franc",
                "Pradolino", "Veuve clicqueot rose", "Olas del sur merlot", "Olas del sur cabernet",
                "Olas del sur carmenere", "Olas del sur chadonnay", "Olas del sur rose",
                "Rosaleda merlot", "Rosaleda cabernet", "Rosaleda rose", "Rosaleda blanco",
                "Muchomas tinto", "Viña peña tempranillo", "Viña peña rose", "Viña peña blanco" } },
        { barra, "CERVEZAS",
            { "Corona", "Lumbrera", "Club dorada", "Tres cordillera negra",
                "Tres cordillera mulata", "Tres cordillera rosada", "Sol", "Modelo negra", "Modelo",
                "Heineken" } },
        { barra, "LICORES",
            { "Buchanans deluxe 12 años", "Buchanans master", "Buchanans two souls",
                "Buchanans 18 años", "Old parr 12 años", "Chivas 12 años", "Chivas mizonara",
                "Chivas 13 años", "Chivas 18 años", "Caldas 8 años", "Media 8 años caldas",
                "Botella medellin 8 años", "Media medellin 8 años", "Ron hechicera",
                "Marcabel especial", "Marcabel blanco", "Marcabel tradicional", "1800 reposado",
                "1800 cristalino", "1800 silver", "Sierrazul blanco", "Sierrazul reposado",
                "Sierrazul añejo", "Maestro dobel", "Sierrazul 70", "Patron blanco",
                "Patron reposado", "Patron añejo", "Jimador cristalino", "Jimador reposado",
                "Jimador silver", "Mezcal union", "Mezcal monte lobos", "Mezcal 7 misterios",
                "Mezcal ojo de tigre", "Mezcal 400 conejos", "Triple sec azul", "Aperol",
                "Ancho reyes", "Baileys", "Tanqueray", "Monkey 47", "Pisco barsol",
                "Pisco tabernero", "Hennessy", "Vodka barato", "Absolut",
                "Botella aguardiente rojo", "Media aguardiente rojo", "Botella aguadiente azul",
                "Media aguardiente azul", "Botella aguardiente verde", "Media aguardiente verde",
                "Gin wan guld", "Amaretto", "Orvando", "tequila centenario blanco",
                "Tequila centenario reposado", "Ron bacardi carta blanca garrafa", "Triple Sec",
                "APERITIVO BLACK JACK" } },
        { barra, "FRUVER",
            { "Limón", "Naranja", "Fresas", "Mora", "Piña", "Sandia", "Maracuya", "Lulo", "Mango",
                "Albahaca", "Romero", "Manzana verde", "Arandanos", "Hierbabuena" } },
        { barra, "INSUMOS BARRA",
            { "Sal", "Tajin", "Aji", "Wypall", "Leche", "Clamato", "Chamoy", "Zumo de limon",
                "Zumo de naranja", "Lecherita", "Azucar", "lychees", "Hielo", "CANELA ASTILLA",
                "Cafe", "Arroz" } },
        { barra, "PULPAS",
            { "TAMARINDO", "MANDARINA", "MANGO BICHE", "MANGO MADURO", "MARACUYÁ", "FRESA",
                "FLOR DE JAMAICA" } },
        { servicio, "General", { "PRODUCTO" } },
        { servicio, "CRISTALERÍA",
            { "Copa Vino Tinto", "Copa Vino Blanco", "Copa Espumante", "Vaso Agua",
                "Vaso Trago Largo", "Vaso Mezcal", "Tarro Cerveza", "Caballito", "Jarra Agua" } },
        { servicio, "CUBERTERÍA",
            { "Tenedor Mesa", "Cuchillo Mesa", "Cuchara Sopa", "Cuchara Postre", "Pinza para tacos",
                "Mantel Mesa 4p", "Mantel Mesa 6p", "Servilleta de tela", "Cubre Mantel" } },
        { servicio, "MENAJE / OPERACIÓN",
            { "Tabla Presentación", "Charola Servicio", "Charol Cuenta", "Dispensador Salsas",
                "Salero", "Canasta Pan" } },
        { servicio, "CONSUMIBLES",
            { "Servilletas papel", "Individuales papel", "Palillos", "Limpia mesas (paño)" } },
    };
    // Returned by reference, so the nested vectors aren't copied for the two passes that
    // namesAndCategories() makes.
    return names;
}

bool isWhole(double v)
{
    // The finite check has to be there: floor of infinity equals infinity, so the second half
    // alone would accept it. NaN fails both halves. Negative whole numbers pass, so callers that
    // need a lower bound test it separately.
    return std::isfinite(v) && std::floor(v) == v;
}

// Each area opens with one such row, at ids 1, 160 and 309 in the first branch and 337 higher in
// the second. levels() gives these rows their own expectations, as their minimum of 0 would break
// the ratio it computes for real products.
bool isPlaceholder(const InventoryItem &item)
{
    return item.nombre() == QLatin1String("PRODUCTO");
}

bool inList(const QString &nombre, std::initializer_list<const char *> list)
{
    // Matching is exact and case-sensitive. Going through fromUtf8 lets names such as "Hoja de
    // Plátano" match.
    return std::any_of(
        list.begin(), list.end(), [&](const char *n) { return nombre == QString::fromUtf8(n); });
}

// Which products carry a unit price: whole categories of the kitchen with a few exceptions,
// three special supplies, one beer, nothing in service.
bool expectedPriced(const InventoryItem &item)
{
    // The rule is written out by category and name, independently of the seed's own prices, so
    // that prices() can hold one against the other. By category it gives 10 meats, 7 fish, 10
    // dairy, 42 fruits and vegetables, 6 dried chiles, 29 groceries and 3 special supplies, which
    // is 107 in the kitchen. Corona makes 108, the total prices() expects per branch.
    const QString cat = item.categoria();
    const QString &n = item.nombre();
    // Area is settled first because names and some products repeat between areas: bar "Leche" and
    // "Limón" have no price, while their kitchen namesakes do. Only kitchen rows go on to the
    // category tests.
    switch (item.area()) {
    case servicio:
        return false;
    case barra:
        return n == QLatin1String("Corona");
    case cocina:
        break;
    }
    // "LÁCTEOS" needs fromUtf8: read as Latin-1, the two bytes of its accented letter would become
    // two characters and the comparison would never match. The plain ASCII categories can use
    // QLatin1String.
    if (cat == QString::fromUtf8("LÁCTEOS") || cat == QLatin1String("CHILES SECOS"))
        return true;
    if (cat == QLatin1String("CARNES"))
        return n != QLatin1String("Chuleton de Cerdo");
    if (cat == QLatin1String("PESCADOS Y MARISCOS"))
        return !inList(n,
            { "Camaron gobernador 80 GR", "Ceviche de Pescado 100 GR", "Pescado Zarandeado 200 GR",
                "Taco Pulpo 120 GR", "Taco Baja 100 GR" });
    if (cat == QLatin1String("FRUTAS Y VERDURAS"))
        return !inList(n, { "Camote", "Hoja de Aguacate", "Hoja de Plátano" });
    // These lists name the exceptions, so a grocery added to the catalogue counts as priced unless
    // it is listed here. The special supplies below work the other way round: there the list names
    // the few that do have a price.
    if (cat == QLatin1String("ABARROTES"))
        return !inList(n,
            { "Achiote Grano", "Ajonjoli Blanco", "Chile en Polvo", "Cocoa", "Harina de Trigo",
                "Mostaza", "Wypall blanco", "Wypall Cafe", "Vinipel" });
    if (cat == QLatin1String("INSUMOS ESPECIALES"))
        return inList(n, { "Tortillas de Maiz", "Nachos", "Tortillas de Harina" });
    // Reached by the kitchen's "General" placeholder row, and by a kitchen category not named
    // above, which would then count as unpriced.
    return false;
}

// Used as the failure message inside loops, where the bare condition wouldn't tell which of the
// 674 rows broke it. The id also separates products that share a name.
QString describe(const InventoryItem &item)
{
    return QStringLiteral("id %1 %2").arg(item.id()).arg(item.nombre());
}

} // namespace

// The seed is built once and then only read by the tests, so they share it without resetting it. A
// test that changed an item would alter what the later ones see.
class TstCatalogue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void layoutAndNumbering();
    void namesAndCategories();
    // Qt Test pairs a slot with the one of the same name plus "_data": the data slot fills the
    // table first, then the test slot runs once per row. Renaming one without the other breaks the
    // pairing.
    void tellingRows_data();
    void tellingRows();
    void prices();
    void unitsPerBranch();
    void levels();
    void runningFigures();
    void statusCounts_data();
    void statusCounts();
    void openingStock_data();
    void openingStock();

private:
    // Turns a 1-based id into a 0-based position, which holds only while ids follow the vector's
    // order; layoutAndNumbering() checks that. at() throws on a position outside the vector,
    // including id 0, whose -1 turns into a huge unsigned index. The reference stays valid as long
    // as m_items isn't rebuilt.
    [[nodiscard]] const InventoryItem &item(int id) const { return *m_items.at(id - 1); }

    // Owns the items for the life of the test object. Filled in initTestCase() and left unchanged
    // afterwards.
    std::vector<std::unique_ptr<InventoryItem>> m_items;
};

void TstCatalogue::initTestCase()
{
    // Qt Test calls this once before the other slots, and skips them if it fails. The size check
    // therefore protects the loops below that index m_items directly up to kItems.
    m_items = buildSeedInventory();
    QCOMPARE(int(m_items.size()), kItems);
}

void TstCatalogue::layoutAndNumbering()
{
    for (int i = 0; i < kItems; ++i) {
        const InventoryItem &it = *m_items[i];
        QCOMPARE(it.id(), i + 1);
        QCOMPARE(it.sede(), i < kPerBranch ? quintalva : mallTorrenzaPlaza);
        // Position within the branch, counted from 1, so both branches share the same area limits.
        // Index 496 gives 496 % 337 + 1 = 160, the first bar row of the second branch, whose id is
        // 497.
        const int n = i % kPerBranch + 1;
        // The limits are the last row of each area: kitchen 1 to 159, bar 160 to 308, service 309
        // to 337.
        const InventoryArea area = n <= 159 ? cocina : n <= 308 ? barra : servicio;
        QVERIFY2(it.area() == area, qPrintable(describe(it)));
    }

    // Both branches describe the same product the same way.
    for (int n = 1; n <= kPerBranch; ++n) {
        const InventoryItem &a = item(n);
        const InventoryItem &b = item(n + kPerBranch);
        QCOMPARE(b.nombre(), a.nombre());
        QCOMPARE(b.categoria(), a.categoria());
        QVERIFY(b.area() == a.area());
        QVERIFY(b.sede() != a.sede());
        QCOMPARE(b.unidad(), a.unidad());
        QCOMPARE(b.minimo(), a.minimo());
        QCOMPARE(b.maximo(), a.maximo());
        // Compares optionals, so two missing prices count as equal, and a price present in only
        // one branch fails. The running figures are left out on purpose of this loop's comparison,
        // since stock differs between branches: Cordero starts at 49649 in one and 34886 in the
        // other.
        QCOMPARE(b.precioUnitario(), a.precioUnitario());
    }

    // Every call builds its own objects.
    const auto again = buildSeedInventory();
    // Both vectors are alive at this point, so different addresses do prove separate objects. The
    // last id is checked as well, to show that numbering starts again at 1 on a second call rather
    // than running on from 674.
    QCOMPARE(int(again.size()), kItems);
    QVERIFY(again.front().get() != m_items.front().get());
    QCOMPARE(again.back()->id(), kItems);
}

void TstCatalogue::namesAndCategories()
{
    // The same list is walked once per branch, starting at index 0 and at index 337.
    for (const int base : { 0, kPerBranch }) {
        int pos = base;
        for (const CategoryNames &cat : catalogueNames()) {
            for (const char *nombre : cat.nombres) {
                // Stops before the index runs into the next branch, or past the end of the vector
                // in the second pass, if the list is longer than a branch.
                QVERIFY(pos < base + kPerBranch);
                const InventoryItem &it = *m_items[pos++];
                QVERIFY2(it.area() == cat.area, qPrintable(describe(it)));
                QCOMPARE(it.categoria(), QString::fromUtf8(cat.categoria));
                QCOMPARE(it.nombre(), QString::fromUtf8(nombre));
            }
        }
        // Catches the opposite case, a list shorter than the branch, where the rows left over
        // would otherwise go unchecked.
        QCOMPARE(pos, base + kPerBranch);
    }
}

void TstCatalogue::tellingRows_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("categoria");
    QTest::addColumn<QString>("unidad");
    QTest::addColumn<double>("minimo");
    QTest::addColumn<double>("maximo");
    QTest::addColumn<double>("precio"); // kNoPrice: none
    // Three figures in a fixed order, read back by index in tellingRows(). This column is for the
    // first branch and the next one for the second; the other columns hold for both.
    QTest::addColumn<QList<double>>("primera"); // inicial, entradas, salidas
    QTest::addColumn<QList<double>>("segunda");

    // The double parameters convert whole literals such as 10000 before they are streamed. Qt Test
    // requires each streamed value to have exactly its column's type, so an int sent straight into
    // a double column would abort the run. The id goes into the row's tag because "PRODUCTO" and
    // "Limón" appear more than once.
    const auto row
        = [](int id, const char *nombre, const char *categoria, const char *unidad, double minimo,
              double maximo, double precio, QList<double> primera, QList<double> segunda) {
              QTest::addRow("%d %s", id, nombre)
                  << id << QString::fromUtf8(nombre) << QString::fromUtf8(categoria)
                  << QString::fromUtf8(unidad) << minimo << maximo << precio << primera << segunda;
          };
    // clang-format off
    row(1, "PRODUCTO", "General", "UNID", 0, 1, kNoPrice, {0, 0, 0}, {0, 0, 0});
    // The bar and service placeholders start with 1 in the first branch and 0 in the second, while
    // the kitchen one is 0 in both. openingStock_data() uses these rows for the empty and the full
    // case.
    row(160, "PRODUCTO", "General", "UNID", 0, 1, kNoPrice, {1, 0, 0}, {0, 0, 0});
    row(309, "PRODUCTO", "General", "UNID", 0, 1, kNoPrice, {1, 0, 0}, {0, 0, 0});
    row(2, "Cordero", "CARNES", "GR", 10000, 50000, 39000, {49649, 13145, 7719}, {34886, 16998, 0});
    row(3, "Res Brazuelo", "CARNES", "GR", 10000, 50000, 31900, {1590, 755, 159}, {34233, 13302, 0});
    row(4, "Pierna de Cerdo", "CARNES", "GR", 10000, 50000, 18000, {19053, 12745, 0}, {16911, 4243, 2486});
    row(5, "Tocino Barriguero", "CARNES", "GR", 20000, 50000, 26000, {43173, 6876, 0}, {40773, 10369, 0});
    row(6, "Pollo Entero", "CARNES", "GR", 10000, 50000, 18500, {15096, 2228, 1105}, {35327, 12547, 0});
    row(7, "Pechuga de Pollo", "CARNES", "GR", 10000, 50000, 35000, {6540, 1935, 0}, {16217, 11525, 1637});
    row(8, "Chamorro de Cerdo", "CARNES", "GR", 5000, 20000, 14000, {20267, 5152, 3810}, {15294, 6309, 0});
    row(9, "Lengua de Res", "CARNES", "GR", 3000, 10000, 28000, {9702, 1226, 0}, {6501, 5158, 1822});
    row(10, "Grasa de Cerdo", "CARNES", "GR", 5000, 40000, 10000, {24268, 17704, 1697}, {3040, 919, 0});
    row(11, "Costilla de Cordero", "CARNES", "GR", 2000, 5000, 50000, {126, 76, 0}, {2839, 3134, 478});
    row(12, "Chuleton de Cerdo", "CARNES", "PZA", 5, 30, kNoPrice, {8, 8, 2}, {21, 12, 3});
    row(35, "Aguacate Hass", "FRUTAS Y VERDURAS", "GR", 10000, 60000, 6000, {23383, 11005, 2483}, {16514, 13481, 0});
    row(40, "Cebolla Blanca", "FRUTAS Y VERDURAS", "GR", 5000, 25000, 4000, {13979, 11735, 0}, {1171, 367, 0});
    row(45, "Cilantro", "FRUTAS Y VERDURAS", "GR", 1000, 4000, 12000, {2264, 2066, 0}, {3951, 745, 445});
    row(55, "Limón", "FRUTAS Y VERDURAS", "GR", 5000, 30000, 6000, {11807, 3674, 0}, {28551, 10652, 6266});
    row(63, "Pepino", "FRUTAS Y VERDURAS", "GR", 500, 2000, 2300, {1126, 1126, 212}, {1910, 587, 245});
    row(73, "Tomate", "FRUTAS Y VERDURAS", "GR", 10000, 60000, 3500, {16282, 1446, 0}, {6079, 3813, 0});
    row(99, "Canela Raja", "ABARROTES", "GR", 200, 2000, 250000, {141, 67, 16}, {1037, 251, 126});
    // Minimum and maximum are equal here and for Mostaza, the edge case that levels() counts and
    // openingStock() checks for status.
    row(100, "Chile en Polvo", "ABARROTES", "GR", 2000, 2000, kNoPrice, {1839, 298, 0}, {1851, 169, 0});
    row(111, "Mostaza", "ABARROTES", "GR", 3770, 3770, kNoPrice, {2967, 1342, 0}, {1224, 464, 0});
    row(133, "Tortillas de Harina", "INSUMOS ESPECIALES", "PAQ", 5, 30, 27000, {3, 2, 1}, {8, 7, 2});
    row(135, "Barbacoa de Pollo", "INSUMOS ESPECIALES", "GR", 5000, 20000, kNoPrice, {12234, 8312, 0}, {19095, 1294, 0});
    row(136, "Birria de Res", "INSUMOS ESPECIALES", "GR", 5000, 20000, kNoPrice, {14847, 4138, 780}, {17051, 5785, 0});
    row(137, "Cochinita Pibil", "INSUMOS ESPECIALES", "GR", 5000, 20000, kNoPrice, {16692, 3565, 0}, {1540, 761, 244});
    row(201, "Corona", "CERVEZAS", "UND", 24, 48, 3500, {27, 7, 4}, {7, 5, 2});
    row(250, "Baileys", "LICORES", "UND", 1, 1, kNoPrice, {1, 0, 0}, {1, 0, 0});
    // Shares its name with kitchen row 55 but has its own category, limits and stock, and no
    // price, so a lookup by name alone would mix the two up.
    row(272, "Limón", "FRUVER", "GR", 2000, 4000, kNoPrice, {34, 3, 0}, {19, 6, 3});
    // clang-format on
}

void TstCatalogue::tellingRows()
{
    QFETCH(int, id);
    QFETCH(QString, nombre);
    QFETCH(QString, categoria);
    QFETCH(QString, unidad);
    QFETCH(double, minimo);
    QFETCH(double, maximo);
    QFETCH(double, precio);
    QFETCH(QList<double>, primera);
    QFETCH(QList<double>, segunda);

    // One table row checks two items, the product in the first branch and its twin 337 ids later,
    // each with its own figures. Ids in the table must therefore stay between 1 and 337.
    for (const auto &[itemId, figures] :
        { std::pair { id, primera }, std::pair { id + kPerBranch, segunda } }) {
        const InventoryItem &it = item(itemId);
        QCOMPARE(it.id(), itemId);
        QCOMPARE(it.nombre(), nombre);
        QCOMPARE(it.categoria(), categoria);
        QCOMPARE(it.unidad(), unidad);
        QCOMPARE(it.minimo(), minimo);
        QCOMPARE(it.maximo(), maximo);
        // The marker is compared exactly, which works because it is the same constant that was put
        // in the table and no arithmetic touches it.
        if (precio == kNoPrice)
            QVERIFY(!it.precioUnitario().has_value());
        else
            QCOMPARE(it.precioUnitario(), std::optional<double>(precio));
        // Order as in the table: initial stock, entries, outputs.
        QCOMPARE(it.inventarioInicial(), figures.at(0));
        QCOMPARE(it.entradas(), figures.at(1));
        QCOMPARE(it.salidas(), figures.at(2));
    }
}

void TstCatalogue::prices()
{
    int priced[2] = { 0, 0 };
    for (const auto &p : m_items) {
        const InventoryItem &it = *p;
        // Checks both directions: a price that is missing and a price that shouldn't be there both
        // fail. This has to come before the skip below, or unpriced rows would never be checked.
        QVERIFY2(it.precioUnitario().has_value() == expectedPriced(it), qPrintable(describe(it)));
        if (!it.precioUnitario())
            continue;
        // The branch's numeric value is the index, so this relies on the two branches being
        // numbered 0 and 1. A third branch would need a larger array.
        ++priced[int(it.sede())];
        const double price = *it.precioUnitario();
        QVERIFY2(isWhole(price), qPrintable(describe(it)));
        QVERIFY2(price >= 2300 && price <= 250000, qPrintable(describe(it)));
        // The two ends of the range belong to one product each.
        if (price == 2300)
            QCOMPARE(it.nombre(), QStringLiteral("Pepino"));
        if (price == 250000)
            QCOMPARE(it.nombre(), QStringLiteral("Canela Raja"));
    }
    // The per-row check above already ties each price to the rule; the totals also catch a change
    // made to the seed and the rule together.
    QCOMPARE(priced[0], 108);
    QCOMPARE(priced[1], 108);
}

void TstCatalogue::unitsPerBranch()
{
    // Units are compared as written, so "PZA" and "pza" are separate entries, as are "UND" and
    // "UNID". The counts add up to 337, one unit per row. The three "UNID" rows match the three
    // placeholders that levels() checks.
    const std::map<QString, int> expected {
        { QStringLiteral("UND"), 137 },
        { QStringLiteral("GR"), 131 },
        { QStringLiteral("ML"), 41 },
        { QStringLiteral("KG"), 9 },
        { QStringLiteral("DOMO"), 4 },
        { QStringLiteral("UNID"), 3 },
        { QStringLiteral("PZA"), 2 },
        { QStringLiteral("PAQ"), 2 },
        { QStringLiteral("ROLLO"), 2 },
        { QStringLiteral("PQ"), 2 },
        { QStringLiteral("MT"), 1 },
        { QStringLiteral("pza"), 1 },
        { QStringLiteral("LATA"), 1 },
        { QStringLiteral("CJ"), 1 },
    };
    for (const InventorySede sede : kAllSedes) {
        std::map<QString, int> counted;
        for (const auto &p : m_items) {
            if (p->sede() == sede)
                ++counted[p->unidad()];
        }
        // Equal sizes, plus each expected unit being found, mean that the two sets of units are
        // identical. Without the size check, an extra unit in the seed would be noticed only
        // through another unit's lower count.
        QCOMPARE(counted.size(), expected.size());
        for (const auto &[unidad, count] : expected) {
            // Tested before at(), which would throw on a missing key instead of reporting which
            // unit is absent.
            QVERIFY2(counted.count(unidad), qPrintable(unidad));
            QCOMPARE(counted.at(unidad), count);
        }
    }
}

void TstCatalogue::levels()
{
    std::set<QString> equalLevels;
    int singleBottles = 0;
    int typical = 0;
    int products = 0;
    double widest = 0;
    // Only the first branch is walked, because layoutAndNumbering() already requires the second to
    // have the same limits.
    for (int id = 1; id <= kPerBranch; ++id) {
        const InventoryItem &it = item(id);
        QVERIFY(isWhole(it.minimo()) && isWhole(it.maximo()));
        if (isPlaceholder(it)) {
            QCOMPARE(it.minimo(), 0.0);
            QCOMPARE(it.maximo(), 1.0);
            QVERIFY(!it.precioUnitario());
            QCOMPARE(it.unidad(), QStringLiteral("UNID"));
            QCOMPARE(it.categoria(), QStringLiteral("General"));
            continue;
        }
        ++products;
        // Has to come before the division below, which needs a minimum above 0.
        QVERIFY2(it.minimo() >= 1, qPrintable(describe(it)));
        QVERIFY2(it.maximo() >= it.minimo(), qPrintable(describe(it)));
        const double ratio = it.maximo() / it.minimo();
        QVERIFY2(ratio <= 20, qPrintable(describe(it)));
        widest = std::max(widest, ratio);
        // Both ends count as typical. Corona, 24 to 48, has a ratio of 2 and is counted; Cordero,
        // 10000 to 50000, has 5 and is not; a product with equal limits has 1 and is not either.
        if (ratio >= 2 && ratio <= 3)
            ++typical;
        if (it.minimo() == it.maximo()) {
            // A set of names, so the 18 expected below are distinct names, and two products
            // sharing a name would count once.
            equalLevels.insert(it.nombre());
            if (it.categoria() == QLatin1String("LICORES") && it.minimo() == 1)
                ++singleBottles;
        }
    }
    // The three placeholders are skipped, which leaves 334 products.
    QCOMPARE(products, kPerBranch - 3);
    QCOMPARE(int(equalLevels.size()), 18);
    QVERIFY(equalLevels.count(QStringLiteral("Chile en Polvo")));
    QVERIFY(equalLevels.count(QStringLiteral("Mostaza")));
    QVERIFY(equalLevels.count(QStringLiteral("Baileys")));
    QVERIFY2(singleBottles >= 10, qPrintable(QString::number(singleBottles)));
    // Mostly two to three times the minimum, never more than twenty.
    QVERIFY2(typical * 4 >= products * 3, qPrintable(QString::number(typical)));
    // Together with the upper bound in the loop, this shows that the limit is actually reached by
    // some product and isn't just a loose ceiling.
    QCOMPARE(widest, 20.0);
}

void TstCatalogue::runningFigures()
{
    int withoutOutputs = 0;
    int entriesAboveStart = 0;
    for (const auto &p : m_items) {
        const InventoryItem &it = *p;
        QVERIFY2(isWhole(it.inventarioInicial()) && isWhole(it.entradas()) && isWhole(it.salidas()),
            qPrintable(describe(it)));
        QVERIFY2(it.inventarioInicial() >= 0 && it.salidas() >= 0, qPrintable(describe(it)));
        // Outputs never exceed entries in the seed, so opening stock is never below the initial
        // figure. With initial stock and outputs at 0 or more, entries can't be negative either,
        // which is why they have no check of their own.
        QVERIFY2(it.salidas() <= it.entradas(), qPrintable(describe(it)));
        QVERIFY(it.observaciones().isEmpty());
        if (it.salidas() == 0)
            ++withoutOutputs;
        // Strictly greater, so equal figures don't count: Pepino in the first branch has 1126 for
        // both. Costilla de Cordero in the second branch, with 3134 entries against 2839, is one
        // that does.
        if (it.entradas() > it.inventarioInicial())
            ++entriesAboveStart;
    }
    // About seven rows in ten have no outputs.
    QVERIFY2(withoutOutputs >= kItems * 65 / 100 && withoutOutputs <= kItems * 75 / 100,
        qPrintable(QString::number(withoutOutputs)));
    QCOMPARE(entriesAboveStart, 22);
}

// The numbers cross-check each other, which helps when one has to change. For quintalva the areas
// add up to the branch, 59 + 67 + 9 = 135 for pedir, and each row adds up to its area's size, 59 +
// 48 + 52 = 159 for the kitchen.
void TstCatalogue::statusCounts_data()
{
    QTest::addColumn<int>("sede");
    QTest::addColumn<int>("area"); // -1: the whole branch
    QTest::addColumn<int>("pedir");
    QTest::addColumn<int>("revisar");
    QTest::addColumn<int>("ok");

    const int q = int(quintalva);
    const int m = int(mallTorrenzaPlaza);
    QTest::newRow("quintalva") << q << -1 << 135 << 86 << 116;
    QTest::newRow("quintalva cocina") << q << int(cocina) << 59 << 48 << 52;
    QTest::newRow("quintalva barra") << q << int(barra) << 67 << 31 << 51;
    QTest::newRow("quintalva servicio") << q << int(servicio) << 9 << 7 << 13;
    QTest::newRow("mall") << m << -1 << 133 << 85 << 119;
    QTest::newRow("mall cocina") << m << int(cocina) << 53 << 49 << 57;
    QTest::newRow("mall barra") << m << int(barra) << 73 << 23 << 53;
    QTest::newRow("mall servicio") << m << int(servicio) << 7 << 13 << 9;
}

void TstCatalogue::statusCounts()
{
    QFETCH(int, sede);
    QFETCH(int, area);
    QFETCH(int, pedir);
    QFETCH(int, revisar);
    QFETCH(int, ok);

    std::map<StockStatus, int> counted;
    for (const auto &p : m_items) {
        // A negative area turns the area filter off, so one loop serves both the whole-branch rows
        // and the single-area rows.
        if (int(p->sede()) == sede && (area < 0 || int(p->area()) == area))
            ++counted[p->status()];
    }
    // Reading with [] gives 0 for a status that no item had, so a missing status shows up as a
    // wrong count.
    QCOMPARE(counted[StockStatus::pedir], pedir);
    QCOMPARE(counted[StockStatus::revisar], revisar);
    QCOMPARE(counted[StockStatus::ok], ok);
}

void TstCatalogue::openingStock_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<double>("stock");
    QTest::addColumn<QString>("status");
    QTest::addColumn<double>("pedidoSugerido");
    QTest::addColumn<double>("valorTotal"); // kNoPrice: none

    const QString pedir = label(StockStatus::pedir);
    const QString ok = label(StockStatus::ok);
    // Stock is initial plus entries minus outputs, from the figures in tellingRows_data(). This
    // row has limits 0 and 1 and no stock, so being exactly at the minimum already means pedir,
    // and the suggested order fills up to the maximum: 1 - 0 = 1.
    QTest::newRow("placeholder, empty") << 1 << 0.0 << pedir << 1.0 << kNoPrice;
    QTest::newRow("placeholder, one") << 160 << 1.0 << ok << 0.0 << kNoPrice;
    QTest::newRow("placeholder, other branch") << 497 << 0.0 << pedir << 1.0 << kNoPrice;
    // 49649 + 13145 - 7719 = 55075, above the maximum of 50000, so the suggested order is 0 and
    // not negative. The price is written as 39000.0 for a reason: the product, 2147925000, doesn't
    // fit in a 32-bit int.
    QTest::newRow("Cordero") << 2 << 55075.0 << ok << 0.0 << 39000.0 * 55075;
    QTest::newRow("Cordero, other branch") << 339 << 51884.0 << ok << 0.0 << 39000.0 * 51884;
    // 1839 + 298 = 2137 against a limit of 2000 on both sides. With no gap between minimum and
    // maximum, stock above both has to be ok.
    QTest::newRow("Chile en Polvo, min = max") << 100 << 2137.0 << ok << 0.0 << kNoPrice;
    QTest::newRow("Mostaza, min = max") << 111 << 4309.0 << ok << 0.0 << kNoPrice;
    // 126 + 76 = 202, far below the minimum of 2000. The order is 5000 - 202 = 4798, and the value
    // is 202 times the price of 50000.
    QTest::newRow("Costilla de Cordero") << 11 << 202.0 << pedir << 4798.0 << 10100000.0;
}

void TstCatalogue::openingStock()
{
    QFETCH(int, id);
    QFETCH(double, stock);
    QFETCH(QString, status);
    QFETCH(double, pedidoSugerido);
    QFETCH(double, valorTotal);

    const InventoryItem &it = item(id);
    QCOMPARE(it.stockActual(), stock);
    // Compared as label text, so a failure prints the words instead of enum numbers.
    QCOMPARE(label(it.status()), status);
    QCOMPARE(it.pedidoSugerido(), pedidoSugerido);
    // An unpriced item must report no total at all, which is different from a total of 0.
    if (valorTotal == kNoPrice)
        QVERIFY(!it.valorTotal().has_value());
    else
        QCOMPARE(it.valorTotal(), std::optional<double>(valorTotal));
}

FOGAREL_TEST_GUILESS_MAIN(TstCatalogue)
#include "tst_catalogue.moc"

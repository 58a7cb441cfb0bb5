/*
 * Builds the starting menu from two constant tables, one of dishes and one of recipe lines, joined
 * by the dish id. The tables hold only numbers and string literals, so they are fixed at compile
 * time and no Qt string exists until the menu is asked for. buildSeedMenu() walks the dishes in
 * table order, collects the lines tagged with each id, and wraps them in a new Dish. Nothing is
 * cached: each call makes a separate menu that belongs to the caller.
 */
#include "seed/seed_menu.h"

#include <iterator>

namespace {

// One dish without its recipe. The position in the table sets the place in the menu, while the id
// ties the recipe lines to it, so moving a row changes the order shown but not the recipe. The
// struct has to stay usable in a constexpr table, which is why the text is a plain pointer and not
// a QString.
struct DishRow
{
    // Must be unique in the table. Two dishes with the same id would each receive all the recipe
    // lines tagged with it. The id is also handed to the Dish unchanged, and is written out
    // instead of being derived from the position, so inserting a row does not renumber the others.
    int id;
    // Read as UTF-8 when the menu is built. This matters for names such as "QUESADILLA POLLO
    // CHAMPIÑONES", where the Ñ takes two bytes, so the source must keep that encoding.
    const char *nombre;
};

// One recipe line of one portion, tagged with its dish.
struct RecipeRow
{
    // Has to equal the id of a row in the dish table. Nothing checks this: a line tagged 30 while
    // the dishes end at 29 would compile and simply appear in no recipe. When a dish gets another
    // id, its lines must be retagged with it.
    int dishId;
    // Copied into the recipe exactly as written, with no trimming or change of case here. "Robalo"
    // and "Robalo Paletero" therefore stay two ingredients, and a spelling corrected in one dish
    // has to be corrected in the others that use it.
    const char *nombre;
    // A whole number in the table, turned into a double when the recipe is built, so 250 becomes
    // 250.0. A fraction such as 2.5 would not compile in these braces, as that would be a
    // narrowing conversion; the field would first have to become a double.
    int cantidad;
    // Free text that gives the quantity its meaning; no conversion takes place here, so 300 with
    // "ML" stays 300.0 with "ML". The table uses "GR", "ML", "LT", "PZA" and "PIEZA", and the last
    // two remain different texts in the result.
    const char *unidad;
};

// The menu in id order.
constexpr DishRow kDishes[] = {
    {1, "EXPERIENCIA DOS PERSONAS"},
    {2, "EXPERIENCIA CUATRO PERSONAS"},
    {3, "EXPERIENCIA SEIS PERSONAS"},
    {4, "SOPA DE PIEDRA"},
    {5, "SANWICH MONTECRISTO"},
    {6, "TACOS DE COCHINITA"},
    {7, "COSTILLAS DE CORDERO"},
    {8, "TACOS GOBERNADOR"},
    {9, "TACOS RIBETEADOS DE PULPO"},
    {10, "CEVICHE DE PESCADO"},
    {11, "PECHUGA A LA PARRILLA"},
    {12, "SOPA DE TORTILLA"},
    {13, "TACOS DORADOS"},
    {14, "TOSTADA LENGUA"},
    {15, "CEVICHE DE CHICHARRON"},
    {16, "TACOS BAJA CALIFORNIA"},
    {17, "NACHOS DE COCHINITA"},
    {18, "PESCADO ZARANDEADO"},
    {19, "CHAMORRO EN SALSA CHILE"},
    {20, "CHICHARRON CON GUACAMOLE"},
    {21, "CONSOME DE BARBACOA"},
    {22, "CAMARONES AL PASTOR"},
    {23, "CHULETON MANCHAMANTELES"},
    {24, "QUESABIRRIA"},
    {25, "QUESADILLA POLLO CHAMPIÑONES"},
    {26, "CHURROS"},
    {27, "GAZNATE"},
    {28, "PALETA"},
    {29, "TACOS PAPALOAPAN"},
};

// Recipes as the kitchen wrote them: names in free spelling (matched to stock by normalised
// name), quantities per portion, units as written. Grouped by dish, in recipe order.
constexpr RecipeRow kRecipes[] = {
    // 1 EXPERIENCIA DOS PERSONAS
    {1, "BARBACOA DE POLLO", 20000, "GR"},
    {1, "COCHINITA PIBIL", 500, "GR"},
    {1, "BARBACOA CORDERO", 1000, "GR"},
    {1, "BIRRIA DE RES", 1000, "GR"},
    {1, "Tortillas de Harina", 10, "PZA"},
    {1, "Queso Mozarella", 5, "GR"},
    {1, "Tortilla de maiz", 1830, "PZA"},
    {1, "ENCURTIDO COL MORADA", 9290, "GR"},
    {1, "COL BLANCA", 400, "GR"},
    {1, "Cilantro", 500, "GR"},
    {1, "Hojas de Sorrel", 1, "GR"},
    {1, "Limon", 1, "GR"},
    {1, "Cebolla Blanca", 1, "GR"},
    {1, "GUACAMOLE", 1, "GR"},
    {1, "SALSA ASADA", 300, "GR"},
    {1, "SALSA CAROLINA", 150, "GR"},
    {1, "SALSA VERDE CRUDA", 30, "GR"},
    {1, "ESQUITES", 1000, "GR"},
    {1, "PASTA DE FRIJOL", 45, "GR"},
    {1, "Crema Agria", 1, "GR"},

    // 2 EXPERIENCIA CUATRO PERSONAS
    {2, "BARBACOA DE POLLO", 100, "GR"},
    {2, "COCHINITA PIBIL", 100, "GR"},
    {2, "BARBACOA CORDERO", 100, "GR"},
    {2, "BIRRIA DE RES", 100, "GR"},
    {2, "Tortillas de Harina", 4, "PZA"},
    {2, "Queso Mozarella", 80, "GR"},
    {2, "Tortilla de maiz", 18, "PZA"},
    {2, "ENCURTIDO COL MORADA", 60, "GR"},
    {2, "COL BLANCA", 60, "GR"},
    {2, "Cilantro", 10, "GR"},
    {2, "Hojas de Sorrel", 4, "GR"},
    {2, "Limon", 60, "GR"},
    {2, "Cebolla Blanca", 40, "GR"},
    {2, "GUACAMOLE", 120, "GR"},
    {2, "SALSA CAROLINA", 60, "GR"},
    {2, "SALSA ASADA", 60, "GR"},
    {2, "SALSA MACHA", 30, "GR"},
    {2, "SALSA VERDE CRUDA", 60, "GR"},
    {2, "ESQUITES", 200, "GR"},
    {2, "PASTA DE FRIJOL", 120, "GR"},
    {2, "Crema Agria", 60, "GR"},
    {2, "Quesito", 80, "GR"},

    // 3 EXPERIENCIA SEIS PERSONAS
    {3, "BARBACOA DE POLLO", 150, "GR"},
    {3, "COCHINITA PIBIL", 150, "GR"},
    {3, "BARBACOA CORDERO", 150, "GR"},
    {3, "BIRRIA DE RES", 150, "GR"},
    {3, "Tortillas de Harina", 6, "PZA"},
    {3, "Queso Mozarella", 120, "GR"},
    {3, "Tortilla de maiz", 27, "PZA"},
    {3, "ENCURTIDO COL MORADA", 90, "GR"},
    {3, "COL BLANCA", 90, "GR"},
    {3, "Cilantro", 15, "GR"},
    {3, "Hojas de Sorrel", 6, "GR"},
    {3, "Limon", 90, "GR"},
    {3, "Cebolla Blanca", 60, "GR"},
    {3, "GUACAMOLE", 180, "GR"},
    {3, "SALSA CAROLINA", 90, "GR"},
    {3, "SALSA ASADA", 90, "GR"},
    {3, "SALSA MACHA", 45, "GR"},
    {3, "SALSA VERDE CRUDA", 90, "GR"},
    {3, "ESQUITES", 300, "GR"},
    {3, "PASTA DE FRIJOL", 180, "GR"},
    {3, "Crema Agria", 90, "GR"},
    {3, "Quesito", 120, "GR"},

    // 4 SOPA DE PIEDRA
    {4, "BASE SOPA DE PIEDRA", 400, "LT"},
    {4, "Tomate", 20, "GR"},
    {4, "Cebolla Blanca", 20, "GR"},
    {4, "Robalo Paletero", 120, "GR"},
    {4, "Gamba Entera", 30, "GR"},
    {4, "Camaron Tigre Crudo", 20, "GR"},
    {4, "Oregano Escama", 5, "GR"},
    {4, "Chile Jalapeño", 10, "GR"},
    {4, "Cilantro", 3, "GR"},

    // 5 SANWICH MONTECRISTO
    {5, "PAN TAJADO", 2, "PZA"},
    {5, "Jamon", 80, "GR"},
    {5, "Queso Cheddar", 40, "GR"},
    {5, "Mantequilla", 15, "GR"},
    {5, "Huevo", 1, "PIEZA"},
    {5, "Moztasa", 10, "GR"},
    {5, "Salsa de tomate", 20, "GR"},
    {5, "Papa", 150, "GR"},

    // 6 TACOS DE COCHINITA
    {6, "COCHINITA PIBIL", 120, "GR"},
    {6, "Tortilla de maiz", 4, "PZA"},
    {6, "Queso Mozarella", 120, "GR"},
    {6, "Aguacate hass", 10, "GR"},
    {6, "Cilantro", 2, "GR"},
    {6, "Rabano", 5, "GR"},
    {6, "ENCURTIDO CHILE DULCE", 50, "GR"},

    // 7 COSTILLAS DE CORDERO
    {7, "Costillas de Cordero", 250, "GR"},
    {7, "PURE DE PAPA", 100, "GR"},
    {7, "Mezclum", 15, "GR"},
    {7, "Tortilla de maiz", 4, "PZA"},

    // 8 TACOS GOBERNADOR
    {8, "Tortilla de maiz", 3, "PZA"},
    {8, "Camaron Tigre Crudo", 90, "GR"},
    {8, "Queso Mozarella", 60, "GR"},
    {8, "Chile Dulce", 20, "GR"},
    {8, "Cebolla Morada", 20, "GR"},
    {8, "Tomate", 20, "GR"},
    {8, "Cilantro", 3, "GR"},
    {8, "MAYONESA SALSA MACHA", 20, "GR"},
    {8, "PICO DE GALLO", 30, "GR"},

    // 9 TACOS RIBETEADOS DE PULPO
    {9, "Tortilla de maiz", 3, "PZA"},
    {9, "Pulpo", 120, "GR"},
    {9, "Queso Mozarella", 60, "GR"},
    {9, "SALSA CHILE MORITA", 30, "GR"},
    {9, "CREMOSO DE AGUACATE", 30, "GR"},
    {9, "ENCURTIDO COL MORADA", 20, "GR"},
    {9, "Flores Comestibles", 2, "GR"},
    {9, "Cilantro", 2, "GR"},

    // 10 CEVICHE DE PESCADO
    {10, "Robalo", 150, "GR"},
    {10, "Limon", 60, "GR"},
    {10, "Cebolla Morada", 20, "GR"},
    {10, "Tomate Cherry", 30, "GR"},
    {10, "Aguacate hass", 40, "GR"},
    {10, "Cilantro", 3, "GR"},
    {10, "CREMA DE LIMON", 30, "GR"},
    {10, "GUACAMOLE LIQUIDO", 20, "ML"},

    // 11 PECHUGA A LA PARRILLA
    {11, "Pechuga de Pollo", 250, "GR"},
    {11, "Sal Fina", 3, "GR"},
    {11, "Pimienta Negra", 2, "GR"},
    {11, "Brocoli", 60, "GR"},
    {11, "Coliflor", 60, "GR"},
    {11, "ARROZ VERDE CREMOSO", 150, "GR"},
    {11, "SALSA ASADA", 40, "GR"},

    // 12 SOPA DE TORTILLA
    {12, "BASE - SOPA DE TORTILLA", 350, "LT"},
    {12, "Tortilla de maiz", 2, "PZA"},
    {12, "Aguacate hass", 30, "GR"},
    {12, "Crema Agria", 20, "GR"},
    {12, "Quesito", 30, "GR"},
    {12, "Cilantro", 2, "GR"},
    {12, "SALSA CHILE MORITA", 15, "GR"},

    // 13 TACOS DORADOS
    {13, "Tortilla de maiz", 3, "PZA"},
    {13, "BARBACOA DE POLLO", 120, "GR"},
    {13, "Lechuga Crespa", 30, "GR"},
    {13, "Crema Agria", 20, "GR"},
    {13, "Quesito", 20, "GR"},
    {13, "SALSA VERDE CRUDA", 30, "GR"},
    {13, "PICO DE GALLO", 30, "GR"},
    {13, "PASTA DE FRIJOL", 40, "GR"},

    // 14 TOSTADA LENGUA
    {14, "Lengua de Res", 100, "GR"},
    {14, "Tortilla de maiz", 2, "PZA"},
    {14, "PASTA DE FRIJOL", 30, "GR"},
    {14, "Lechuga Crespa", 20, "GR"},
    {14, "Crema Agria", 15, "GR"},
    {14, "SALSA VERDE CRUDA", 20, "GR"},
    {14, "CREMOSO DE AGUACATE", 25, "GR"},
    {14, "ENCURTIDO CHILE DULCE", 15, "GR"},
    {14, "Flores Comestibles", 1, "GR"},

    // 15 CEVICHE DE CHICHARRON
    {15, "CHICHARRON BARBACOA", 120, "GR"},
    {15, "Limon", 50, "GR"},
    {15, "Tomate", 30, "GR"},
    {15, "Cebolla Morada", 20, "GR"},
    {15, "Aguacate hass", 40, "GR"},
    {15, "Cilantro", 3, "GR"},
    {15, "Chile Jalapeño", 5, "GR"},

    // 16 TACOS BAJA CALIFORNIA
    {16, "Tortilla de maiz", 3, "PZA"},
    {16, "Robalo", 120, "GR"},
    {16, "TEMPURA", 40, "GR"},
    {16, "COL BLANCA", 30, "GR"},
    {16, "Col Morada", 20, "GR"},
    {16, "MAYONESA SALSA MACHA", 25, "GR"},
    {16, "PICO DE GALLO", 30, "GR"},
    {16, "Limon", 10, "GR"},

    // 17 NACHOS DE COCHINITA
    {17, "Bolsa de Nachos", 1, "PZA"},
    {17, "COCHINITA PIBIL", 120, "GR"},
    {17, "Queso Cheddar", 60, "GR"},
    {17, "Chile Jalapeño", 15, "GR"},
    {17, "Crema Agria", 30, "GR"},
    {17, "Cebolla Morada", 15, "GR"},
    {17, "Tomate", 30, "GR"},
    {17, "GUACAMOLE", 60, "GR"},
    {17, "PASTA DE FRIJOL", 50, "GR"},

    // 18 PESCADO ZARANDEADO
    {18, "Robalo", 300, "GR"},
    {18, "ADOBO ZARANDEADO", 60, "GR"},
    {18, "Mantequilla", 20, "GR"},
    {18, "Limon", 20, "GR"},
    {18, "Cebolla Morada", 20, "GR"},
    {18, "Tortilla de maiz", 4, "PZA"},
    {18, "Tomate Cherry", 30, "GR"},
    {18, "Sal Fina", 3, "GR"},
    {18, "ARROZ VERDE CREMOSO", 120, "GR"},

    // 19 CHAMORRO EN SALSA CHILE
    {19, "Chamorro de Cerdo", 400, "GR"},
    {19, "SALSA CHILE MORITA", 80, "GR"},
    {19, "PURE DE PLATANO", 100, "GR"},
    {19, "Papa", 120, "GR"},
    {19, "Cebolla Blanca", 20, "GR"},
    {19, "Cilantro", 3, "GR"},
    {19, "ARROZ VERDE CREMOSO", 120, "GR"},
    {19, "Acelga de colores", 40, "GR"},
    {19, "Sal Fina", 3, "GR"},
    {19, "ENCURTIDO CHILE DULCE", 20, "GR"},

    // 20 CHICHARRON CON GUACAMOLE
    {20, "CHICHARRON BARBACOA", 150, "GR"},
    {20, "GUACAMOLE", 100, "GR"},
    {20, "Limon", 15, "GR"},
    {20, "Sal Fina", 2, "GR"},
    {20, "Chile Jalapeño", 10, "GR"},
    {20, "Rabano", 10, "GR"},

    // 21 CONSOME DE BARBACOA
    {21, "BARBACOA CORDERO", 150, "GR"},
    {21, "CALDO DE BIRRIA", 300, "ML"},
    {21, "ARROZ VERDE CREMOSO", 80, "GR"},
    {21, "Cebolla Blanca", 20, "GR"},
    {21, "Cilantro", 5, "GR"},
    {21, "Limon", 20, "GR"},
    {21, "Rabano", 10, "GR"},
    {21, "Oregano Escama", 2, "GR"},
    {21, "SALSA ASADA", 30, "GR"},

    // 22 CAMARONES AL PASTOR
    {22, "Camaron Tigre Crudo", 180, "GR"},
    {22, "ADOBO DE PASTOR", 50, "GR"},
    {22, "Piña", 60, "GR"},
    {22, "Cebolla Morada", 20, "GR"},
    {22, "Cilantro", 3, "GR"},
    {22, "Limon", 15, "GR"},
    {22, "Tortillas de Harina", 3, "PZA"},
    {22, "ESQUITES DE MAIZ", 100, "GR"},

    // 23 CHULETON MANCHAMANTELES
    {23, "Chuleton", 1, "PZA"},
    {23, "MANCHAMANTELES", 120, "GR"},
    {23, "Durazno", 40, "GR"},
    {23, "Piña", 40, "GR"},
    {23, "Pera", 40, "GR"},
    {23, "Pimienta Negra", 2, "GR"},
    {23, "ESQUITES DE MAIZ", 100, "GR"},

    // 24 QUESABIRRIA
    {24, "BIRRIA DE RES", 150, "GR"},
    {24, "ADOBO QUESABIRRIA", 30, "GR"},
    {24, "ADOBO BIRRIA", 30, "GR"},
    {24, "Tortilla de maiz", 3, "PZA"},
    {24, "Queso Mozarella", 90, "GR"},
    {24, "CALDO DE BIRRIA", 200, "ML"},
    {24, "Cebolla Blanca", 20, "GR"},
    {24, "Cilantro", 5, "GR"},
    {24, "Limon", 15, "GR"},

    // 25 QUESADILLA POLLO CHAMPIÑONES
    {25, "Tortillas de Harina", 2, "PZA"},
    {25, "Pechuga de Pollo", 120, "GR"},
    {25, "Champiñon", 60, "GR"},
    {25, "Queso Cheddar", 40, "GR"},
    {25, "Quesito", 40, "GR"},
    {25, "Cebolla Blanca", 20, "GR"},
    {25, "Mantequilla", 10, "GR"},
    {25, "Crema Agria", 30, "GR"},
    {25, "Chile Dulce", 20, "GR"},
    {25, "Queso Mozarella", 60, "GR"},
    {25, "PICO DE GALLO", 40, "GR"},

    // 26 CHURROS
    {26, "MASA CHURROS", 200, "GR"},
    {26, "Fresa", 20, "GR"},
    {26, "Helado de vainilla", 150, "GR"},
    {26, "Azucar", 5, "GR"},
    {26, "Arandanos", 10, "GR"},

    // 27 GAZNATE
    {27, "MASA GAZNATE", 80, "GR"},
    {27, "COMPOTA FRUTOS ROJOS", 40, "GR"},
    {27, "Hershys", 20, "GR"},
    {27, "Vainilla", 5, "ML"},
    {27, "Aceite Vegetal", 50, "ML"},

    // 28 PALETA
    {28, "Maracuya", 1000, "GR"},
    {28, "Lechera", 300, "GR"},
    {28, "Crema de Leche", 1000, "GR"},
    {28, "Azucar", 100, "GR"},
    {28, "Vainilla", 15, "ML"},

    // 29 TACOS PAPALOAPAN
    {29, "COCHINITA PAPALOAPAN", 120, "GR"},
    {29, "Tortilla de maiz", 3, "PZA"},
    {29, "ENCURTIDO COL MORADA", 20, "GR"},
    {29, "SALSA MACHA", 15, "GR"},
    {29, "CREMOSO DE AGUACATE", 30, "GR"},
    {29, "Cilantro", 2, "GR"},
    {29, "Rabano", 5, "GR"},
    {29, "ESQUITES DE MAIZ", 40, "GR"},
};

} // namespace

// Joins the two tables with a nested loop, reading the whole recipe table once per dish. That is
// cheap for 29 dishes and a few hundred lines, and it needs no index or sorted input. Dish 7, for
// example, picks up the four lines tagged 7: 250 GR of ribs, 100 GR of purée, 15 GR of salad and 4
// tortillas, in that order. A dish with no lines would still be in the menu, with an empty recipe.
DishList buildSeedMenu()
{
    DishList menu;
    // The size comes from the table itself, so a dish added there needs no second number changed
    // here, and the list does not have to grow while it is filled.
    menu.reserve(std::size(kDishes));
    // Table order becomes menu order; there is no sorting by id afterwards.
    for (const DishRow &dish : kDishes) {
        // Declared inside the loop so that each dish starts with an empty recipe. This vector is
        // moved away at the end of the pass, and a shared one would have to be reset before it
        // could be used again.
        std::vector<DishIngredient> recipe;
        // The scan does not stop when the tag changes, so the result does not depend on the lines
        // of a dish standing together. Their order relative to each other does count, because it
        // becomes the order of the recipe.
        for (const RecipeRow &row : kRecipes) {
            // Each matching line is built directly in the vector. fromUtf8() makes a QString with
            // its own data, so the finished recipe does not point back into the table.
            if (row.dishId == dish.id)
                recipe.emplace_back(QString::fromUtf8(row.nombre), double(row.cantidad),
                                    QString::fromUtf8(row.unidad));
        }
        // The Dish takes over the collected lines by move instead of copying their strings, so
        // recipe must not be read after this statement. The list then owns the Dish through the
        // unique pointer.
        menu.push_back(std::make_unique<Dish>(dish.id, QString::fromUtf8(dish.nombre),
                                              std::move(recipe)));
    }
    // Returned by value, which hands the ownership of every dish to the caller without copying any
    // of them; the dishes are destroyed along with the list unless they are moved out of it.
    return menu;
}

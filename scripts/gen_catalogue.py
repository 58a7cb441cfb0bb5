#!/usr/bin/env python3
"""Writes src/data/seed_inventory.cpp, the fixed seed catalogue of both branches.

One-off generator, kept for reference: the program holds the table it writes as literal data
and computes nothing at run time. Run it from anywhere (python3, standard library only); the
output is the same on every run.

How the figures come about:
  1. every product gets its unit, minimum, maximum and price from its category (with the
     hand-set exceptions below), the same in both branches;
  2. per branch and area a stock status is drawn for every product so that the branch opens
     with the agreed number of products to order, to review and in good shape;
  3. starting stock, entries and outputs are chosen to give that status, with outputs never
     above entries, about seven rows in ten without outputs and only a handful of rows whose
     entries exceed the starting stock.
The hand-counted rows (FIXED_ROWS) are copied as they are.
"""

import math
import os
import random
from collections import Counter

SEED = 20240611
BRANCHES = ("quintalva", "mallTorrenzaPlaza")
AREAS = ("cocina", "barra", "servicio")

# Products of each area, by category, in catalogue order.
CATALOGUE = [
    ("cocina", [
        ("General", [
            "PRODUCTO",
        ]),
        ("CARNES", [
            "Cordero", "Res Brazuelo", "Pierna de Cerdo", "Tocino Barriguero", "Pollo Entero",
            "Pechuga de Pollo", "Chamorro de Cerdo", "Lengua de Res", "Grasa de Cerdo",
            "Costilla de Cordero", "Chuleton de Cerdo",
        ]),
        ("PESCADOS Y MARISCOS", [
            "Cabezas de pescado", "Camarón Crudo", "Camaron gobernador 80 GR",
            "Cascara de camaron", "Ceviche de Pescado 100 GR", "Filete de Robalo", "Gamba Entera",
            "Pescado Zarandeado 200 GR", "Pulpo", "Taco Pulpo 120 GR", "Taco Baja 100 GR",
            "Salmon",
        ]),
        ("LÁCTEOS", [
            "Quesito", "Queso Crema", "Queso Mozzarella", "Queso Cheddar", "Mantequilla", "Leche",
            "Crema de Leche", "Helado de vainilla", "Lechera", "Crema Agria",
        ]),
        ("FRUTAS Y VERDURAS", [
            "Aguacate Hass", "Ajo", "Arandanos", "Brocoli", "Camote", "Cebolla Blanca",
            "Cebolla Morada", "Champiñones", "Chile Dulce", "Chile Jalapeño", "Cilantro",
            "Col Blanca", "Col Morada", "Coliflor", "Durazno", "Espinaca", "Fresa", "Hierba Buena",
            "Hoja de Aguacate", "Hoja de Plátano", "Limón", "Choclo Blanco Desgranado", "Mango",
            "Manzana Roja", "Maracuya Pulpa", "Miltomate", "Naranja", "Papa", "Pepino", "Pera",
            "Perejil", "Pimiento Morron", "Piña", "Plátano Macho", "Rábano", "Lechuga Crespa",
            "Sandia", "Tomate Cherry", "Tomate", "Zanahoria", "Zanahoria Baby", "Mezclum baby",
            "Hojas de Sorrel", "Mix de Flores", "Acelga de Colores",
        ]),
        ("CHILES SECOS", [
            "Chile Juaguillo", "Chile Árbol", "Chile Ancho", "Chile Chipotle", "Chile Carolina",
            "Chile Morita",
        ]),
        ("ABARROTES", [
            "Aceite Fry Oleico", "Aceite Vegetal", "Achiote Grano", "Achiote Pasta",
            "Ajonjoli Blanco", "Ajonjoli Negro", "Almendra", "Alumino", "Arroz", "Azucar",
            "Bolsas para Empacar 10 x14", "Cacahuate", "Canela Polvo", "Canela Raja",
            "Chile en Polvo", "Cocoa", "Clavo de Olor", "Comino", "Esencia de Vainilla",
            "Frijol Negro", "Hersheys", "Harina de Trigo", "Huevos", "Mayonesa", "Miel de Agave",
            "Mostaza", "Nuez", "Oregano Escama", "Wypall blanco", "Wypall Cafe", "Pasas",
            "Pimienta Chica", "Pimienra Gorda", "Polvo para Hornear", "Queso Cheddar", "Sal Fina",
            "Vinagre Blanco", "Vinipel",
        ]),
        ("INSUMOS ESPECIALES", [
            "Madera p/Horno", "Petate", "ULC", "Hipoclorito", "Tierra Negra", "Guantes", "Hielo",
            "Tortillas de Maiz", "Nachos", "Tortillas de Harina", "Barbacoa de Cordero",
            "Barbacoa de Pollo", "Birria de Res", "Cochinita Pibil", "Papaloapan", "Adobo Pastor",
            "Adobo Quesabirria", "Adobo Zrandeado", "Adobo de Barbacoa", "Adobo de Birria",
            "Adobo de Cochinita", "Base Verde de Miltomate", "Cevciche Chicharron",
            "Chamorro de Cerdo Cocido", "Chicharron Cocido", "Consome de Birria", "Fondo de Pollo",
            "Frijol Cocido", "Lengua de Res Cocida", "Maiz Cocido", "Pure Istmeño",
            "Pure de Platano", "Sopa de Piedra", "Sopa de Tortilla", "Pure de Camote",
            "Combo Alitas",
        ]),
    ]),
    ("barra", [
        ("General", [
            "PRODUCTO",
        ]),
        ("BEBIDAS", [
            "Agua", "Agua con gas", "Soda bretaña", "Hatsu amarillo", "Hatsu negro",
            "Hatsu blanco", "Seven Up", "Manzana Postobon", "Colombiana", "Canada dry",
            "Coca cola", "Coca cola zero", "Soda schweppes", "Juniper durazno", "Juniper rosas",
            "Juniper ginger beer", "Juniper toronja", "Soda hatsu rose",
        ]),
        ("VINOS", [
            "lambrusco rose", "lambrusco blanco", "lambrusco tinto", "Piccini reserva",
            "Torrebrava crianza", "Torrebrava verdejo", "La vastera cabernet franc", "Pradolino",
            "Veuve clicqueot rose", "Olas del sur merlot", "Olas del sur cabernet",
            "Olas del sur carmenere", "Olas del sur chadonnay", "Olas del sur rose",
            "Rosaleda merlot", "Rosaleda cabernet", "Rosaleda rose", "Rosaleda blanco",
            "Muchomas tinto", "Viña peña tempranillo", "Viña peña rose", "Viña peña blanco",
        ]),
        ("CERVEZAS", [
            "Corona", "Lumbrera", "Club dorada", "Tres cordillera negra", "Tres cordillera mulata",
            "Tres cordillera rosada", "Sol", "Modelo negra", "Modelo", "Heineken",
        ]),
        ("LICORES", [
            "Buchanans deluxe 12 años", "Buchanans master", "Buchanans two souls",
            "Buchanans 18 años", "Old parr 12 años", "Chivas 12 años", "Chivas mizonara",
            "Chivas 13 años", "Chivas 18 años", "Caldas 8 años", "Media 8 años caldas",
            "Botella medellin 8 años", "Media medellin 8 años", "Ron hechicera",
            "Marcabel especial", "Marcabel blanco", "Marcabel tradicional", "1800 reposado",
            "1800 cristalino", "1800 silver", "Sierrazul blanco", "Sierrazul reposado",
            "Sierrazul añejo", "Maestro dobel", "Sierrazul 70", "Patron blanco", "Patron reposado",
            "Patron añejo", "Jimador cristalino", "Jimador reposado", "Jimador silver",
            "Mezcal union", "Mezcal monte lobos", "Mezcal 7 misterios", "Mezcal ojo de tigre",
            "Mezcal 400 conejos", "Triple sec azul", "Aperol", "Ancho reyes", "Baileys",
            "Tanqueray", "Monkey 47", "Pisco barsol", "Pisco tabernero", "Hennessy",
            "Vodka barato", "Absolut", "Botella aguardiente rojo", "Media aguardiente rojo",
            "Botella aguadiente azul", "Media aguardiente azul", "Botella aguardiente verde",
            "Media aguardiente verde", "Gin wan guld", "Amaretto", "Orvando",
            "tequila centenario blanco", "Tequila centenario reposado",
            "Ron bacardi carta blanca garrafa", "Triple Sec", "APERITIVO BLACK JACK",
        ]),
        ("FRUVER", [
            "Limón", "Naranja", "Fresas", "Mora", "Piña", "Sandia", "Maracuya", "Lulo", "Mango",
            "Albahaca", "Romero", "Manzana verde", "Arandanos", "Hierbabuena",
        ]),
        ("INSUMOS BARRA", [
            "Sal", "Tajin", "Aji", "Wypall", "Leche", "Clamato", "Chamoy", "Zumo de limon",
            "Zumo de naranja", "Lecherita", "Azucar", "lychees", "Hielo", "CANELA ASTILLA", "Cafe",
            "Arroz",
        ]),
        ("PULPAS", [
            "TAMARINDO", "MANDARINA", "MANGO BICHE", "MANGO MADURO", "MARACUYÁ", "FRESA",
            "FLOR DE JAMAICA",
        ]),
    ]),
    ("servicio", [
        ("General", [
            "PRODUCTO",
        ]),
        ("CRISTALERÍA", [
            "Copa Vino Tinto", "Copa Vino Blanco", "Copa Espumante", "Vaso Agua",
            "Vaso Trago Largo", "Vaso Mezcal", "Tarro Cerveza", "Caballito", "Jarra Agua",
        ]),
        ("CUBERTERÍA", [
            "Tenedor Mesa", "Cuchillo Mesa", "Cuchara Sopa", "Cuchara Postre", "Pinza para tacos",
            "Mantel Mesa 4p", "Mantel Mesa 6p", "Servilleta de tela", "Cubre Mantel",
        ]),
        ("MENAJE / OPERACIÓN", [
            "Tabla Presentación", "Charola Servicio", "Charol Cuenta", "Dispensador Salsas",
            "Salero", "Canasta Pan",
        ]),
        ("CONSUMIBLES", [
            "Servilletas papel", "Individuales papel", "Palillos", "Limpia mesas (paño)",
        ]),
    ]),
]

# Opening stock status per branch and area: (pedir, revisar, ok).
STATUS_TARGETS = {
    "quintalva": {"cocina": (59, 48, 52), "barra": (67, 31, 51), "servicio": (9, 7, 13)},
    "mallTorrenzaPlaza": {"cocina": (53, 49, 57), "barra": (73, 23, 53), "servicio": (7, 13, 9)},
}
ROWS_WITHOUT_OUTPUTS = 472  # of 674, about seven in ten
ROWS_ENTRIES_ABOVE_START = 22

# Hand-counted rows, by catalogue position (the first branch's id):
# name, unit, minimum, maximum, price (None: no price), first branch and second branch figures
# as (starting stock, entries, outputs).
FIXED_ROWS = {
    1: ("PRODUCTO", "UNID", 0, 1, None, (0, 0, 0), (0, 0, 0)),
    160: ("PRODUCTO", "UNID", 0, 1, None, (1, 0, 0), (0, 0, 0)),
    309: ("PRODUCTO", "UNID", 0, 1, None, (1, 0, 0), (0, 0, 0)),
    2: ("Cordero", "GR", 10000, 50000, 39000, (49649, 13145, 7719), (34886, 16998, 0)),
    3: ("Res Brazuelo", "GR", 10000, 50000, 31900, (1590, 755, 159), (34233, 13302, 0)),
    4: ("Pierna de Cerdo", "GR", 10000, 50000, 18000, (19053, 12745, 0), (16911, 4243, 2486)),
    5: ("Tocino Barriguero", "GR", 20000, 50000, 26000, (43173, 6876, 0), (40773, 10369, 0)),
    6: ("Pollo Entero", "GR", 10000, 50000, 18500, (15096, 2228, 1105), (35327, 12547, 0)),
    7: ("Pechuga de Pollo", "GR", 10000, 50000, 35000, (6540, 1935, 0), (16217, 11525, 1637)),
    8: ("Chamorro de Cerdo", "GR", 5000, 20000, 14000, (20267, 5152, 3810), (15294, 6309, 0)),
    9: ("Lengua de Res", "GR", 3000, 10000, 28000, (9702, 1226, 0), (6501, 5158, 1822)),
    10: ("Grasa de Cerdo", "GR", 5000, 40000, 10000, (24268, 17704, 1697), (3040, 919, 0)),
    11: ("Costilla de Cordero", "GR", 2000, 5000, 50000, (126, 76, 0), (2839, 3134, 478)),
    12: ("Chuleton de Cerdo", "PZA", 5, 30, None, (8, 8, 2), (21, 12, 3)),
    35: ("Aguacate Hass", "GR", 10000, 60000, 6000, (23383, 11005, 2483), (16514, 13481, 0)),
    40: ("Cebolla Blanca", "GR", 5000, 25000, 4000, (13979, 11735, 0), (1171, 367, 0)),
    45: ("Cilantro", "GR", 1000, 4000, 12000, (2264, 2066, 0), (3951, 745, 445)),
    55: ("Limón", "GR", 5000, 30000, 6000, (11807, 3674, 0), (28551, 10652, 6266)),
    63: ("Pepino", "GR", 500, 2000, 2300, (1126, 1126, 212), (1910, 587, 245)),
    73: ("Tomate", "GR", 10000, 60000, 3500, (16282, 1446, 0), (6079, 3813, 0)),
    99: ("Canela Raja", "GR", 200, 2000, 250000, (141, 67, 16), (1037, 251, 126)),
    100: ("Chile en Polvo", "GR", 2000, 2000, None, (1839, 298, 0), (1851, 169, 0)),
    111: ("Mostaza", "GR", 3770, 3770, None, (2967, 1342, 0), (1224, 464, 0)),
    133: ("Tortillas de Harina", "PAQ", 5, 30, 27000, (3, 2, 1), (8, 7, 2)),
    135: ("Barbacoa de Pollo", "GR", 5000, 20000, None, (12234, 8312, 0), (19095, 1294, 0)),
    136: ("Birria de Res", "GR", 5000, 20000, None, (14847, 4138, 780), (17051, 5785, 0)),
    137: ("Cochinita Pibil", "GR", 5000, 20000, None, (16692, 3565, 0), (1540, 761, 244)),
    201: ("Corona", "UND", 24, 48, 3500, (27, 7, 4), (7, 5, 2)),
    250: ("Baileys", "UND", 1, 1, None, (1, 0, 0), (1, 0, 0)),
    272: ("Limón", "GR", 2000, 4000, None, (34, 3, 0), (19, 6, 3)),
}

# Counting unit: the category's usual unit, then the products counted otherwise.
UNIT_BY_CATEGORY = {
    "General": "UNID",
    "CARNES": "GR",
    "PESCADOS Y MARISCOS": "GR",
    "LÁCTEOS": "GR",
    "FRUTAS Y VERDURAS": "GR",
    "CHILES SECOS": "GR",
    "ABARROTES": "GR",
    "INSUMOS ESPECIALES": "GR",
    "BEBIDAS": "UND",
    "VINOS": "UND",
    "CERVEZAS": "UND",
    "LICORES": "UND",
    "FRUVER": "GR",
    "INSUMOS BARRA": "GR",
    "PULPAS": "ML",
    "CRISTALERÍA": "UND",
    "CUBERTERÍA": "UND",
    "MENAJE / OPERACIÓN": "UND",
    "CONSUMIBLES": "UND",
}
UNIT_EXCEPTIONS = {
    "CARNES": {"Chuleton de Cerdo": "PZA"},
    "PESCADOS Y MARISCOS": {
        # ready portions are counted one by one; whole prawns by the piece
        "Camaron gobernador 80 GR": "UND", "Ceviche de Pescado 100 GR": "UND",
        "Pescado Zarandeado 200 GR": "UND", "Taco Pulpo 120 GR": "UND",
        "Taco Baja 100 GR": "UND", "Gamba Entera": "PZA",
    },
    "LÁCTEOS": {
        "Leche": "ML", "Crema de Leche": "ML", "Helado de vainilla": "ML", "Lechera": "LATA",
    },
    "FRUTAS Y VERDURAS": {
        "Maracuya Pulpa": "ML",
        # baby leaves and flowers come in clamshell domes
        "Mezclum baby": "DOMO", "Hojas de Sorrel": "DOMO", "Mix de Flores": "DOMO",
        "Acelga de Colores": "DOMO",
    },
    "ABARROTES": {
        "Aceite Fry Oleico": "ML", "Aceite Vegetal": "ML", "Esencia de Vainilla": "ML",
        "Hersheys": "ML", "Miel de Agave": "ML", "Vinagre Blanco": "ML",
        "Arroz": "KG", "Azucar": "KG", "Frijol Negro": "KG", "Harina de Trigo": "KG",
        "Sal Fina": "KG",
        "Alumino": "ROLLO", "Vinipel": "ROLLO",
        "Wypall blanco": "PQ", "Wypall Cafe": "PQ",
        "Bolsas para Empacar 10 x14": "PAQ",
        "Huevos": "UND",
    },
    "INSUMOS ESPECIALES": {
        "Madera p/Horno": "KG", "Hielo": "KG", "Tortillas de Maiz": "KG",
        "Petate": "MT", "Guantes": "CJ", "Tierra Negra": "UND", "Nachos": "UND",
        "Tortillas de Harina": "PAQ", "Combo Alitas": "pza",
        "ULC": "ML", "Hipoclorito": "ML", "Base Verde de Miltomate": "ML",
        "Consome de Birria": "ML", "Fondo de Pollo": "ML", "Sopa de Piedra": "ML",
        "Sopa de Tortilla": "ML",
    },
    "LICORES": {
        # house pours, counted by the millilitre
        "Ron hechicera": "ML", "Triple sec azul": "ML", "Aperol": "ML", "Ancho reyes": "ML",
        "Pisco tabernero": "ML", "Vodka barato": "ML", "Amaretto": "ML", "Orvando": "ML",
        "Ron bacardi carta blanca garrafa": "ML", "Triple Sec": "ML",
        "APERITIVO BLACK JACK": "ML",
    },
    "INSUMOS BARRA": {
        "Wypall": "UND", "Leche": "ML", "Clamato": "ML", "Chamoy": "ML", "Zumo de limon": "ML",
        "Zumo de naranja": "ML", "Lecherita": "ML", "Hielo": "KG",
    },
}
UNITS_PER_BRANCH = {
    "UND": 137, "GR": 131, "ML": 41, "KG": 9, "DOMO": 4, "UNID": 3, "PZA": 2, "PAQ": 2,
    "ROLLO": 2, "PQ": 2, "MT": 1, "pza": 1, "LATA": 1, "CJ": 1,
}

# Minimum choices and maximum-to-minimum ratios by category and unit.
LEVEL_PROFILES = {
    ("PESCADOS Y MARISCOS", "GR"): ([2000, 3000, 5000], [2, 2.5, 3, 4]),
    ("PESCADOS Y MARISCOS", "UND"): ([10, 15, 20], [2, 3]),
    ("PESCADOS Y MARISCOS", "PZA"): ([12], [3]),
    ("LÁCTEOS", "GR"): ([1000, 2000, 3000, 5000], [2, 2.5, 3]),
    ("LÁCTEOS", "ML"): ([2000, 4000, 5000], [2, 3]),
    ("LÁCTEOS", "LATA"): ([4], [3]),
    ("FRUTAS Y VERDURAS", "GR"): ([1000, 2000, 3000, 5000], [2, 2.5, 3, 3, 4]),
    ("FRUTAS Y VERDURAS", "ML"): ([2000], [3]),
    ("FRUTAS Y VERDURAS", "DOMO"): ([2, 3], [2, 3]),
    ("CHILES SECOS", "GR"): ([200, 250, 300, 500], [2, 3, 4]),
    ("ABARROTES", "GR"): ([100, 200, 250, 500, 1000], [2, 2.5, 3, 4, 5]),
    ("ABARROTES", "ML"): ([1000, 2000, 3000, 5000], [2, 3]),
    ("ABARROTES", "KG"): ([5, 10, 20], [2, 3]),
    ("ABARROTES", "ROLLO"): ([2], [3]),
    ("ABARROTES", "PQ"): ([2, 3], [2, 3]),
    ("ABARROTES", "PAQ"): ([2], [3]),
    ("ABARROTES", "UND"): ([3], [3]),
    ("INSUMOS ESPECIALES", "GR"): ([2000, 3000, 5000], [2, 3, 4]),
    ("INSUMOS ESPECIALES", "ML"): ([2000, 3000, 5000], [2, 3]),
    ("INSUMOS ESPECIALES", "KG"): ([5, 10], [3]),
    ("INSUMOS ESPECIALES", "UND"): ([2, 5], [3]),
    ("INSUMOS ESPECIALES", "MT"): ([5], [3]),
    ("INSUMOS ESPECIALES", "CJ"): ([2], [3]),
    ("INSUMOS ESPECIALES", "pza"): ([10], [3]),
    ("BEBIDAS", "UND"): ([6, 12, 24], [2, 3]),
    ("VINOS", "UND"): ([2, 3, 4, 6], [2, 3]),
    ("CERVEZAS", "UND"): ([12, 24], [2]),
    ("LICORES", "UND"): ([1, 2, 3], [2, 3]),
    ("LICORES", "ML"): ([750, 1000, 1500], [2, 3]),
    ("FRUVER", "GR"): ([1000, 2000, 3000], [2, 3]),
    ("INSUMOS BARRA", "GR"): ([500, 1000, 2000], [2, 3]),
    ("INSUMOS BARRA", "ML"): ([1000, 2000, 3000], [2, 3]),
    ("INSUMOS BARRA", "UND"): ([2], [3]),
    ("INSUMOS BARRA", "KG"): ([20], [3]),
    ("PULPAS", "ML"): ([1000, 2000], [2, 3]),
    ("CRISTALERÍA", "UND"): ([24, 36, 48], [2, 2.5]),
    ("CUBERTERÍA", "UND"): ([40, 60, 80], [2, 2.5]),
    ("MENAJE / OPERACIÓN", "UND"): ([6, 10, 12], [2, 3]),
    ("CONSUMIBLES", "UND"): ([5, 10], [3]),
}
# Herbs and leaves are bought by the handful.
LIGHT_PRODUCE = {"Ajo", "Hierba Buena", "Hoja de Aguacate", "Hoja de Plátano", "Perejil",
                 "Espinaca", "Zanahoria Baby", "Rábano", "Albahaca", "Romero", "Hierbabuena"}
LIGHT_PROFILE = ([200, 250, 500], [2, 3, 4])
# Products whose levels are set by hand: (minimum, maximum).
LEVEL_EXCEPTIONS = {
    # single bottles kept on the shelf
    **{name: (1, 1) for name in (
        "Buchanans two souls", "Buchanans 18 años", "Chivas mizonara", "Chivas 13 años",
        "Chivas 18 años", "1800 cristalino", "Sierrazul 70", "Maestro dobel", "Patron añejo",
        "Mezcal 7 misterios", "Mezcal 400 conejos", "Monkey 47", "Hennessy")},
    "Veuve clicqueot rose": (2, 2),
    "Jarra Agua": (6, 6),
    "Servilletas papel": (100, 2000),
    "Individuales papel": (200, 600),
    "Pinza para tacos": (10, 20),
    "Mantel Mesa 4p": (10, 30),
    "Mantel Mesa 6p": (6, 18),
    "Servilleta de tela": (40, 120),
    "Cubre Mantel": (10, 30),
    "Salero": (20, 40),
    "Madera p/Horno": (50, 150),
}

# Price of one unit, for the products that have one.
PRICES = {
    "PESCADOS Y MARISCOS": {
        "Cabezas de pescado": 9000, "Camarón Crudo": 62000, "Cascara de camaron": 8000,
        "Filete de Robalo": 68000, "Gamba Entera": 7500, "Pulpo": 72000, "Salmon": 85000,
    },
    "LÁCTEOS": {
        "Quesito": 24000, "Queso Crema": 22000, "Queso Mozzarella": 31000,
        "Queso Cheddar": 38000, "Mantequilla": 34000, "Leche": 4200, "Crema de Leche": 15000,
        "Helado de vainilla": 18000, "Lechera": 9800, "Crema Agria": 19000,
    },
    "FRUTAS Y VERDURAS": {
        "Ajo": 14000, "Arandanos": 38000, "Brocoli": 7000, "Cebolla Morada": 4800,
        "Champiñones": 16000, "Chile Dulce": 6500, "Chile Jalapeño": 7200, "Col Blanca": 2800,
        "Col Morada": 3600, "Coliflor": 5200, "Durazno": 9500, "Espinaca": 8800,
        "Fresa": 11000, "Hierba Buena": 15000, "Choclo Blanco Desgranado": 9000,
        "Mango": 5500, "Manzana Roja": 8200, "Maracuya Pulpa": 9000, "Miltomate": 7800,
        "Naranja": 3200, "Papa": 2900, "Pera": 8600, "Perejil": 11000,
        "Pimiento Morron": 9900, "Piña": 3400, "Plátano Macho": 3100, "Rábano": 5000,
        "Lechuga Crespa": 6200, "Sandia": 2600, "Tomate Cherry": 9400, "Zanahoria": 2700,
        "Zanahoria Baby": 13500, "Mezclum baby": 12500, "Hojas de Sorrel": 16000,
        "Mix de Flores": 21000, "Acelga de Colores": 14500,
    },
    "CHILES SECOS": {
        "Chile Juaguillo": 42000, "Chile Árbol": 38000, "Chile Ancho": 52000,
        "Chile Chipotle": 68000, "Chile Carolina": 120000, "Chile Morita": 56000,
    },
    "ABARROTES": {
        "Aceite Fry Oleico": 12500, "Aceite Vegetal": 8900, "Achiote Pasta": 26000,
        "Ajonjoli Negro": 34000, "Almendra": 58000, "Alumino": 42000, "Arroz": 4300,
        "Azucar": 3900, "Bolsas para Empacar 10 x14": 8500, "Cacahuate": 17000,
        "Canela Polvo": 64000, "Clavo de Olor": 135000, "Comino": 78000,
        "Esencia de Vainilla": 46000, "Frijol Negro": 9200, "Hersheys": 27000,
        "Huevos": 16500, "Mayonesa": 15500, "Miel de Agave": 48000, "Nuez": 92000,
        "Oregano Escama": 54000, "Pasas": 24000, "Pimienta Chica": 98000,
        "Pimienra Gorda": 86000, "Polvo para Hornear": 21000, "Queso Cheddar": 36000,
        "Sal Fina": 2800, "Vinagre Blanco": 5400,
    },
    "INSUMOS ESPECIALES": {"Tortillas de Maiz": 5200, "Nachos": 11800},
}
PRICED_PER_BRANCH = 108


def build_products(rng):
    """The 337 products with what both branches share."""
    products = []
    position = 0
    for area, categories in CATALOGUE:
        for categoria, names in categories:
            for nombre in names:
                position += 1
                fixed = FIXED_ROWS.get(position)
                if fixed:
                    assert fixed[0] == nombre, (position, nombre)
                    _, unidad, minimo, maximo, precio = fixed[:5]
                else:
                    unidad = UNIT_EXCEPTIONS.get(categoria, {}).get(
                        nombre, UNIT_BY_CATEGORY[categoria])
                    minimo, maximo = levels(rng, categoria, nombre, unidad)
                    precio = PRICES.get(categoria, {}).get(nombre)
                products.append({
                    "position": position, "area": area, "categoria": categoria,
                    "nombre": nombre, "unidad": unidad, "minimo": minimo, "maximo": maximo,
                    "precio": precio,
                })
    return products


def levels(rng, categoria, nombre, unidad):
    if nombre in LEVEL_EXCEPTIONS:
        return LEVEL_EXCEPTIONS[nombre]
    if nombre in LIGHT_PRODUCE and unidad == "GR":
        mins, ratios = LIGHT_PROFILE
    else:
        mins, ratios = LEVEL_PROFILES[(categoria, unidad)]
    minimo = rng.choice(mins)
    maximo = round(minimo * rng.choice(ratios))
    if maximo == minimo + 1:  # leave room for a stock between the two
        maximo += 1
    return minimo, maximo


def can_review(product):
    return product["maximo"] - product["minimo"] >= 2


def status_of(product, figures):
    stock = max(0, figures[0] + figures[1] - figures[2])
    if stock <= product["minimo"]:
        return "pedir"
    if stock >= product["maximo"]:
        return "ok"
    return "revisar"


def draw_statuses(rng, products, branch_index):
    """Per area, one status per product meeting the branch's targets."""
    branch = BRANCHES[branch_index]
    statuses = {}
    for area in AREAS:
        in_area = [p for p in products if p["area"] == area]
        wanted = dict(zip(("pedir", "revisar", "ok"), STATUS_TARGETS[branch][area]))
        free = []
        for p in in_area:
            fixed = FIXED_ROWS.get(p["position"])
            if fixed:
                s = status_of(p, fixed[5 + branch_index])
                statuses[p["position"]] = s
                wanted[s] -= 1
            else:
                free.append(p)
        assert min(wanted.values()) >= 0, (branch, area, wanted)
        drawn = [s for s in ("pedir", "revisar", "ok") for _ in range(wanted[s])]
        rng.shuffle(drawn)
        # A product whose maximum is next to its minimum cannot sit between them.
        for i, p in enumerate(free):
            if drawn[i] == "revisar" and not can_review(p):
                j = next(j for j, q in enumerate(free)
                         if drawn[j] != "revisar" and can_review(q))
                drawn[i], drawn[j] = drawn[j], drawn[i]
        for p, s in zip(free, drawn):
            statuses[p["position"]] = s
    return statuses


def draw_stock(rng, product, status):
    lo, hi = product["minimo"], product["maximo"]
    if status == "pedir":
        if lo < 5:  # a few bottles or pieces: now and then the shelf is empty
            return 0 if rng.random() < 0.25 else rng.randint(1, lo)
        return rng.randint(max(1, round(lo * 0.15)), lo)
    if status == "revisar":
        return rng.randint(lo + 1, hi - 1)
    first = max(hi, lo + 1)
    return rng.randint(first, max(first, round(hi * 1.3)))


def split(rng, stock, with_outputs, entries_above_start):
    """(starting stock, entries, outputs) adding up to the stock."""
    if stock == 0:
        return 0, 0, 0
    if entries_above_start:
        while True:
            entradas = rng.randint(stock // 2 + 1, max(stock // 2 + 1, math.ceil(stock * 0.8)))
            salidas = max(1, round(entradas * rng.uniform(0.05, 0.3))) if with_outputs else 0
            inicial = stock - entradas + salidas
            if entradas > inicial and salidas <= entradas:
                return inicial, entradas, salidas
    if with_outputs:
        entradas = max(1, round(stock * rng.uniform(0.05, 0.45)))
        salidas = max(1, round(entradas * rng.uniform(0.1, 0.7)))
        return stock - entradas + salidas, entradas, salidas
    if rng.random() < 0.12:
        return stock, 0, 0
    entradas = round(stock * rng.uniform(0.05, 0.45))
    return stock - entradas, entradas, 0


def build_rows(rng, products):
    rows = []
    for b, branch in enumerate(BRANCHES):
        statuses = draw_statuses(rng, products, b)
        for p in products:
            fixed = FIXED_ROWS.get(p["position"])
            row = dict(p, id=p["position"] + b * len(products), sede=branch,
                       fixed=fixed is not None, status=statuses[p["position"]])
            if fixed:
                row["figures"] = fixed[5 + b]
            else:
                row["stock"] = draw_stock(rng, p, row["status"])
            rows.append(row)

    free = [r for r in rows if not r["fixed"]]
    fixed_rows = [r for r in rows if r["fixed"]]
    already_above = sum(1 for r in fixed_rows if r["figures"][1] > r["figures"][0])
    already_without = sum(1 for r in fixed_rows if r["figures"][2] == 0)
    above = set(id(r) for r in rng.sample([r for r in free if r["stock"] >= 3],
                                          ROWS_ENTRIES_ABOVE_START - already_above))
    must_be_without = [r for r in free if r["stock"] == 0]
    others = [r for r in free if r["stock"] != 0]
    without = set(id(r) for r in must_be_without)
    without |= set(id(r) for r in rng.sample(
        others, ROWS_WITHOUT_OUTPUTS - already_without - len(must_be_without)))
    for r in free:
        r["figures"] = split(rng, r["stock"], id(r) not in without, id(r) in above)
        assert status_of(r, r["figures"]) == r["status"], r
    return rows


def check(rows):
    assert len(rows) == 674
    for b, branch in enumerate(BRANCHES):
        mine = [r for r in rows if r["sede"] == branch]
        assert Counter(r["unidad"] for r in mine) == Counter(UNITS_PER_BRANCH)
        assert sum(1 for r in mine if r["precio"] is not None) == PRICED_PER_BRANCH
        assert sum(1 for r in mine if r["minimo"] == r["maximo"]) == 18
        for area in AREAS:
            got = Counter(status_of(r, r["figures"]) for r in mine if r["area"] == area)
            assert tuple(got[s] for s in ("pedir", "revisar", "ok")) == \
                STATUS_TARGETS[branch][area], (branch, area, got)
    prices = [r["precio"] for r in rows if r["precio"] is not None]
    assert min(prices) == 2300 and max(prices) == 250000
    assert sum(1 for p in prices if p in (2300, 250000)) == 4
    for r in rows:
        inicial, entradas, salidas = r["figures"]
        assert 0 <= salidas <= entradas and inicial >= 0
        if r["nombre"] != "PRODUCTO":
            assert 1 <= r["minimo"] <= r["maximo"] <= 20 * r["minimo"], r
    assert sum(1 for r in rows if r["figures"][2] == 0) == ROWS_WITHOUT_OUTPUTS
    assert sum(1 for r in rows if r["figures"][1] > r["figures"][0]) == ROWS_ENTRIES_ABOVE_START


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def render(rows):
    out = [
        "// The seed catalogue of both branches: 337 products per branch, the second branch",
        "// repeating the first product by product. Written by scripts/gen_catalogue.py; the",
        "// table is the data, so change it here or regenerate it, never compute it at run time.",
        "",
        '#include "seed_inventory.h"',
        "",
        "#include <iterator>",
        "#include <optional>",
        "",
        "namespace {",
        "",
        "using enum InventoryArea;",
        "using enum InventorySede;",
        "",
        "constexpr std::nullopt_t sinPrecio = std::nullopt;",
        "",
        "// One item: the columns in the order of the constructor's fields, quantities in `unidad`.",
        "struct SeedRow {",
        "    int id;",
        "    InventorySede sede;",
        "    InventoryArea area;",
        "    const char *categoria;",
        "    const char *nombre;",
        "    const char *unidad;",
        "    double inventarioInicial;",
        "    double entradas;",
        "    double salidas;",
        "    double minimo;",
        "    double maximo;",
        "    std::optional<double> precioUnitario;",
        "};",
        "",
        "// clang-format off",
        "// id, sede, area, categoria, nombre, unidad, inventarioInicial, entradas, salidas, minimo,",
        "// maximo, precioUnitario",
        "constexpr SeedRow kRows[] = {",
    ]
    block = []

    def flush():
        if not block:
            return
        cells = []
        for r in block:
            ini, ent, sal = r["figures"]
            cells.append([
                f"{r['id']},", f"{r['sede']},", f"{r['area']},", cpp_string(r["categoria"]) + ",",
                cpp_string(r["nombre"]) + ",", cpp_string(r["unidad"]) + ",",
                f"{ini},", f"{ent},", f"{sal},", f"{r['minimo']},", f"{r['maximo']},",
                "sinPrecio" if r["precio"] is None else str(r["precio"]),
            ])
        widths = [max(len(c[i]) for c in cells) for i in range(len(cells[0]))]
        numeric = {0, 6, 7, 8, 9, 10, 11}
        for c in cells:
            parts = [c[i].rjust(widths[i]) if i in numeric else c[i].ljust(widths[i])
                     for i in range(len(c))]
            out.append("    {" + " ".join(parts).rstrip() + "},")
        block.clear()

    previous = None
    for r in rows:
        key = (r["sede"], r["area"], r["categoria"])
        if key != previous:
            flush()
            out.append(f"    // {r['sede']} · {r['area']} · {r['categoria']}")
            previous = key
        block.append(r)
    flush()
    out += [
        "};",
        "// clang-format on",
        "",
        "} // namespace",
        "",
        "std::vector<std::unique_ptr<InventoryItem>> buildSeedInventory()",
        "{",
        "    std::vector<std::unique_ptr<InventoryItem>> items;",
        "    items.reserve(std::size(kRows));",
        "    for (const SeedRow &row : kRows) {",
        "        items.push_back(std::make_unique<InventoryItem>(row.id, QString::fromUtf8(row.nombre),",
        "            QString::fromUtf8(row.categoria), row.area, row.sede, QString::fromUtf8(row.unidad),",
        "            row.minimo, row.maximo, row.precioUnitario, row.inventarioInicial, row.entradas,",
        "            row.salidas));",
        "    }",
        "    return items;",
        "}",
        "",
    ]
    return "\n".join(out)


def main():
    rng = random.Random(SEED)
    products = build_products(rng)
    rows = build_rows(rng, products)
    check(rows)
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "data",
                          "seed_inventory.cpp")
    with open(target, "w", encoding="utf-8") as f:
        f.write(render(rows))
    print(f"wrote {os.path.normpath(target)}: {len(rows)} rows")


if __name__ == "__main__":
    main()

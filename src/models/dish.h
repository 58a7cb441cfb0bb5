#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// One line of a dish's recipe: how much of an ingredient one portion takes.
class DishIngredient
{
public:
    DishIngredient(QString nombre, double cantidad, QString unidad)
        : m_nombre(std::move(nombre)), m_cantidad(cantidad), m_unidad(std::move(unidad))
    {
    }

    [[nodiscard]] const QString &nombre() const { return m_nombre; }
    [[nodiscard]] double cantidad() const { return m_cantidad; }
    [[nodiscard]] const QString &unidad() const { return m_unidad; }

    friend bool operator==(const DishIngredient &, const DishIngredient &) = default;

private:
    QString m_nombre;
    double m_cantidad;
    QString m_unidad;
};

// One menu entry with the recipe of one portion, in recipe order, its optional sale price,
// whether it is offered (a dish that is not stays on the menu but out of new orders) and the
// version of its row in the store (it moves with every save). Never changes once built: a
// saved dish replaces the one held.
class Dish
{
public:
    Dish(int id, QString nombre, std::vector<DishIngredient> ingredientes,
         std::optional<double> precio = std::nullopt, bool ofrecido = true, qint64 version = 0)
        : m_id(id), m_nombre(std::move(nombre)), m_ingredientes(std::move(ingredientes)),
          m_precio(precio), m_ofrecido(ofrecido), m_version(version)
    {
    }

    Dish(const Dish &) = delete;
    Dish &operator=(const Dish &) = delete;

    [[nodiscard]] int id() const { return m_id; }
    [[nodiscard]] const QString &nombre() const { return m_nombre; }
    [[nodiscard]] const std::vector<DishIngredient> &ingredientes() const { return m_ingredientes; }
    [[nodiscard]] std::optional<double> precio() const { return m_precio; }
    [[nodiscard]] bool ofrecido() const { return m_ofrecido; }
    [[nodiscard]] qint64 version() const { return m_version; }

private:
    const int m_id;
    const QString m_nombre;
    const std::vector<DishIngredient> m_ingredientes;
    const std::optional<double> m_precio;
    const bool m_ofrecido;
    const qint64 m_version;
};

using DishList = std::vector<std::unique_ptr<Dish>>;

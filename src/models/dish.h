#pragma once

#include <QList>
#include <QString>

#include <memory>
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

private:
    QString m_nombre;
    double m_cantidad;
    QString m_unidad;
};

// One menu entry with the recipe of one portion, in recipe order. Never changes once built.
class Dish
{
public:
    Dish(int id, QString nombre, std::vector<DishIngredient> ingredientes)
        : m_id(id), m_nombre(std::move(nombre)), m_ingredientes(std::move(ingredientes))
    {
    }

    Dish(const Dish &) = delete;
    Dish &operator=(const Dish &) = delete;

    [[nodiscard]] int id() const { return m_id; }
    [[nodiscard]] const QString &nombre() const { return m_nombre; }
    [[nodiscard]] const std::vector<DishIngredient> &ingredientes() const { return m_ingredientes; }

private:
    const int m_id;
    const QString m_nombre;
    const std::vector<DishIngredient> m_ingredientes;
};

using DishList = std::vector<std::unique_ptr<Dish>>;

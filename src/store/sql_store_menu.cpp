// The menu side of SqlStore: dishes added and saved.

#include "store/sql_store.h"

#include "store/store_writer.h"

SqlStore::Failure SqlStore::addDish(const Dish &dish, Written *written)
{
    return answered([&] { return m_writer->addDish(dish, written); });
}

SqlStore::Failure SqlStore::saveDish(const Dish &dish, qint64 expectedVersion)
{
    return answered([&] { return m_writer->saveDish(dish, expectedVersion); });
}

#pragma once

#include "state/auth_state.h"
#include "state/inventory_repository.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The state's two objects as the QML module names them. The state layer knows nothing of QML:
// these registrations make each one a singleton of the engine, created on first use (one per
// engine, so a fresh engine is a fresh app).

struct AuthStateForeign
{
    Q_GADGET
    QML_FOREIGN(AuthState)
    QML_NAMED_ELEMENT(AuthState)
    QML_SINGLETON
};

struct InventoryRepositoryForeign
{
    Q_GADGET
    QML_FOREIGN(InventoryRepository)
    QML_NAMED_ELEMENT(InventoryRepository)
    QML_SINGLETON
};

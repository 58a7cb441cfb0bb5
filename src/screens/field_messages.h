#pragma once

#include <QString>

// The messages that the forms' number fields show under a text they cannot read; every form
// uses the same words for the same fault.
namespace FieldMessages {

// Under a quantity that is not a number ("12,5kg", "1.234,5", "doce").
inline QString notANumber()
{
    return QStringLiteral("Escribe solo el número, por ejemplo 12,5");
}

// Under an amount of money that is not written as the program writes money ("24.5", "doce").
inline QString notAnAmount()
{
    return QStringLiteral("Escribe el precio como 24.000 o 18,5");
}

} // namespace FieldMessages

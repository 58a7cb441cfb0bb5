/*
 * Answers with the override held in a function-local static, built on first use, or else with the
 * system's local time.
 */
#include "base/clock.h"

namespace {
std::optional<QDateTime> &fixedNow()
{
    static std::optional<QDateTime> value;
    return value;
}
} // namespace

QDateTime Clock::now()
{
    if (const auto &fixed = fixedNow())
        return *fixed;
    return QDateTime::currentDateTime();
}

void Clock::setNowForTesting(std::optional<QDateTime> fixed)
{
    fixedNow() = std::move(fixed);
}

#pragma once

#include <QDateTime>

#include <optional>

// The host clock as the program reads it. Tests set a fixed "now" so that day headings,
// the seven-day chart and the seeded history are checkable at any hour.
namespace Clock {

[[nodiscard]] QDateTime now();

// Fixes now() to `fixed` (local time) until reset with std::nullopt.
void setNowForTesting(std::optional<QDateTime> fixed);

} // namespace Clock

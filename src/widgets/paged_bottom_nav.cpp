#include "widgets/paged_bottom_nav.h"

#include <algorithm>

double NavGeometry::centredOffset(int index, int count, double visibleWidth)
{
    const double target = index * kCellWidth - visibleWidth / 2 + kCellWidth / 2;
    const double largest = std::max(0.0, count * kCellWidth - visibleWidth);
    return std::clamp(target, 0.0, largest);
}

int NavGeometry::step(int index, int delta, int count)
{
    return std::clamp(index + delta, 0, std::max(0, count - 1));
}

#include "screens/stock_status_text.h"

#include <algorithm>

QString StockStatusText::icon(StockStatus status)
{
    switch (status) {
    case StockStatus::pedir:
        return QStringLiteral("error_outline");
    case StockStatus::revisar:
        return QStringLiteral("visibility");
    case StockStatus::ok:
        return QStringLiteral("check_circle");
    }
    return {};
}

StockStatus StockStatusText::nearest(int status)
{
    return StockStatus(std::clamp(status, int(kAllStatuses.front()), int(kAllStatuses.back())));
}

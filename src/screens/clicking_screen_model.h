#pragma once

#include "screens/screen_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The base of the view models whose actions click: the click on the process-wide sound
// service, and clickPlayed() for whoever cannot hear it (a test without an audio device).
class ClickingScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    using ScreenModel::ScreenModel;

    // Starts the click of a confirming action and says so (clickPlayed()).
    void playClick();

Q_SIGNALS:
    // The click of a confirming action was started.
    void clickPlayed();
};

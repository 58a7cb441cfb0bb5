/*
 * Starts the sound service's click first, then tells listeners through clickPlayed().
 */
#include "screens/clicking_screen_model.h"

#include "services/sound_service.h"

void ClickingScreenModel::playClick()
{
    SoundService::playClick();
    Q_EMIT clickPlayed();
}

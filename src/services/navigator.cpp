#include "navigator.h"

void Navigator::setDialogShown(QObject *dialog, bool shown)
{
    if (!dialog || m_dialogs.contains(dialog) == shown)
        return;
    const bool covered = shellCovered();
    if (shown) {
        m_dialogs.insert(dialog);
        connect(dialog, &QObject::destroyed, this, [this, dialog] { setDialogShown(dialog, false); });
    } else {
        m_dialogs.remove(dialog);
        disconnect(dialog, &QObject::destroyed, this, nullptr);
    }
    if (covered != shellCovered())
        Q_EMIT shellCoveredChanged();
}

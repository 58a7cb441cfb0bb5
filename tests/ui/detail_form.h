#pragma once

#include "harness.h"

#include <QQuickWindow>
#include <QTest>

namespace DetailForm {

// Types `salidas` into the open item detail page's outputs and saves with Enter, in the window a
// person is at (the active one: with two windows open, keys go to that one); returns the message
// shown, or empty when none came.
inline QString saveOutputs(AppHarness &h, const QString &salidas)
{
    h.window()->requestActivate();
    if (!QTest::qWaitForWindowActive(h.window()))
        return QStringLiteral("(the window could not be activated)");
    QQuickItem *field = h.find(QStringLiteral("detailSalidas"));
    // Scrolled into view first, as a person scrolls to it (the page is taller than the window).
    h.reveal(field);
    if (!QTest::qWaitFor([&] { return AppHarness::visibleRect(field).height() >= field->height() - 0.5; }))
        return QStringLiteral("(the outputs field could not be scrolled into view)");
    h.clear(field);
    h.type(field, salidas);
    h.pressKey(Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return h.messageShown(); }))
        return {};
    return h.messageText();
}

} // namespace DetailForm

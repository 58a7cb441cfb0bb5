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
    // Reached as by Tab (the page brings a field the keyboard reaches into view), then emptied.
    field->forceActiveFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([&] { return AppHarness::visibleRect(field).height() >= field->height() - 0.5; }))
        return QStringLiteral("(the outputs field could not be brought into view)");
    QTest::keyClick(h.window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(h.window(), Qt::Key_Backspace);
    h.keys(salidas);
    h.pressKey(Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return h.messageShown(); }))
        return {};
    return h.messageText();
}

} // namespace DetailForm

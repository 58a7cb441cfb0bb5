#pragma once

#include "quick_credentials.h"

#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <functional>
#include <memory>

class AuthState;
class InventoryRepository;

// Loads the real app (Main.qml) in a fresh QML engine, so every test starts from the login
// screen with new state objects, and drives it the way a person does: finds items by
// objectName, clicks them, types into them and reads the message bar. Every QML warning is
// recorded; tests assert there were none.
class AppHarness
{
public:
    // Which accounts the app signs in against: the built-in ones with their real (slow) hash
    // cost, or the same accounts hashed at the lowest cost (the default, for quick tests).
    enum class Accounts { quick, shipped };

    explicit AppHarness(Accounts accounts = Accounts::quick);

    // How many times faster than the clock Qt's animations and QML timers run in this process
    // (4, or FOGAREL_TEST_ANIMATION_SPEED, unless set before the first harness; 1 is a person's
    // pace). Their order and end states are the same at any speed; only the suites' waiting
    // shrinks.
    static void setAnimationSpeed(int speed);
    [[nodiscard]] static int animationSpeed();
    // Waits for an animation that lasts `ms` at a person's pace, and a frame more.
    static void waitAnimation(int ms);
    ~AppHarness();

    AppHarness(const AppHarness &) = delete;
    AppHarness &operator=(const AppHarness &) = delete;

    [[nodiscard]] bool loaded() const { return m_window != nullptr; }
    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    [[nodiscard]] QQmlApplicationEngine &engine() { return *m_engine; }
    [[nodiscard]] AuthState *auth();
    [[nodiscard]] InventoryRepository *repository();

    // The first item (visible ones first) with this objectName, searched through the whole
    // scene including popups; nullptr when there is none.
    [[nodiscard]] QQuickItem *find(const QString &objectName) const;
    [[nodiscard]] QList<QQuickItem *> findAll(const QString &objectName) const;
    // Waits up to `ms` for a visible item with this objectName.
    [[nodiscard]] QQuickItem *waitFor(const QString &objectName, int ms = 3000) const;
    // Whether a person sees the item: it and all its parents are visible and none is fully
    // transparent (the app's own check, KeyboardFocus::isShown, with transparency counted).
    [[nodiscard]] static bool isShown(const QQuickItem *item);
    [[nodiscard]] bool isShown(const QString &objectName) const { return isShown(find(objectName)); }
    // Whether a focused item shows where the focus is: a text field its caret, any other control
    // the focus ring inside it (a list the ring of its current row).
    [[nodiscard]] static bool showsFocus(QQuickItem *focus);

    // Every item of the window's scene (popups included), parents before their children and
    // children in order, until `visit` returns false.
    void walk(const std::function<bool(QQuickItem *)> &visit) const;

    // The item's rectangle in the window, and the part of it that its clipping parents and the
    // window let through.
    [[nodiscard]] static QRectF sceneRect(const QQuickItem *item);
    [[nodiscard]] static QRectF visibleRect(const QQuickItem *item);

    // Scrolls every Flickable around the item just enough that it is in view, as the app does
    // for a focused control (KeyboardFocus::ensureVisible), and waits for the scene to follow.
    void reveal(QQuickItem *item);
    bool reveal(const QString &objectName);
    // Reveals the item with this objectName, then clicks it; false when there is none.
    bool clickInView(const QString &objectName);
    // Waits until the page stack has finished pushing or popping (it takes no input while a page
    // slides); false when it is still moving after `ms`.
    bool waitStill(int ms = 5000) const;

    // Opens an item's detail page from its tile on an area tab (after typing `search` into the
    // area's search, when given) and waits until the page stack is still.
    bool openItemDetail(int itemId, int areaTab, const QString &search = {});

    void resize(int width, int height);
    // Clicks the middle of the item (after polishing the scene).
    void click(QQuickItem *item);
    bool click(const QString &objectName);
    // Clicks the bottom-bar cell of a home tab and waits until that tab is the current one.
    bool openTab(int index);
    // Gives the text field keyboard focus by clicking it, then types.
    void type(QQuickItem *field, const QString &text);
    bool type(const QString &objectName, const QString &text);
    void clear(QQuickItem *field);
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Types into whatever has the keyboard focus, without clicking anything first.
    void keys(const QString &text);
    // The item with the keyboard focus (nullptr when none).
    [[nodiscard]] QQuickItem *focused() const;
    // Whether the focused item is `item` or lies inside it.
    [[nodiscard]] bool focusIsIn(QQuickItem *item) const;
    // Presses Tab (Shift+Tab when !forward) until the focus is in the item with this objectName;
    // false after `limit` presses.
    bool tabTo(const QString &objectName, int limit = 60, bool forward = true);

    // Reads a property of a found item as text (or "" when missing).
    [[nodiscard]] QString text(const QString &objectName) const;

    [[nodiscard]] QString messageText() const;
    [[nodiscard]] bool messageShown() const;

    // Signs in through the login screen and waits for the home shell; false when it did not come.
    bool signIn(const QString &user, const QString &password, int sede = 0);

    [[nodiscard]] const QStringList &warnings() const;
    void clearWarnings();

    // Saves the window to $FOGAREL_SCREENSHOTS/<name>.png when that variable is set.
    void screenshot(const QString &name);

    // The passwords of the two built-in accounts.
    static QString adminPassword() { return FogarelTest::adminPassword(); }
    static QString userPassword() { return FogarelTest::userPassword(); }

private:
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QPointer<QQuickWindow> m_window;
};

// Fails the running test when the app printed any QML warning.
#define FOGAREL_VERIFY_NO_WARNINGS(h)                                                              \
    QVERIFY2((h).warnings().isEmpty(), qPrintable((h).warnings().join(QLatin1Char('\n'))))

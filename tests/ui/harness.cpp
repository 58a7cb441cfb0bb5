#include "harness.h"

#include "services/app_setup.h"
#include "state/auth_state.h"
#include "state/inventory_repository.h"
#include "services/keyboard_focus.h"
#include "quick_credentials.h"

#include <QAbstractAnimation>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItemGrabResult>
#include <QStandardPaths>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(FogarelPlugin)

namespace {

QStringList &recorded()
{
    static QStringList list;
    return list;
}

QtMessageHandler previousHandler = nullptr;

// Where this test process keeps its settings: a folder of its own, so that the user's own
// settings stay out of the tests and suites running side by side never share a file.
QString configHome()
{
    static QTemporaryDir dir;
    return dir.path();
}

QString credentialPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/credentials.json");
}

// Messages that say nothing about the app: the test machine has no runtime directory.
bool ignorable(const QString &message)
{
    return message.startsWith(QLatin1String("QStandardPaths: "));
}

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Every warning counts, not only those naming a QML file: Qt Quick's own complaints
    // ("DelegateModel::cancel…", binding loops) come without one.
    if (type != QtDebugMsg && type != QtInfoMsg && !ignorable(message))
        recorded().append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// FOGAREL_TEST_ANIMATION_SPEED=1 runs a suite at a person's pace.
int &speedSetting()
{
    static int speed = [] {
        bool ok = false;
        const int fromEnvironment = qEnvironmentVariableIntValue("FOGAREL_TEST_ANIMATION_SPEED", &ok);
        return ok ? std::max(1, fromEnvironment) : 4;
    }();
    return speed;
}

// Drives Qt's animation clock (and with it every QML Timer, which Qt runs as an animation) a
// fixed number of times faster than real time: ticks come at the usual 16 ms, each one moving
// the animations on by `speed` times the time that passed.
class FastAnimationDriver : public QAnimationDriver
{
public:
    FastAnimationDriver(int speed, QObject *parent)
        : QAnimationDriver(parent)
        , m_speed(speed)
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(16);
        QObject::connect(&m_tick, &QTimer::timeout, this, &QAnimationDriver::advance);
    }

    qint64 elapsed() const override { return QAnimationDriver::elapsed() * m_speed; }

protected:
    void start() override
    {
        QAnimationDriver::start();
        m_tick.start();
    }
    void stop() override
    {
        m_tick.stop();
        QAnimationDriver::stop();
    }

private:
    int m_speed;
    QTimer m_tick;
};

} // namespace

void AppHarness::setAnimationSpeed(int speed)
{
    speedSetting() = std::max(1, speed);
}

int AppHarness::animationSpeed()
{
    return speedSetting();
}

void AppHarness::waitAnimation(int ms)
{
    QTest::qWait(ms / animationSpeed() + 20);
}

AppHarness::AppHarness(Accounts accounts)
{
    static bool prepared = false;
    if (!prepared) {
        prepared = true;
        qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
        // Recorded is what the app lets through: its own filters (the audio backend's) are
        // installed over the recorder, as over the terminal in the app.
        previousHandler = qInstallMessageHandler(recordMessage);
        AppSetup::prepareApplication();
        if (animationSpeed() > 1) {
            // Qt Quick's threaded render loop (xcb) brings an animation driver of its own; the
            // basic loop leaves the clock to this one.
            if (qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP"))
                qputenv("QSG_RENDER_LOOP", "basic");
            (new FastAnimationDriver(animationSpeed(), QCoreApplication::instance()))->install();
        }
    }
    // The sign-in reads the credential setting when the engine makes its state.
    const QString path = credentialPath();
    if (accounts == Accounts::quick) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(FogarelTest::quickCredentialsJson()) < 0)
            qFatal("harness: cannot write %s", qPrintable(path));
    } else {
        QFile::remove(path);
    }
    recorded().clear();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    AppSetup::prepareEngine(*m_engine);
    m_engine->load(QUrl(QString::fromLatin1(AppSetup::kMainQml)));
    const auto roots = m_engine->rootObjects();
    if (!roots.isEmpty())
        m_window = qobject_cast<QQuickWindow *>(roots.first());
    if (m_window) {
        m_window->show();
        // Without a window manager (Xvfb) nothing activates a new window, and its shortcuts
        // only work in the active one.
        m_window->requestActivate();
        if (!QTest::qWaitForWindowExposed(m_window) || !QTest::qWaitForWindowActive(m_window))
            qWarning("harness: the window was not exposed and active");
        QTest::qWait(30);
    }
}

AppHarness::~AppHarness()
{
    if (m_window)
        m_window->close();
    m_engine.reset();
    // Deleted objects post deferred deletes; flush them before the next engine starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

AuthState *AppHarness::auth()
{
    return m_engine->singletonInstance<AuthState *>(qmlTypeId("Fogarel", 1, 0, "AuthState"));
}

InventoryRepository *AppHarness::repository()
{
    return m_engine->singletonInstance<InventoryRepository *>(
        qmlTypeId("Fogarel", 1, 0, "InventoryRepository"));
}

void AppHarness::walk(const std::function<bool(QQuickItem *)> &visit) const
{
    if (!m_window)
        return;
    QQuickItem *root = m_window->contentItem();
    while (root && root->parentItem())
        root = root->parentItem();
    QList<QQuickItem *> pending { root };
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        if (!item)
            continue;
        if (!visit(item))
            return;
        const auto children = item->childItems();
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.append(*it);
    }
}

bool AppHarness::isShown(const QQuickItem *item)
{
    return KeyboardFocus::isShown(item, KeyboardFocus::Transparent::hidden);
}

QList<QQuickItem *> AppHarness::findAll(const QString &objectName) const
{
    QList<QQuickItem *> out;
    walk([&](QQuickItem *item) {
        if (item->objectName() == objectName)
            out.append(item);
        return true;
    });
    std::stable_partition(out.begin(), out.end(), [](const QQuickItem *item) { return isShown(item); });
    return out;
}

QQuickItem *AppHarness::find(const QString &objectName) const
{
    // One pass: the first shown match, else the first match.
    QQuickItem *shownMatch = nullptr;
    QQuickItem *firstHidden = nullptr;
    walk([&](QQuickItem *item) {
        if (item->objectName() != objectName)
            return true;
        if (isShown(item)) {
            shownMatch = item;
            return false;
        }
        if (!firstHidden)
            firstHidden = item;
        return true;
    });
    return shownMatch ? shownMatch : firstHidden;
}

QQuickItem *AppHarness::waitFor(const QString &objectName, int ms) const
{
    QQuickItem *found = nullptr;
    const bool seen = QTest::qWaitFor(
        [&] {
            found = find(objectName);
            return found && isShown(found);
        },
        ms);
    return seen ? found : nullptr;
}

QRectF AppHarness::sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QRectF AppHarness::visibleRect(const QQuickItem *item)
{
    QRectF rect = sceneRect(item);
    for (const QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (p->clip())
            rect = rect.intersected(sceneRect(p));
    }
    const QQuickWindow *window = item->window();
    return window ? rect.intersected(QRectF(0, 0, window->width(), window->height())) : QRectF();
}

bool AppHarness::openItemDetail(int itemId, int areaTab, const QString &search)
{
    if (!openTab(areaTab))
        return false;
    if (!search.isEmpty())
        type(QStringLiteral("areaSearch"), search);
    QQuickItem *tile = waitFor(QStringLiteral("itemTile_%1").arg(itemId));
    if (!tile)
        return false;
    click(tile);
    if (!waitFor(QStringLiteral("itemDetailScreen")))
        return false;
    return waitStill();
}

bool AppHarness::waitStill(int ms) const
{
    const QQuickItem *stack = find(QStringLiteral("pageStack"));
    return stack && QTest::qWaitFor([&] { return !stack->property("busy").toBool(); }, ms);
}

void AppHarness::reveal(QQuickItem *item)
{
    Q_ASSERT(item);
    // The moved content is laid out and drawn in the next frame. A screen may still be growing
    // then (one that lays out what it read after it was shown), so the item is brought into view
    // again until it is in the window and stays where it is.
    const QPointer<QQuickItem> held(item);
    const auto centre = [&] { return held->mapToScene(QPointF(held->width() / 2, held->height() / 2)); };
    for (int attempt = 0; attempt < 20 && held; ++attempt) {
        KeyboardFocus::ensureVisible(held);
        QTest::qWait(50);
        if (!held)
            return;
        const QPointF at = centre();
        // In view: inside the window and inside every scrolling view it lies in.
        QRectF view(0, 0, m_window->width(), m_window->height());
        for (QQuickItem *parent = held->parentItem(); parent; parent = parent->parentItem()) {
            if (parent->inherits("QQuickFlickable"))
                view &= parent->mapRectToScene(QRectF(0, 0, parent->width(), parent->height()));
        }
        if (!view.contains(at))
            continue;
        QTest::qWait(16);
        if (!held || centre() == at)
            return;
    }
}

bool AppHarness::reveal(const QString &objectName)
{
    // A page just opened may make its rows a few frames later.
    QQuickItem *item = nullptr;
    if (!QTest::qWaitFor([&] { return (item = find(objectName)) != nullptr; }, 2000))
        return false;
    reveal(item);
    return true;
}

bool AppHarness::clickInView(const QString &objectName)
{
    QQuickItem *item = nullptr;
    if (!QTest::qWaitFor([&] { return (item = find(objectName)) != nullptr; }, 2000))
        return false;
    reveal(item);
    click(item);
    return true;
}

void AppHarness::resize(int width, int height)
{
    m_window->resize(width, height);
    QTest::qWait(50);
}

void AppHarness::click(QQuickItem *item)
{
    Q_ASSERT(item);
    QTest::qWait(1);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QTest::qWait(1);
}

bool AppHarness::click(const QString &objectName)
{
    QQuickItem *item = find(objectName);
    if (!item)
        return false;
    click(item);
    return true;
}

void AppHarness::type(QQuickItem *field, const QString &text)
{
    click(field);
    keys(text);
}

void AppHarness::keys(const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128 && ch.isPrint())
            QTest::keyClick(m_window, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, m_window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

bool AppHarness::type(const QString &objectName, const QString &text)
{
    QQuickItem *field = find(objectName);
    if (!field)
        return false;
    type(field, text);
    return true;
}

void AppHarness::clear(QQuickItem *field)
{
    click(field);
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window, Qt::Key_Backspace);
}

void AppHarness::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_window, key, modifiers);
    QTest::qWait(1);
}

QQuickItem *AppHarness::focused() const
{
    return m_window ? m_window->activeFocusItem() : nullptr;
}

bool AppHarness::focusIsIn(QQuickItem *item) const
{
    return item && KeyboardFocus::isInside(focused(), item);
}

bool AppHarness::tabTo(const QString &objectName, int limit, bool forward)
{
    for (int i = 0; i < limit; ++i) {
        for (QQuickItem *target : findAll(objectName)) {
            if (isShown(target) && focusIsIn(target))
                return true;
        }
        pressKey(forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    }
    return false;
}

QString AppHarness::text(const QString &objectName) const
{
    QQuickItem *item = find(objectName);
    return item ? item->property("text").toString() : QString();
}

QString AppHarness::messageText() const
{
    return text(QStringLiteral("messageBarText"));
}

bool AppHarness::messageShown() const
{
    QQuickItem *bar = find(QStringLiteral("messageBar"));
    return bar && bar->property("shown").toBool();
}

bool AppHarness::signIn(const QString &user, const QString &password, int sede)
{
    if (!find(QStringLiteral("loginScreen")))
        return false;
    if (sede != 0) {
        click(QStringLiteral("loginSede"));
        QQuickItem *option = waitFor(QStringLiteral("loginSedeOption%1").arg(sede));
        if (!option)
            return false;
        waitAnimation(300); // the menu opens with an animation
        click(option);
        waitAnimation(300); // the menu closes with an animation
    }
    type(QStringLiteral("loginUser"), user);
    type(QStringLiteral("loginPassword"), password);
    click(QStringLiteral("loginSubmit"));
    return waitFor(QStringLiteral("homeShell"), 5000) != nullptr;
}

const QStringList &AppHarness::warnings() const
{
    return recorded();
}

void AppHarness::clearWarnings()
{
    recorded().clear();
}

void AppHarness::screenshot(const QString &name)
{
    const QString dir = qEnvironmentVariable("FOGAREL_SCREENSHOTS");
    if (dir.isEmpty() || !m_window)
        return;
    QDir().mkpath(dir);
    QTest::qWait(50);
    m_window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

bool AppHarness::openTab(int index)
{
    const auto current = [this] {
        const QQuickItem *tabs = find(QStringLiteral("homeTabs"));
        return tabs ? tabs->property("currentIndex").toInt() : -1;
    };
    // As a person does on a narrow window: the arrows step towards the tab until its cell is
    // in the strip's view, then a click on the cell.
    for (int step = 0; step < 16 && current() != index; ++step) {
        QQuickItem *cell = find(QStringLiteral("navCell%1").arg(index));
        QQuickItem *strip = find(QStringLiteral("navStrip"));
        if (!cell || !strip)
            return false;
        if (sceneRect(strip).contains(sceneRect(cell).center())) {
            click(cell);
            break;
        }
        click(index > current() ? QStringLiteral("navRight") : QStringLiteral("navLeft"));
        waitAnimation(300); // the strip slides to the selected cell
    }
    return QTest::qWaitFor([&] { return current() == index; });
}

bool AppHarness::showsFocus(QQuickItem *focus)
{
    if (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"))
        return true;
    QQuickItem *scope = focus;
    if (focus->inherits("QQuickListView")) {
        scope = qvariant_cast<QQuickItem *>(focus->property("currentItem"));
        if (!scope)
            return false;
    }
    bool shown = false;
    const std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
        if (shown || !item->isVisible())
            return;
        if (QByteArray(item->metaObject()->className()).startsWith("FocusRing") && item->width() > 0
            && KeyboardFocus::isShown(item)) {
            shown = true;
            return;
        }
        for (QQuickItem *child : item->childItems())
            look(child);
    };
    look(scope);
    return shown;
}

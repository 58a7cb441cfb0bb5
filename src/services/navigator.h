#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The window's services that any page may ask for: the message bar at the bottom and the page
// stack over the home shell. The window listens to these signals; pages and view models call.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // How far the message bar reaches up from the bottom of the shown page while it is shown
    // (0 otherwise): floating buttons and a page's bottom action move up by this much.
    Q_PROPERTY(qreal messageInset READ messageInset WRITE setMessageInset NOTIFY messageInsetChanged)
    // The same while the bar shows the answer to something a person just did (a save, a
    // refusal), else 0: what a person may press next (a page's bottom button, the floating
    // button) moves up by this much, never for the window's own notices (the data server lost
    // or back), which come while the pointer may be on it.
    Q_PROPERTY(qreal actionInset READ actionInset WRITE setActionInset NOTIFY actionInsetChanged)
    // Whether a page is pushed over the home shell (the shell then takes no keys).
    Q_PROPERTY(bool pageOpen READ pageOpen WRITE setPageOpen NOTIFY pageOpenChanged)
    // A message that stays in the message bar until it is taken back (while the data server
    // cannot be reached); empty when there is none. Short messages still show over it.
    Q_PROPERTY(QString heldMessage READ heldMessage WRITE setHeldMessage NOTIFY heldMessageChanged)

public:
    using QObject::QObject;

    [[nodiscard]] qreal messageInset() const { return m_messageInset; }
    void setMessageInset(qreal inset)
    {
        if (qFuzzyCompare(inset + 1, m_messageInset + 1))
            return;
        m_messageInset = inset;
        Q_EMIT messageInsetChanged();
    }

    [[nodiscard]] qreal actionInset() const { return m_actionInset; }
    void setActionInset(qreal inset)
    {
        if (qFuzzyCompare(inset + 1, m_actionInset + 1))
            return;
        m_actionInset = inset;
        Q_EMIT actionInsetChanged();
    }

    [[nodiscard]] bool pageOpen() const { return m_pageOpen; }
    void setPageOpen(bool open)
    {
        if (m_pageOpen == open)
            return;
        m_pageOpen = open;
        Q_EMIT pageOpenChanged();
    }

    [[nodiscard]] QString heldMessage() const { return m_heldMessage; }
    void setHeldMessage(const QString &text)
    {
        if (m_heldMessage == text)
            return;
        m_heldMessage = text;
        Q_EMIT heldMessageChanged();
    }

    Q_INVOKABLE void showMessage(const QString &text) { Q_EMIT messageRequested(text); }
    // A short message that answers nobody's action (the data server back): shown like one, it
    // moves nothing on the page (see actionInset).
    Q_INVOKABLE void showNotice(const QString &text) { Q_EMIT noticeRequested(text); }
    // Pushes a page (QML type name in the module, e.g. "ItemDetailScreen") with properties.
    Q_INVOKABLE void push(const QString &page, const QVariantMap &properties = {})
    {
        Q_EMIT pushRequested(page, properties);
    }
    Q_INVOKABLE void pop() { Q_EMIT popRequested(); }

Q_SIGNALS:
    void messageRequested(const QString &text);
    void noticeRequested(const QString &text);
    void pushRequested(const QString &page, const QVariantMap &properties);
    void popRequested();
    void messageInsetChanged();
    void actionInsetChanged();
    void pageOpenChanged();
    void heldMessageChanged();

private:
    qreal m_messageInset = 0;
    qreal m_actionInset = 0;
    bool m_pageOpen = false;
    QString m_heldMessage;
};

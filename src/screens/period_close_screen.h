#pragma once

#include "screens/screen_model.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// Closing the signed-in branch's open period, for an administrator: what the period holds
// (from the last close, or the start, until now; how many products; whether each area had a
// count applied since the last close), the question asked before closing, naming the areas
// without one, and the close itself.
class PeriodCloseScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY figuresChanged)
    // The open period's number.
    Q_PROPERTY(int numero READ numero NOTIFY figuresChanged)
    // "Desde el 01/02/2026 14:05" or "Desde el inicio"; "Hasta ahora (09/03/2026 10:30)".
    Q_PROPERTY(QString desdeText READ desdeText NOTIFY figuresChanged)
    Q_PROPERTY(QString hastaText READ hastaText NOTIFY figuresChanged)
    // "159 productos".
    Q_PROPERTY(QString productsText READ productsText NOTIFY figuresChanged)
    // One line per area: "Cocina: conteo aplicado el 12/03 14:05",
    // "Barra: sin conteo desde el último cierre".
    Q_PROPERTY(QStringList areaLines READ areaLines NOTIFY figuresChanged)
    // What the close button asks first.
    Q_PROPERTY(QString question READ question NOTIFY figuresChanged)
    // Why the last close was refused; empty otherwise.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit PeriodCloseScreenModel(QObject *parent = nullptr);

    [[nodiscard]] bool isAdmin() const;
    [[nodiscard]] int numero() const { return m_numero; }
    [[nodiscard]] QString desdeText() const { return m_desdeText; }
    [[nodiscard]] QString hastaText() const { return m_hastaText; }
    [[nodiscard]] QString productsText() const { return m_productsText; }
    [[nodiscard]] QStringList areaLines() const { return m_areaLines; }
    [[nodiscard]] QString question() const { return m_question; }
    [[nodiscard]] QString error() const { return m_error; }
    // The areas without a count applied since the last close, in the areas' order.
    [[nodiscard]] QStringList uncountedAreas() const { return m_uncounted; }

    // Names joined as a sentence reads them: "Barra", "Barra y Servicio", "Cocina, Barra y Servicio".
    [[nodiscard]] static QString joinedNames(const QStringList &names);

    // Closes the open period: "Periodo 3 cerrado" and closed() when done; on a refusal empty,
    // with the reason in `error` and nothing changed.
    Q_INVOKABLE QString close();

    void recompute() override;

Q_SIGNALS:
    void figuresChanged();
    void errorChanged();
    void closed();

private:
    void setError(const QString &error);

    int m_numero = 0;
    QString m_desdeText;
    QString m_hastaText;
    QString m_productsText;
    QStringList m_areaLines;
    QStringList m_uncounted;
    QString m_question;
    QString m_error;
};

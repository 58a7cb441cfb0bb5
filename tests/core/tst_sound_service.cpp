#include "test_main.h"
#include "app_setup.h"
#include "sound_service.h"

#include <QBuffer>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QWaveDecoder>
#include <QtEndian>

#include <cmath>
#include <memory>

namespace {

// Collects every message Qt or the code prints while installed.
QStringList g_messages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

class MessageRecorder
{
public:
    MessageRecorder()
    {
        g_messages.clear();
        m_previous = qInstallMessageHandler(recordMessage);
    }
    ~MessageRecorder() { qInstallMessageHandler(m_previous); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

private:
    QtMessageHandler m_previous = nullptr;
};

quint32 le32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 le16(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

qint16 sampleIn(const QByteArray &wav, int i)
{
    return qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i);
}

// The click's sample i, worked out here from the sound's description rather than the code's.
int expectedSample(int i)
{
    const double pi = std::acos(-1.0);
    double e = 1.0;
    if (i < 88)
        e = i / 88.0;
    else if (i >= 624)
        e = (1065 - i) / 441.0;
    const double t = i / 22050.0;
    const double v
        = 16383.5 * e * (std::sin(2 * pi * 1200 * t) + 0.3 * std::sin(2 * pi * 1800 * t));
    return static_cast<int>(std::trunc(v));
}

} // namespace

class TestSoundService : public QObject
{
    Q_OBJECT

private slots:
    void wavHeader_data();
    void wavHeader();
    void wavIsReadableAsPcm();
    void samples_data();
    void samples();
    void sampleShape();
    void clicksSilentlyWithoutWaiting();
    void qmlSingletonIsTheProcessService();
};

void TestSoundService::wavHeader_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("tag"); // for text fields
    QTest::addColumn<quint32>("value"); // for numeric fields

    QTest::newRow("chunk tag") << 0 << 4 << QByteArray("RIFF") << 0u;
    QTest::newRow("RIFF size") << 4 << 4 << QByteArray() << 2166u;
    QTest::newRow("form type") << 8 << 4 << QByteArray("WAVE") << 0u;
    QTest::newRow("format tag") << 12 << 4 << QByteArray("fmt ") << 0u;
    QTest::newRow("format chunk size") << 16 << 4 << QByteArray() << 16u;
    QTest::newRow("integer PCM") << 20 << 2 << QByteArray() << 1u;
    QTest::newRow("channels") << 22 << 2 << QByteArray() << 1u;
    QTest::newRow("sample rate") << 24 << 4 << QByteArray() << 22050u;
    QTest::newRow("byte rate") << 28 << 4 << QByteArray() << 44100u;
    QTest::newRow("block align") << 32 << 2 << QByteArray() << 2u;
    QTest::newRow("bits per sample") << 34 << 2 << QByteArray() << 16u;
    QTest::newRow("data tag") << 36 << 4 << QByteArray("data") << 0u;
    QTest::newRow("data size") << 40 << 4 << QByteArray() << 2130u;
}

void TestSoundService::wavHeader()
{
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(QByteArray, tag);
    QFETCH(quint32, value);

    const QByteArray &wav = SoundService::clickWav();
    QCOMPARE(wav.size(), 2174);
    if (!tag.isEmpty())
        QCOMPARE(wav.mid(offset, size), tag);
    else if (size == 4)
        QCOMPARE(le32(wav, offset), value);
    else
        QCOMPARE(le16(wav, offset), quint16(value));
}

void TestSoundService::wavIsReadableAsPcm()
{
    // Qt's own WAV reader must accept the file as 22050 Hz mono 16-bit with 2130 bytes of data.
    QByteArray copy = SoundService::clickWav();
    QBuffer file(&copy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QWaveDecoder decoder(&file);
    QSignalSpy known(&decoder, &QWaveDecoder::formatKnown);
    QSignalSpy failed(&decoder, &QWaveDecoder::parsingError);
    QVERIFY(decoder.open(QIODevice::ReadOnly));
    QTRY_VERIFY(known.count() + failed.count() > 0);
    QCOMPARE(failed.count(), 0);

    const QAudioFormat format = decoder.audioFormat();
    QCOMPARE(format.sampleRate(), 22050);
    QCOMPARE(format.channelCount(), 1);
    QCOMPARE(format.sampleFormat(), QAudioFormat::Int16);
    QCOMPARE(decoder.size(), 2130);
    QCOMPARE(decoder.readAll(), SoundService::clickWav().mid(44));
}

void TestSoundService::samples_data()
{
    QTest::addColumn<int>("index");
    // Start of the attack, end of the attack, the flat middle, both sides of the release's
    // start and the last sample.
    for (int i : { 0, 1, 44, 87, 88, 300, 623, 624, 900, 1064 })
        QTest::addRow("sample %d", i) << i;
}

void TestSoundService::samples()
{
    QFETCH(int, index);
    QCOMPARE(int(sampleIn(SoundService::clickWav(), index)), expectedSample(index));
}

void TestSoundService::sampleShape()
{
    const QByteArray &wav = SoundService::clickWav();
    int peak = 0;
    int low = 0;
    int high = 0;
    for (int i = 0; i < 1065; ++i) {
        const int s = sampleIn(wav, i);
        QCOMPARE(s, expectedSample(i));
        low = std::min(low, s);
        high = std::max(high, s);
        peak = std::max(peak, std::abs(s));
    }
    QCOMPARE(sampleIn(wav, 0), qint16(0));
    QCOMPARE(peak, 20404);
    QVERIFY(high > 20000 && low < -20000); // a tone swinging both ways, not a one-sided pulse
    // The release reaches zero one sample after the end: the last samples are close to silence.
    QVERIFY(std::abs(sampleIn(wav, 1064)) <= 47);
    QVERIFY(std::abs(sampleIn(wav, 1063)) <= 93);
}

void TestSoundService::clicksSilentlyWithoutWaiting()
{
    // Whether or not this machine has an audio device, clicking neither prints nor fails, and
    // two clicks in a row (the second cutting the first off) behave the same. These are the
    // process's first clicks: Qt Multimedia complains about a missing sound server only once.
    MessageRecorder recorder;
    {
        SoundService service(nullptr);
        service.click();
        service.click();
        QTest::qWait(100); // let the sink, if any, play and stop
        service.click();
    }
    QCoreApplication::processEvents();
    QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(QLatin1Char('\n'))));

    // The process-wide service behaves the same and stays the same object.
    SoundService *shared = SoundService::instance();
    QCOMPARE(SoundService::instance(), shared);
    QCOMPARE(shared->parent(), QCoreApplication::instance());
    SoundService::playClick();
    SoundService::playClick();
    QCoreApplication::processEvents();
    QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(QLatin1Char('\n'))));
}

void TestSoundService::qmlSingletonIsTheProcessService()
{
    // Screens click through the QML singleton; it must be the process-wide service, and an
    // engine going away (each UI test uses a fresh one) must not take the service with it.
    QPointer<SoundService> shared = SoundService::instance();
    for (int round = 0; round < 2; ++round) {
        auto engine = std::make_unique<QQmlEngine>();
        AppSetup::prepareEngine(*engine);
        QQmlComponent component(engine.get());
        component.setData(
            "import QtQml\nimport Fogarel\n"
            "QtObject {\n"
            "    property QtObject service: SoundService\n"
            "    Component.onCompleted: { SoundService.click(); SoundService.click() }\n"
            "}\n",
            QUrl(QStringLiteral("qrc:/tst_sound_service.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(root->property("service").value<QObject *>(), shared.data());
        root.reset();
        engine.reset();
        QVERIFY(shared);
    }
}

FOGAREL_TEST_GUILESS_MAIN(TestSoundService)
#include "tst_sound_service.moc"

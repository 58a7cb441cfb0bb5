#include "test_main.h"
#include "services/app_setup.h"
#include "services/sound_service.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>
#include <QWaveDecoder>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

namespace {

// Every message that gets past the audio backend's filter, from any thread. Installed once,
// under that filter, for the whole run; it prints nothing.
QMutex g_messagesLock;
QStringList g_messages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    const QMutexLocker lock(&g_messagesLock);
    g_messages << message;
}

QStringList takeMessages()
{
    const QMutexLocker lock(&g_messagesLock);
    return std::exchange(g_messages, {});
}

// The handler Qt calls first at the moment.
QtMessageHandler currentHandler()
{
    const QtMessageHandler current = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(current);
    return current;
}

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

// Stands for a 16-bit value of the click: the converted sample at `frame` and `channel`,
// scaled back to the click's own range.
double convertedAt(const QByteArray &pcm, const QAudioFormat &format, qint64 frame, int channel)
{
    const char *at
        = pcm.constData() + (frame * format.channelCount() + channel) * format.bytesPerSample();
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        return (double(quint8(*at)) - 128.0) * 256.0;
    case QAudioFormat::Int16: {
        qint16 v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    case QAudioFormat::Int32: {
        qint32 v;
        std::memcpy(&v, at, sizeof v);
        return v / 65536.0;
    }
    case QAudioFormat::Float: {
        float v;
        std::memcpy(&v, at, sizeof v);
        return double(v) * 32768.0;
    }
    default:
        return std::nan("");
    }
}

QAudioFormat audioFormat(int rate, int channels, QAudioFormat::SampleFormat sampleFormat)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(sampleFormat);
    return format;
}

} // namespace

class TestSoundService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void wavHeader_data();
    void wavHeader();
    void wavIsReadableAsPcm();
    void samples_data();
    void samples();
    void sampleShape();
    void playbackFormat_data();
    void playbackFormat();
    void convertPcm_data();
    void convertPcm();
    void convertPcmNeedsAValidFormat();
    void backendMessagesAreDropped_data();
    void backendMessagesAreDropped();
    void clicksSilentlyWithoutWaiting();
    void qmlSingletonIsTheProcessService();
};

void TestSoundService::initTestCase()
{
    // As at the app's start: the backend is silenced once, before anything clicks.
    qInstallMessageHandler(recordMessage);
    SoundService::silenceBackend();
    // Starting the backend (as the first click does) on a machine without a sound server
    // makes it complain; none of that gets through.
    (void)QMediaDevices::defaultAudioOutput();
    const QStringList messages = takeMessages();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    const QtMessageHandler filter = currentHandler();
    QVERIFY(filter != recordMessage);
    SoundService::silenceBackend(); // once only: the filter is not stacked twice
    QVERIFY(currentHandler() == filter);
}

void TestSoundService::cleanup()
{
    // Nothing the test did not expect got past the filter.
    const QStringList messages = takeMessages();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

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

void TestSoundService::playbackFormat_data()
{
    QTest::addColumn<bool>("takesClickFormat");
    QTest::addColumn<QAudioFormat>("preferred");
    QTest::addColumn<QAudioFormat>("expected");
    const QAudioFormat stereoFloat = audioFormat(48000, 2, QAudioFormat::Float);
    QTest::newRow("takes the click") << true << stereoFloat << SoundService::clickFormat();
    QTest::newRow("takes only its own") << false << stereoFloat << stereoFloat;
    QTest::newRow("takes nothing") << false << QAudioFormat() << QAudioFormat();
}

void TestSoundService::playbackFormat()
{
    QFETCH(bool, takesClickFormat);
    QFETCH(QAudioFormat, preferred);
    QFETCH(QAudioFormat, expected);
    const QAudioFormat chosen = SoundService::playbackFormat(takesClickFormat, preferred);
    QCOMPARE(chosen, expected);
    QCOMPARE(chosen.isValid(), expected.isValid());
}

void TestSoundService::convertPcm_data()
{
    QTest::addColumn<QAudioFormat>("format");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<double>("tolerance"); // one rounding step of the format, in 16-bit units

    const auto add = [](const char *name, int rate, int channels, QAudioFormat::SampleFormat f,
                         qint64 frames, double tolerance) {
        QTest::newRow(name) << audioFormat(rate, channels, f) << frames << tolerance;
    };
    add("own format", 22050, 1, QAudioFormat::Int16, 1065, 0.5);
    add("44.1 kHz stereo 16-bit", 44100, 2, QAudioFormat::Int16, 2130, 0.5);
    add("48 kHz stereo float", 48000, 2, QAudioFormat::Float, 2319, 0.01);
    add("48 kHz mono 32-bit", 48000, 1, QAudioFormat::Int32, 2319, 0.001);
    add("96 kHz six channels float", 96000, 6, QAudioFormat::Float, 4637, 0.01);
    add("11025 Hz mono 8-bit", 11025, 1, QAudioFormat::UInt8, 533, 128.5);
    add("8 kHz stereo 16-bit", 8000, 2, QAudioFormat::Int16, 387, 0.5);
}

void TestSoundService::convertPcm()
{
    QFETCH(QAudioFormat, format);
    QFETCH(qint64, frames);
    QFETCH(double, tolerance);
    const QByteArray wav = SoundService::clickWav();
    const QByteArray pcm = SoundService::convertPcm(wav.mid(44), 22050, format);

    // As long as the click (48.3 ms), in whole frames of the new format.
    QCOMPARE(qint64(pcm.size()), frames * format.channelCount() * format.bytesPerSample());
    QCOMPARE(format.framesForBytes(pcm.size()), frames);
    if (format == SoundService::clickFormat())
        QCOMPARE(pcm, wav.mid(44)); // nothing to convert

    const auto input = [&wav](qint64 i) { return i < 1065 ? double(sampleIn(wav, int(i))) : 0.0; };
    int onInstants = 0;
    for (qint64 j = 0; j < frames; ++j) {
        const double value = convertedAt(pcm, format, j, 0);
        // Every channel carries the same signal.
        for (int c = 1; c < format.channelCount(); ++c)
            QCOMPARE(convertedAt(pcm, format, j, c), value);
        // A frame that falls on a sample of the click has that sample; one in between lies on
        // the straight line between the two samples around it.
        const qint64 scaled = j * 22050;
        const qint64 before = scaled / format.sampleRate();
        const double share = double(scaled % format.sampleRate()) / format.sampleRate();
        onInstants += share == 0 ? 1 : 0;
        const double expected = input(before) + share * (input(before + 1) - input(before));
        QVERIFY2(std::abs(value - expected) <= tolerance,
            qPrintable(QStringLiteral("frame %1: %2, not %3").arg(j).arg(value).arg(expected)));
    }
    QVERIFY(onInstants > 2);
}

void TestSoundService::convertPcmNeedsAValidFormat()
{
    const QByteArray samples = SoundService::clickWav().mid(44);
    QVERIFY(SoundService::convertPcm(samples, 22050, QAudioFormat()).isEmpty());
    QVERIFY(SoundService::convertPcm(samples, 22050, audioFormat(48000, 0, QAudioFormat::Int16))
                .isEmpty());
    QVERIFY(SoundService::convertPcm(samples, 0, SoundService::clickFormat()).isEmpty());
    QVERIFY(SoundService::convertPcm(QByteArray(), 22050, SoundService::clickFormat()).isEmpty());
}

void TestSoundService::backendMessagesAreDropped_data()
{
    QTest::addColumn<QByteArray>("category"); // empty: no category, as a plain qWarning()
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("passes");
    QTest::newRow("no sound server")
        << QByteArray() << QStringLiteral("PulseAudioService: pa_context_connect() failed")
        << false;
    QTest::newRow("server gone") << QByteArray()
                                 << QStringLiteral("PulseAudioService: Context terminated.")
                                 << false;
    QTest::newRow("no device") << QByteArray() << QStringLiteral("No audio device detected")
                               << false;
    QTest::newRow("stream refused")
        << QByteArray() << QStringLiteral("QAudioSink: pa_stream_new_with_proplist() failed!")
        << false;
    QTest::newRow("stream write") << QByteArray() << QStringLiteral("pa_stream_write error: x")
                                  << false;
    QTest::newRow("backend category") << QByteArray("qt.multimedia.pulseaudio.output")
                                      << QStringLiteral("Stream error: x") << false;
    QTest::newRow("other warning")
        << QByteArray() << QStringLiteral("Binding loop detected") << true;
    QTest::newRow("backend name later in the text")
        << QByteArray() << QStringLiteral("Main.qml: PulseAudioService: x") << true;
    QTest::newRow("backend text in another category")
        << QByteArray("fogarel.test") << QStringLiteral("PulseAudioService: x") << true;
}

void TestSoundService::backendMessagesAreDropped()
{
    QFETCH(QByteArray, category);
    QFETCH(QString, message);
    QFETCH(bool, passes);

    const auto say = [&category, &message] {
        if (category.isEmpty()) {
            qWarning().noquote() << message;
        } else {
            const QLoggingCategory named(category.constData());
            qCWarning(named).noquote() << message;
        }
    };
    // On this thread, and on another one as the audio backend's own threads do, while this
    // thread keeps clicking: the filter is the same for every thread and no click swaps it.
    const QtMessageHandler filter = currentHandler();
    say();
    std::thread other([&say] {
        for (int i = 0; i < 50; ++i)
            say();
    });
    for (int i = 0; i < 50; ++i)
        SoundService::playClick();
    other.join();
    QVERIFY(currentHandler() == filter);
    QCOMPARE(takeMessages(), passes ? QStringList(51, message) : QStringList());
}

void TestSoundService::clicksSilentlyWithoutWaiting()
{
    // Whether or not this machine has an audio device, clicking neither prints nor fails, and
    // two clicks in a row (the second cutting the first off) behave the same.
    {
        SoundService service(nullptr);
        service.click();
        service.click();
        QCoreApplication::processEvents();
        service.click();
    }
    QCoreApplication::processEvents();

    // The process-wide service behaves the same and stays the same object.
    SoundService *shared = SoundService::instance();
    QCOMPARE(SoundService::instance(), shared);
    QCOMPARE(shared->parent(), QCoreApplication::instance());
    SoundService::playClick();
    SoundService::playClick();
    QCoreApplication::processEvents();
    // cleanup() checks that nothing was printed.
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

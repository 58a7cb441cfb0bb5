#include "services/sound_service.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QPointer>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

namespace {

constexpr int kSampleRate = 22050;
constexpr int kSampleCount = 1065;
constexpr int kBytesPerSample = 2;
constexpr int kHeaderSize = 44;
constexpr int kDataSize = kSampleCount * kBytesPerSample; // 2130
constexpr int kAttackEnd = 88; // 4 ms rise
constexpr int kReleaseStart = 624; // 20 ms fall to zero after the last sample
constexpr double kAmplitude = 16383.5;

double envelope(int i)
{
    if (i < kAttackEnd)
        return static_cast<double>(i) / kAttackEnd;
    if (i < kReleaseStart)
        return 1.0;
    return static_cast<double>(kSampleCount - i) / (kSampleCount - kReleaseStart);
}

// A 1200 Hz tone with a weaker 1800 Hz overtone, shaped by the envelope, truncated toward zero.
qint16 sampleAt(int i)
{
    const double t = static_cast<double>(i) / kSampleRate;
    const double wave = std::sin(2.0 * std::numbers::pi * 1200.0 * t)
                        + 0.3 * std::sin(2.0 * std::numbers::pi * 1800.0 * t);
    return static_cast<qint16>(std::trunc(kAmplitude * envelope(i) * wave));
}

void putTag(char *at, const char (&tag)[5])
{
    std::copy(tag, tag + 4, at);
}

template<typename T>
void putLittle(char *at, T value)
{
    qToLittleEndian<T>(value, at);
}

QByteArray buildClickWav()
{
    QByteArray wav(kHeaderSize + kDataSize, '\0');
    char *p = wav.data();
    putTag(p + 0, "RIFF");
    putLittle<quint32>(p + 4, kHeaderSize + kDataSize - 8); // 2166
    putTag(p + 8, "WAVE");
    putTag(p + 12, "fmt ");
    putLittle<quint32>(p + 16, 16); // format chunk size
    putLittle<quint16>(p + 20, 1); // integer PCM
    putLittle<quint16>(p + 22, 1); // mono
    putLittle<quint32>(p + 24, kSampleRate);
    putLittle<quint32>(p + 28, kSampleRate * kBytesPerSample); // byte rate
    putLittle<quint16>(p + 32, kBytesPerSample); // block align
    putLittle<quint16>(p + 34, 16); // bits per sample
    putTag(p + 36, "data");
    putLittle<quint32>(p + 40, kDataSize);
    for (int i = 0; i < kSampleCount; ++i)
        putLittle<qint16>(p + kHeaderSize + i * kBytesPerSample, sampleAt(i));
    return wav;
}

QPointer<SoundService> g_instance;

// The handler that was installed before the backend filter. Written once, as the filter is
// installed, and read by whichever thread logs (the audio backend has threads of its own).
std::atomic<QtMessageHandler> g_nextHandler = nullptr;

// What Qt 6.4's PulseAudio backend and audio sink write without a logging category, so that
// category rules cannot reach it without muting every uncategorised warning of the process
// (the QML engine's among them). Each is the fixed start of one of its messages.
constexpr std::array kBackendMessages {
    QLatin1StringView("PulseAudioService: "),
    QLatin1StringView("QAudioSink: "),
    QLatin1StringView("pa_stream_"),
    QLatin1StringView("No audio device detected"),
    QLatin1StringView("Failed to initialize QAudioOutput"),
};

bool fromAudioBackend(const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, "default") != 0)
        return false;
    return std::any_of(kBackendMessages.begin(), kBackendMessages.end(),
        [&message](QLatin1StringView start) { return message.startsWith(start); });
}

void backendFilter(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (fromAudioBackend(context, message))
        return;
    if (const QtMessageHandler next = g_nextHandler.load())
        next(type, context, message);
}

} // namespace

SoundService::SoundService(QObject *parent)
    : QObject(parent)
{
    silenceBackend();
}

SoundService::~SoundService()
{
    // The sink reads from the buffer until it is closed; it must go before its source does.
    delete m_sink;
}

void SoundService::silenceBackend()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // QT_LOGGING_RULES still wins over these, for whoever needs to see the backend talk.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.multimedia.*=false"));
        // Install first, then remember what was there: a message logged in between finds no
        // next handler and is dropped, which is harmless at start.
        g_nextHandler.store(qInstallMessageHandler(backendFilter));
    });
}

SoundService *SoundService::instance()
{
    if (!g_instance)
        g_instance = new SoundService(QCoreApplication::instance());
    return g_instance;
}

SoundService *SoundService::create(QQmlEngine *, QJSEngine *)
{
    SoundService *service = instance();
    // The service outlives every engine; no engine may delete it.
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

void SoundService::playClick()
{
    instance()->click();
}

void SoundService::release()
{
    delete g_instance.data();
}

const QByteArray &SoundService::clickWav()
{
    static const QByteArray wav = buildClickWav();
    return wav;
}

QAudioFormat SoundService::clickFormat()
{
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(1);
    format.setChannelConfig(QAudioFormat::ChannelConfigMono);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

QAudioFormat SoundService::playbackFormat(bool takesClickFormat, const QAudioFormat &preferred)
{
    if (takesClickFormat)
        return clickFormat();
    return preferred.isValid() ? preferred : QAudioFormat();
}

QByteArray SoundService::convertPcm(const QByteArray &mono16, int fromRate, const QAudioFormat &to)
{
    if (!to.isValid() || fromRate <= 0)
        return {};
    const qint64 inCount = mono16.size() / kBytesPerSample;
    const qint64 toRate = to.sampleRate();
    const qint64 outCount = (inCount * toRate + fromRate - 1) / fromRate;
    const int channels = to.channelCount();
    const int bytesPerSample = to.bytesPerSample();

    const auto input = [&mono16, inCount](qint64 i) -> double {
        return i < inCount ? qFromLittleEndian<qint16>(mono16.constData() + i * kBytesPerSample)
                           : 0.0;
    };
    QByteArray out(outCount * channels * bytesPerSample, Qt::Uninitialized);
    char *p = out.data();
    for (qint64 j = 0; j < outCount; ++j) {
        // Output frame j is at input position j * fromRate / toRate, kept as a whole part and
        // an exact remainder so that frames on an input instant copy that sample unchanged.
        const qint64 scaled = j * fromRate;
        const qint64 index = scaled / toRate;
        const double frac = double(scaled % toRate) / double(toRate);
        const double v = input(index) * (1.0 - frac) + input(index + 1) * frac;
        for (int c = 0; c < channels; ++c, p += bytesPerSample) {
            switch (to.sampleFormat()) {
            case QAudioFormat::UInt8: {
                const auto u = quint8(std::clamp(std::lround(v / 256.0) + 128, 0L, 255L));
                std::memcpy(p, &u, sizeof u);
                break;
            }
            case QAudioFormat::Int16: {
                const auto i16 = qint16(std::clamp(std::lround(v), -32768L, 32767L));
                std::memcpy(p, &i16, sizeof i16);
                break;
            }
            case QAudioFormat::Int32: {
                const auto i32 = qint32(std::lround(v * 65536.0)); // |v| <= 32767: in range
                std::memcpy(p, &i32, sizeof i32);
                break;
            }
            case QAudioFormat::Float: {
                const auto f = float(v / 32768.0);
                std::memcpy(p, &f, sizeof f);
                break;
            }
            case QAudioFormat::Unknown:
            case QAudioFormat::NSampleFormats:
                return {};
            }
        }
    }
    return out;
}

void SoundService::click()
{
    if (!ensureSink())
        return;
    // Stop and start are immediate; the sink pulls the samples from the buffer on its own.
    m_sink->stop();
    m_pcm->seek(0);
    m_sink->start(m_pcm);
    const QAudio::Error error = m_sink->error();
    if (error != QAudio::NoError && error != QAudio::UnderrunError)
        dropSink();
}

bool SoundService::ensureSink()
{
    if (m_sink)
        return true;

    // Without an output device Qt would only complain; there is nothing to play on.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    const QAudioFormat format
        = playbackFormat(device.isFormatSupported(clickFormat()), device.preferredFormat());
    if (!format.isValid())
        return false;
    // The samples are converted once per device format, not per click.
    if (!m_pcm)
        m_pcm = new QBuffer(this);
    if (m_pcm->data().isEmpty() || format != m_pcmFormat) {
        m_pcm->close();
        m_pcm->setData(convertPcm(clickWav().mid(kHeaderSize), kSampleRate, format));
        m_pcm->open(QIODevice::ReadOnly);
        m_pcmFormat = format;
    }

    // Kept for the process. After the last sample it idles with the sound still loaded; the
    // next click stops it and starts it over. (Stopping it as soon as it idles would cut the
    // sound short: idle means the buffer has been handed over, not that it has been heard.)
    m_sink = new QAudioSink(device, format, this);
    return true;
}

void SoundService::dropSink()
{
    // A sink that failed is replaced on the next click, which may find a working device.
    delete m_sink;
    m_sink = nullptr;
}

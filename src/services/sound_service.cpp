#include "sound_service.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QJSEngine>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cmath>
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

QAudioFormat clickFormat()
{
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(1);
    format.setChannelConfig(QAudioFormat::ChannelConfigMono);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

QPointer<SoundService> g_instance;

// Qt Multimedia warns on its own when there is no sound server or device (for instance
// "PulseAudioService: pa_context_connect() failed"). A click must stay silent, so while the
// service talks to Qt Multimedia the messages raised on this thread are dropped; messages of
// other threads go to the handler that was installed before.
QtMessageHandler g_forwardHandler = nullptr;
std::atomic<Qt::HANDLE> g_quietThread = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QThread::currentThreadId() == g_quietThread.load())
        return;
    g_forwardHandler(type, context, message);
}

class QuietScope
{
public:
    QuietScope()
        : m_active(g_quietThread.load() == nullptr)
    {
        if (!m_active)
            return;
        g_quietThread.store(QThread::currentThreadId());
        g_forwardHandler = qInstallMessageHandler(quietHandler);
    }
    ~QuietScope()
    {
        if (!m_active)
            return;
        qInstallMessageHandler(g_forwardHandler);
        g_quietThread.store(nullptr);
    }
    QuietScope(const QuietScope &) = delete;
    QuietScope &operator=(const QuietScope &) = delete;

private:
    bool m_active;
};

} // namespace

SoundService::SoundService(QObject *parent)
    : QObject(parent)
{
}

SoundService::~SoundService()
{
    // The sink reads from the buffer until it is closed; it must go before its source does.
    const QuietScope quiet;
    delete m_sink;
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

void SoundService::click()
{
    const QuietScope quiet;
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
    if (!m_pcm) {
        m_pcm = new QBuffer(this);
        m_pcm->setData(clickWav().mid(kHeaderSize));
        m_pcm->open(QIODevice::ReadOnly);
    }
    if (m_sink)
        return true;

    // Without an output device Qt would only complain; there is nothing to play on.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    const QAudioFormat format = clickFormat();
    if (device.isNull() || !device.isFormatSupported(format))
        return false;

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

#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QAudioSink;
class QBuffer;
class QJSEngine;
class QQmlEngine;

// The short click played when the user confirms or commits something. The sound is a 48 ms
// WAV synthesised once per process; one audio sink, made on the first click, plays it for
// every later click, in the click's own format (22050 Hz mono 16-bit) or, on a device that
// does not take that, in the device's preferred format (converted once). A click never waits
// for the sound, and any playback failure (no audio device, a device that refuses the stream)
// is dropped without a trace: the next click simply tries again.
class SoundService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // No default: QML must make its singleton through create(), which hands out the
    // process-wide service instead of a second one.
    explicit SoundService(QObject *parent);
    ~SoundService() override;

    // The process-wide service, owned by the application object (which must exist).
    [[nodiscard]] static SoundService *instance();
    // QML's singleton factory: every engine gets the process-wide service.
    static SoundService *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    // Plays the click on the process-wide service.
    static void playClick();
    // Stops and deletes the process-wide service with its audio sink, if there is one (the
    // next click makes a new one). For the end of a process that must leave no stream open.
    static void release();

    // Keeps the audio backend quiet for the rest of the process. Qt Multimedia reports a
    // missing sound server or device on its own; the program has no log and a click that cannot
    // sound is not news. Logging rules switch off its categorised messages, and a message
    // handler installed here, once, drops the few that Qt 6.4's PulseAudio backend writes
    // without a category (matched by their fixed text) and hands everything else to the handler
    // that was there before. Call at start, before installing other message handlers; later
    // calls do nothing. The service's constructor calls it too, for processes that skip the
    // app's setup.
    // The backend itself starts with the first click (it looks for a sound server once per
    // process, and its libraries take memory that the login's first frame does not need).
    static void silenceBackend();

    // The complete click WAV file (2174 bytes: 44-byte header, 1065 mono 16-bit samples at
    // 22050 Hz), built on first use and kept until the process ends.
    [[nodiscard]] static const QByteArray &clickWav();
    // The click's own format: 22050 Hz, mono, signed 16-bit.
    [[nodiscard]] static QAudioFormat clickFormat();
    // The format to open a device in: the click's own when the device takes it, else the
    // device's preferred one; no (invalid) format when that is not valid either.
    [[nodiscard]] static QAudioFormat playbackFormat(
        bool takesClickFormat, const QAudioFormat &preferred);
    // `mono16` (signed 16-bit little-endian mono samples at `fromRate` Hz, as in a WAV file)
    // in `to`: resampled by linear interpolation to its rate, the same signal on each of its
    // channels, written in its sample format and the machine's byte order (as an audio sink
    // takes it). The signal is taken as silent after its last sample, so the result lasts as
    // long as the input (rounded up to whole frames). Empty when `to` or `fromRate` is not valid.
    [[nodiscard]] static QByteArray convertPcm(
        const QByteArray &mono16, int fromRate, const QAudioFormat &to);

    // Stops a click that is still sounding and starts the sound again from its beginning.
    Q_INVOKABLE void click();

private:
    [[nodiscard]] bool ensureSink();
    void dropSink();

    QBuffer *m_pcm = nullptr; // the samples in m_pcmFormat, converted when the format changes
    QAudioFormat m_pcmFormat;
    QAudioSink *m_sink = nullptr;
};

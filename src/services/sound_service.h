#pragma once

#include <QByteArray>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QAudioSink;
class QBuffer;
class QJSEngine;
class QQmlEngine;

// The short click played when the user confirms or commits something. The sound is a 48 ms
// WAV synthesised once per process; one audio sink, made on the first click, plays it for
// every later click. A click never waits for the sound, and any playback failure (no audio
// device, a device that refuses the stream) is dropped without a trace: the next click simply
// tries again.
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

    // The complete click WAV file (2174 bytes: 44-byte header, 1065 mono 16-bit samples at
    // 22050 Hz), built on first use and kept until the process ends.
    [[nodiscard]] static const QByteArray &clickWav();

    // Stops a click that is still sounding and starts the sound again from its beginning.
    Q_INVOKABLE void click();

private:
    [[nodiscard]] bool ensureSink();
    void dropSink();

    QBuffer *m_pcm = nullptr;
    QAudioSink *m_sink = nullptr;
};

#pragma once

class QQmlApplicationEngine;
class QQmlEngine;

// What the app and every UI test do before the first window: names, style and fonts for the
// process; the import path for each engine.
namespace AppSetup {

// Call once after the QGuiApplication exists.
void prepareApplication();
// Call for each new engine before loading Main.qml.
void prepareEngine(QQmlEngine &engine);

// Loads Main.qml into the engine and leaves what the first frame does not need (the audio
// backend) until that frame is shown. False when the window could not be made.
bool loadMainWindow(QQmlApplicationEngine &engine);

inline constexpr const char *kMainQml = "qrc:/qt/qml/Fogarel/Main.qml";

} // namespace AppSetup

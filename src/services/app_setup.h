#pragma once

class InventoryRepository;
class QQmlEngine;

// What the app and every UI test do before the first window: names, style and the audio
// filter for the process; the import path, the pictures' provider and the window's icon (after
// the first frame) for each engine.
namespace AppSetup {

// Call once after the QGuiApplication exists.
void prepareApplication();
// Call for each new engine before loading Main.qml.
void prepareEngine(QQmlEngine &engine);

// The engine's repository, made now if it does not exist yet.
[[nodiscard]] InventoryRepository *repositoryOf(QQmlEngine &engine);

inline constexpr const char *kMainQml = "qrc:/qt/qml/Fogarel/Main.qml";

} // namespace AppSetup

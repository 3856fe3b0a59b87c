#pragma once
// The editor started for a UI test: preferences in a temporary home, a
// 1920 x 1080 desktop, no sleeps, the main window shown and active
// (startEditor() returns null when it could not start). Tests that answer
// questions or keep quitting from ending the loop set that up between
// prepareTestPlatform() and startAndActivate().

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

#include "app/app_context_qt.h"
#include "app/main_window.h"
#include "document/slots.h"

namespace tarnel::test {

// The platform of a UI test: preferences in home, a 1920 x 1080 desktop,
// no sleeps. Call before start().
inline void prepareTestPlatform(AppContext& context, const QTemporaryDir& home) {
    QtPlatform& platform = context.platform();
    platform.setHomeFolder(QDir(home.path()).absolutePath().toStdString() + "/");
    platform.setDesktopSize(Size{1920, 1080});
    platform.setSleepEnabled(false);
}

// Starts context and waits for its main window to show and be active.
inline bool startAndActivate(AppContext& context) {
    if (!context.start() || !QTest::qWaitForWindowExposed(&context.window())) return false;
    context.window().activateWindow();
    return QTest::qWaitForWindowActive(&context.window());
}

inline std::unique_ptr<AppContext> startEditor(const QTemporaryDir& home) {
    auto context = std::make_unique<AppContext>();
    prepareTestPlatform(*context, home);
    if (!startAndActivate(*context)) return nullptr;
    return context;
}

// Puts picture into the working slot as a freshly opened image: a new
// history, the window fitted to it.
inline void openPicture(AppContext& context, Image picture) {
    Editor& editor = context.editor();
    editor.images().put(kSlotWorking, std::move(picture));
    editor.resetHistory();
    editor.view().fitWindowToImage(kSlotWorking);
}

// A dialog's text field by object name, and typing into it over its text.
inline QLineEdit* dialogField(QDialog* dialog, const char* name) {
    return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
}
inline void typeInto(QDialog* dialog, const char* name, const QString& text) {
    dialogField(dialog, name)->selectAll();
    QTest::keyClicks(dialogField(dialog, name), text);
}

}  // namespace tarnel::test

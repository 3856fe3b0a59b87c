#pragma once
// Long work off the user-interface thread (core/progress.h's WorkRunner).
//
// The work starts on a thread of its own. Work that ends within a moment
// (kQuietMs) is simply waited for, so quick commands behave as if they ran
// in place. Longer work runs while a local event loop keeps every window
// painting and the status bar shows what runs and how far it is; meanwhile
// the user's input is held off (as by a modal progress box) except Esc,
// which asks the work to stop. A close box pressed meanwhile is passed on
// when the work has ended. Nothing of the program's state changes while the
// work runs: the caller changes it afterwards, on this thread, in its usual
// order.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

#include "core/progress.h"

class QEventLoop;

namespace tarnel {

class WorkThread;

class QtWorkRunner final : public QObject, public WorkRunner {
public:
    // Below this the work is waited for without a live window.
    static constexpr int kQuietMs = 150;
    // How often the percentage is refreshed.
    static constexpr int kRefreshMs = 100;

    // show(text) puts the running work's text in the status bar; an empty
    // text puts back what was there.
    explicit QtWorkRunner(std::function<void(const std::string&)> show);

    bool run(const char* what, const std::function<void()>& work) override;
    bool running() const { return m_progress != nullptr; }

    // "Quantizing... 42%", as the status bar shows it.
    static std::string statusText(const char* what, int percent, bool stopping);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showWhileRunning(const char* what, WorkThread& thread);
    // A close box pressed during the work reaches its window now.
    void passOnClose();

    std::function<void(const std::string&)> m_show;
    // The work the window waits for, while the live loop runs (else null).
    Progress* m_progress = nullptr;
    QPointer<QWidget> m_closeAsked;
};

}  // namespace tarnel

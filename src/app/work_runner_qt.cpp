#include "app/work_runner_qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace tarnel {
namespace {

// True on the thread that runs a runner's work: a run() there nests.
thread_local bool t_onWorkThread = false;

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: return true;
    default: return false;
    }
}

}  // namespace

QtWorkRunner::QtWorkRunner(std::function<void(const std::string&)> show) : m_show(std::move(show)) {}

std::string QtWorkRunner::statusText(const char* what, int percent, bool stopping) {
    std::string text = what;
    text += stopping ? "... stopping" : "... " + std::to_string(percent) + "%";
    return text;
}

// The work on its own thread: its progress, what it threw, and the loop the
// user-interface thread runs while it waits (woken through the queue).
class WorkThread {
public:
    explicit WorkThread(const std::function<void()>& work)
        : m_thread([this, &work] {
              t_onWorkThread = true;
              {
                  const ProgressScope scope(m_progress);
                  try {
                      work();
                  } catch (...) {
                      m_error = std::current_exception();
                  }
              }
              {
                  const std::lock_guard<std::mutex> hold(m_lock);
                  m_done = true;
              }
              m_ended.notify_all();
              QMetaObject::invokeMethod(
                  &m_loop, [this] { m_loop.quit(); }, Qt::QueuedConnection);
          }) {}

    ~WorkThread() {
        if (m_thread.joinable()) m_thread.join();
        // A quit still queued for the loop must not reach it once it is gone.
        QCoreApplication::removePostedEvents(&m_loop);
    }
    WorkThread(const WorkThread&) = delete;
    WorkThread& operator=(const WorkThread&) = delete;

    Progress& progress() { return m_progress; }
    // Waits up to ms for the end; true when the work has ended.
    bool waitFor(int ms) {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_ended.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_done; });
    }
    // Runs the event loop until the work ends.
    void loopUntilEnded() {
        if (!waitFor(0)) m_loop.exec();
    }
    // After the end: false when the work was stopped; anything else it threw
    // is thrown again.
    bool finished() {
        m_thread.join();
        if (!m_error) return true;
        try {
            std::rethrow_exception(m_error);
        } catch (const WorkCancelled&) {
            return false;
        }
    }

private:
    Progress m_progress;
    std::exception_ptr m_error;
    std::mutex m_lock;
    std::condition_variable m_ended;
    bool m_done = false;
    QEventLoop m_loop;
    std::thread m_thread;  // last: it starts once everything above exists
};

bool QtWorkRunner::run(const char* what, const std::function<void()>& work) {
    if (t_onWorkThread) {
        work();  // within the running work and its progress
        return true;
    }
    // An event handled while work runs (a timer's) may not start more: it
    // is refused as if it had been stopped, so nothing changes.
    if (running()) return false;
    WorkThread thread(work);
    if (!thread.waitFor(kQuietMs)) showWhileRunning(what, thread);
    const bool finished = thread.finished();
    passOnClose();
    return finished;
}

void QtWorkRunner::showWhileRunning(const char* what, WorkThread& thread) {
    Progress& progress = thread.progress();
    m_progress = &progress;
    qApp->installEventFilter(this);
    QTimer refresh;
    const auto show = [&] {
        if (m_show) m_show(statusText(what, progress.percent(), progress.cancelled()));
    };
    QObject::connect(&refresh, &QTimer::timeout, show);
    show();
    refresh.start(kRefreshMs);
    thread.loopUntilEnded();
    refresh.stop();
    qApp->removeEventFilter(this);
    m_progress = nullptr;
    if (m_show) m_show(std::string());
}

void QtWorkRunner::passOnClose() {
    if (!m_closeAsked) return;
    QPointer<QWidget> window = m_closeAsked;
    m_closeAsked = nullptr;
    QTimer::singleShot(0, window, [window] {
        if (window) window->close();
    });
}

bool QtWorkRunner::eventFilter(QObject* watched, QEvent* event) {
    if (!running()) return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_progress->cancel();
        return true;
    }
    if (type == QEvent::Close && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
        // Passed on once the work has ended (the window then asks as usual).
        if (!m_closeAsked) m_closeAsked = static_cast<QWidget*>(watched);
        event->ignore();
        return true;
    }
    return isUserInput(type);
}

}  // namespace tarnel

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

bool QtWorkRunner::run(const char* what, const std::function<void()>& work) {
    if (t_onWorkThread) {
        work();  // within the running work and its progress
        return true;
    }
    // An event handled while work runs (a timer's) may not start more: it
    // is refused as if it had been stopped, so nothing changes.
    if (m_running) return false;

    Progress progress;
    std::exception_ptr error;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    QEventLoop loop;
    std::thread worker([&] {
        t_onWorkThread = true;
        {
            const ProgressScope scope(progress);
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
        }
        {
            const std::lock_guard<std::mutex> hold(lock);
            done = true;
        }
        ended.notify_all();
        // The loop is woken through the queue; it is gone if the work ended
        // before the loop was needed (the queued call then does nothing).
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });

    bool quick = false;
    {
        std::unique_lock<std::mutex> hold(lock);
        quick = ended.wait_for(hold, std::chrono::milliseconds(kQuietMs), [&] { return done; });
    }
    if (!quick) {
        m_running = true;
        m_progress = &progress;
        qApp->installEventFilter(this);
        QTimer refresh;
        const auto show = [&] {
            if (m_show) m_show(statusText(what, progress.percent(), progress.cancelled()));
        };
        QObject::connect(&refresh, &QTimer::timeout, show);
        show();
        refresh.start(kRefreshMs);
        bool finished = false;
        {
            const std::lock_guard<std::mutex> hold(lock);
            finished = done;
        }
        if (!finished) loop.exec();
        refresh.stop();
        qApp->removeEventFilter(this);
        m_progress = nullptr;
        m_running = false;
        if (m_show) m_show(std::string());
    }
    worker.join();
    // A quit still queued for the loop must not reach it once it is gone.
    QCoreApplication::removePostedEvents(&loop);

    if (m_closeAsked) {
        QPointer<QWidget> window = m_closeAsked;
        m_closeAsked = nullptr;
        QTimer::singleShot(0, window, [window] {
            if (window) window->close();
        });
    }
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const WorkCancelled&) {
            return false;
        }
    }
    return true;
}

bool QtWorkRunner::eventFilter(QObject* watched, QEvent* event) {
    if (!m_running) return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (m_progress) m_progress->cancel();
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

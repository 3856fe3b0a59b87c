// Long work off the user-interface thread: quick work as if in place, long
// work with a live window, its text in the status bar, input held off, Esc
// stopping it, and errors reaching the caller.

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/work_runner_qt.h"

using namespace tarnel;

namespace {

// Work of about `ms` milliseconds that reports its progress and stops when
// asked; counts the steps it made.
std::function<void()> steadyWork(int ms, std::atomic<int>& steps) {
    return [ms, &steps] {
        for (int i = 0; i < ms; ++i) {
            reportProgress(i, ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++steps;
        }
    };
}

}  // namespace

class WorkRunnerTest : public QObject {
    Q_OBJECT

private slots:
    void quickWorkShowsNothingAndPassesErrorsOn();
    void longWorkShowsProgressHoldsInputAndStopsOnEsc();
    void statusTexts();
};

void WorkRunnerTest::quickWorkShowsNothingAndPassesErrorsOn() {
    std::vector<std::string> shown;
    QtWorkRunner runner([&](const std::string& text) { shown.push_back(text); });
    int nested = 0;
    bool innerRan = false;
    QVERIFY(runner.run("Working", [&] {
        innerRan = runner.run("Inner", [&] { ++nested; });  // in place, within the outer work
    }));
    QVERIFY(innerRan);
    QCOMPARE(nested, 1);
    QVERIFY(shown.empty());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, runner.run("Working", [] { throw std::runtime_error("bad"); }));
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, runner.run("Working", [] { throw std::bad_alloc(); }));
    QVERIFY(!runner.running());
}

void WorkRunnerTest::longWorkShowsProgressHoldsInputAndStopsOnEsc() {
    std::vector<std::string> shown;
    QtWorkRunner runner([&](const std::string& text) { shown.push_back(text); });
    QLineEdit field;
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));

    // Typing during the work reaches nothing; the timers of the window
    // still run (the live window), and a run they start is refused.
    std::atomic<int> steps{0};
    bool refused = false;
    QTimer::singleShot(QtWorkRunner::kQuietMs + 100, &field, [&] {
        QTest::keyClicks(&field, "abc");
        refused = !runner.run("Other", [] {});
    });
    QVERIFY(runner.run("Working", steadyWork(600, steps)));
    QCOMPARE(steps.load(), 600);
    QVERIFY(refused);
    QCOMPARE(field.text(), QString());
    QVERIFY(shown.size() >= 2);
    QCOMPARE(shown.front().rfind("Working... ", 0), 0u);
    QCOMPARE(shown.back(), std::string());  // the field's own text comes back
    QTest::keyClicks(&field, "ok");
    QCOMPARE(field.text(), QString("ok"));

    // Esc stops it at its next checkpoint: run says so.
    steps = 0;
    QTimer::singleShot(QtWorkRunner::kQuietMs + 100, &field, [&] { QTest::keyClick(&field, Qt::Key_Escape); });
    QVERIFY(!runner.run("Working", steadyWork(5000, steps)));
    QVERIFY(steps.load() < 5000);
    QVERIFY(!runner.running());
}

void WorkRunnerTest::statusTexts() {
    QCOMPARE(QtWorkRunner::statusText("Quantizing", 42, false), std::string("Quantizing... 42%"));
    QCOMPARE(QtWorkRunner::statusText("Loading", 7, true), std::string("Loading... stopping"));
}

QTEST_MAIN(WorkRunnerTest)
#include "work_runner_uitest.moc"

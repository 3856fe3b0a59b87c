#pragma once
// Runners for tests of long work (core/progress.h): one that runs it in
// place and remembers what ran, and one that stops it at its first
// checkpoint, as the user's Esc would.

#include <functional>
#include <string>
#include <vector>

#include "core/progress.h"

namespace tarnel::test {

class RecordingRunner : public WorkRunner {
public:
    // With stop, the work is stopped at its first checkpoint.
    explicit RecordingRunner(bool stop = false) : m_stop(stop) {}

    bool run(const char* what, const std::function<void()>& work) override {
        ran.emplace_back(what);
        Progress progress;
        if (m_stop) progress.cancel();
        const ProgressScope scope(progress);
        try {
            work();
        } catch (const WorkCancelled&) {
            return false;
        }
        finishedAt = progress.permille();
        return true;
    }

    std::vector<std::string> ran;  // each run's text, in order
    int finishedAt = -1;           // the last finished run's progress, 0..1000

private:
    bool m_stop;
};

}  // namespace tarnel::test

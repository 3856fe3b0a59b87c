/*
 * Tracks, per thread, which Progress and which part of its range the current work reports into.
 * Scopes save the thread's frame, install a narrower or given one, and restore it on destruction.
 * reportProgress and checkCancelled read the live frame, while WorkCounter copies it at
 * construction so that other threads report into the same range.
 */
#include "core/progress.h"

#include <algorithm>

namespace tarnel {
namespace {

thread_local ProgressFrame t_frame;

void reportInto(const ProgressFrame& frame, std::int64_t done, std::int64_t total) {
    if (!frame.progress) return;
    if (frame.progress->cancelled()) throw WorkCancelled{};
    if (total <= 0) return;
    // With a frame of 0.9..1, done 50 of total 200 gives a share of 0.25 and advances the figure
    // to 0.925.
    const double share = static_cast<double>(std::clamp<std::int64_t>(done, 0, total)) / static_cast<double>(total);
    frame.progress->advanceTo(frame.from + (frame.to - frame.from) * share);
}

}  // namespace

void Progress::advanceTo(double fraction) {
    const int value = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 1000.0);
    int shown = m_permille.load(std::memory_order_relaxed);
    // A failed exchange reloads shown, so the loop stops once the stored figure is at least value;
    // concurrent reports never lower it.
    while (value > shown && !m_permille.compare_exchange_weak(shown, value, std::memory_order_relaxed)) {}
}

ProgressScope::ProgressScope(Progress& progress) : m_previous(t_frame) { t_frame = ProgressFrame{&progress, 0, 1}; }

ProgressScope::ProgressScope(double from, double to) : m_previous(t_frame) {
    const double span = m_previous.to - m_previous.from;
    from = std::clamp(from, 0.0, 1.0);
    // A to below from is raised to from, giving an empty range instead of a reversed one.
    to = std::clamp(to, from, 1.0);
    t_frame = ProgressFrame{m_previous.progress, m_previous.from + span * from, m_previous.from + span * to};
}

ProgressScope::ProgressScope(const ProgressFrame& frame) : m_previous(t_frame) { t_frame = frame; }

ProgressScope::~ProgressScope() { t_frame = m_previous; }

ProgressFrame currentProgressFrame() { return t_frame; }

void reportProgress(std::int64_t done, std::int64_t total) { reportInto(t_frame, done, total); }

void checkCancelled() {
    if (t_frame.progress && t_frame.progress->cancelled()) throw WorkCancelled{};
}

WorkCounter::WorkCounter(std::int64_t total) : m_frame(t_frame), m_total(total) {}

void WorkCounter::add(std::int64_t units) {
    if (!m_frame.progress) return;
    const std::int64_t done = m_done.fetch_add(units, std::memory_order_relaxed) + units;
    reportInto(m_frame, done, m_total);
}

namespace {

class InPlaceWorkRunner final : public WorkRunner {
public:
    bool run(const char* /*what*/, const std::function<void()>& work) override {
        work();
        return true;
    }
};

}  // namespace

WorkRunner& inPlaceWorkRunner() {
    static InPlaceWorkRunner runner;
    return runner;
}

}  // namespace tarnel

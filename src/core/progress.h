#pragma once
// Long work: how far it has come, and the user's wish to stop it.
//
// A Progress is shared between the thread doing the work, which reports into
// it, and the user-interface thread, which shows its percentage and may ask
// it to stop. The work does not take it as an argument: a ProgressScope
// makes it the current one of the calling thread, and the algorithms report
// through reportProgress / WorkCounter and stop at checkCancelled, which do
// nothing when no scope is current (the batch tool, tests). runTasks carries
// the current scope to the threads it starts, so a band of a parallel job
// can stop as soon as its own rows allow.
//
// Stopping is an exception, WorkCancelled, thrown at a checkpoint; whoever
// ran the work drops everything it produced. Checkpoints sit where nothing
// is half-written that outlives the exception (between rows of a buffer the
// work owns, between a codec's rows with its state cleaned up by RAII).

#include <atomic>
#include <cstdint>
#include <functional>

namespace tarnel {

// Thrown at a checkpoint of work the user asked to stop.
struct WorkCancelled {};

class Progress {
public:
    // 0..1000, never decreasing while the work runs.
    int permille() const { return m_permille.load(std::memory_order_relaxed); }
    int percent() const { return permille() / 10; }
    void cancel() { m_cancel.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return m_cancel.load(std::memory_order_relaxed); }
    // Moves the figure forward to fraction (0..1) of the whole; a smaller
    // value than the one shown is ignored. Safe from any thread.
    void advanceTo(double fraction);

private:
    std::atomic<int> m_permille{0};
    std::atomic<bool> m_cancel{false};
};

// The range of a Progress that the work on a thread reports into.
struct ProgressFrame {
    Progress* progress = nullptr;  // nullptr: nothing to report to
    double from = 0;
    double to = 1;
};

// While alive, the calling thread's work reports to progress (the whole of
// it), or, nested, to the part [from, to] (fractions, 0 <= from <= to <= 1)
// of the enclosing scope's range: a load that decodes and then converts
// gives the decoder 0..0.9 and the conversion 0.9..1. The third form makes
// a frame current as it is (runTasks, on the threads it starts).
class ProgressScope {
public:
    explicit ProgressScope(Progress& progress);
    ProgressScope(double from, double to);
    explicit ProgressScope(const ProgressFrame& frame);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    ProgressFrame m_previous;
};

// The calling thread's current frame.
ProgressFrame currentProgressFrame();

// done of total units of the current scope's range are finished; throws
// WorkCancelled when the work should stop. Cheap enough for every row.
void reportProgress(std::int64_t done, std::int64_t total);

// Throws WorkCancelled when the current work should stop.
void checkCancelled();

// Units of work finished by any number of threads (the bands of a parallel
// job), reported as their share of total within the range current where the
// counter was made. add() throws WorkCancelled when the work should stop.
class WorkCounter {
public:
    explicit WorkCounter(std::int64_t total);
    void add(std::int64_t units);

private:
    ProgressFrame m_frame;
    std::int64_t m_total;
    std::atomic<std::int64_t> m_done{0};
};

// Runs long work. The editor runs it on a thread of its own while the window
// keeps painting, shows `what` and the percentage, lets the user stop it
// (Esc) and holds every other command until it ends; everything else runs it
// in place. Whatever the work throws is thrown again to the caller, except
// WorkCancelled: run then returns false, and the caller must drop whatever
// the work produced (the work itself may only write into buffers the caller
// hands it, never into the document). Nested calls run in place within the
// outer one's progress.
class WorkRunner {
public:
    virtual ~WorkRunner() = default;
    virtual bool run(const char* what, const std::function<void()>& work) = 0;
};

// Runs the work at once on the calling thread, with no one to stop it.
WorkRunner& inPlaceWorkRunner();

}  // namespace tarnel

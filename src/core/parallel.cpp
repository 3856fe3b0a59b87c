/*
 * Spreads work over threads. The thread count comes from the TARNEL_THREADS environment variable
 * or the processor count, and threadsFor asks for more than one only when the work estimate
 * reaches a minimum, capped by the calling thread's ThreadLimit. runTasks hands task indices to
 * the caller and its helper threads through a shared atomic counter, and parallelRows cuts a row
 * range into near-equal bands on top of it. ThreadLimit and ThreadingForTest save the old setting
 * and restore it on destruction, so they nest as scopes.
 */
#include "core/parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/progress.h"
#include "core/system_memory.h"

namespace tarnel {
namespace {

int detectedWorkers() {
    // Values below 1, or text that atoi reads as 0, fall through to detection; larger values are
    // capped at kMaxWorkers.
    if (const char* forced = std::getenv("TARNEL_THREADS")) {
        const int n = std::atoi(forced);
        if (n >= 1) return std::min(n, kMaxWorkers);
    }
    const unsigned cores = processorCount();
    return std::clamp(static_cast<int>(cores), 1, kMaxWorkers);
}

// 0 = not overridden.
int g_forcedThreads = 0;
std::int64_t g_minWork = kParallelMinWork;
// The calling thread's ThreadLimit.
thread_local int t_threadLimit = kMaxWorkers;

}  // namespace

int workerCount() {
    if (g_forcedThreads > 0) return g_forcedThreads;
    // Detected once, on the first call, but the test override is checked before it on every call.
    static const int n = detectedWorkers();
    return n;
}

// Below the minimum the answer is 1, whatever the limit.
int threadsFor(std::int64_t work) { return work >= g_minWork ? std::min(workerCount(), t_threadLimit) : 1; }

void runTasks(int count, std::int64_t work, const std::function<void(int task)>& task) {
    if (count <= 0) return;
    // Never more threads than tasks.
    const int threads = std::min(threadsFor(work), count);
    if (threads <= 1) {
        for (int i = 0; i < count; ++i) task(i);
        return;
    }
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorLock;
    const auto drain = [&] {
        // Each thread claims the next index atomically. After a failure no new index is started,
        // but tasks already running finish.
        for (int i = next++; i < count && !failed.load(std::memory_order_relaxed); i = next++) {
            try {
                task(i);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(errorLock);
                // Only the first exception is kept; it is rethrown after every helper has joined.
                if (!error) error = std::current_exception();
                failed = true;
            }
        }
    };
    // The tasks stop and report as the calling thread's work does.
    const ProgressFrame progress = currentProgressFrame();
    const auto drainOnHelper = [&] {
        const ProgressScope scope(progress);
        drain();
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(threads - 1));
    // The calling thread counts as one of the threads, so threads - 1 helpers are started.
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(drainOnHelper);
        } catch (const std::system_error&) {
            break;  // fewer threads than asked for: the ones running share the tasks
        }
    }
    drain();
    // Joined before any rethrow, because the helpers use this frame's locals.
    for (std::thread& h : helpers) h.join();
    if (error) std::rethrow_exception(error);
}

void parallelRows(int first, int last, std::int64_t workPerRow, const std::function<void(int top, int bottom)>& band) {
    const int rows = last - first + 1;
    if (rows <= 0) return;
    // workPerRow below 1 counts as 1, so the row count alone still reaches the threshold.
    const std::int64_t work = std::int64_t{rows} * std::max<std::int64_t>(workPerRow, 1);
    const int bands = std::min(threadsFor(work), rows);
    runTasks(bands, work, [&](int i) {
        // 64-bit products avoid overflow. Example: 10 rows in 3 bands give rows 0..2, 3..5 and
        // 6..9.
        const int top = first + static_cast<int>(std::int64_t{rows} * i / bands);
        const int bottom = first + static_cast<int>(std::int64_t{rows} * (i + 1) / bands) - 1;
        band(top, bottom);
    });
}

ThreadLimit::ThreadLimit(int threads) : m_previous(t_threadLimit) {
    // A nested limit can only shrink the cap inherited from the enclosing one.
    t_threadLimit = std::min(m_previous, std::clamp(threads, 1, kMaxWorkers));
}

ThreadLimit::~ThreadLimit() { t_threadLimit = m_previous; }

ThreadingForTest::ThreadingForTest(int threads, std::int64_t minWork)
    : m_threads(g_forcedThreads), m_minWork(g_minWork) {
    // A small minWork makes almost every call run in parallel.
    g_forcedThreads = std::clamp(threads, 1, kMaxWorkers);
    g_minWork = minWork;
}

ThreadingForTest::~ThreadingForTest() {
    g_forcedThreads = m_threads;
    g_minWork = m_minWork;
}

}  // namespace tarnel

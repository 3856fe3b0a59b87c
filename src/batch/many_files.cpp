#include "batch/batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <ostream>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "batch/steps.h"
#include "core/parallel.h"
#include "core/system_memory.h"
#include "io/os_files.h"

// Running a job on many files. A few worker threads take the inputs in
// turn; each file runs as a job of its own (runJob), its messages gathered
// and written in one piece, so that lines of different files never mix.
//
// Memory: a worker holds one file at a time, so at most `jobs` images (with
// their steps' working copies) are in memory at once, and every file keeps
// the decoders' limits of a single run (io/codec.h): the peak is at most
// `jobs` times that of the largest single file. A file whose memory runs
// out fails alone ("not enough memory") and the others go on.
//
// Threads: the steps and encoders split large images across the cores
// themselves; with several files at once each file gets its share of the
// cores (core/parallel.h, ThreadLimit), so the threads are not multiplied.
//
// Interruption: every worker's save registers its temporary file
// (io/os_files.h), so Ctrl+C ends the process at once and leaves only the
// outputs that were complete.

namespace tarnel::batch {
namespace {

namespace fs = std::filesystem;

// One input: where its result goes, or the reason it is not run.
struct Planned {
    std::string input;
    std::string output;
    std::string refusal;       // set when the file is not run
    std::uintmax_t bytes = 0;  // the input's size, 0 when unknown
};

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// The output of every input, decided before any file is read: an input
// whose output format is unknown, whose output is that of an earlier input,
// or whose output would replace an input (its own only with --overwrite) is
// refused.
std::vector<Planned> planOutputs(const ManyFiles& many) {
    const fs::path dir = os::pathFromUtf8(many.outDir);
    std::vector<Planned> plan;
    std::map<os::FileKey, std::string> inputKeys;
    for (const std::string& input : many.inputs) {
        os::FileKey key;
        if (os::fileKeyOf(os::pathFromUtf8(input), key)) inputKeys.emplace(key, input);
    }
    std::map<fs::path, std::string> outputs;
    for (const std::string& input : many.inputs) {
        Planned p{input, {}, {}, 0};
        const fs::path in = os::pathFromUtf8(input);
        std::error_code ec;
        if (const std::uintmax_t bytes = fs::file_size(in, ec); !ec) p.bytes = bytes;
        std::string ext = many.ext;
        if (ext.empty() && in.has_extension()) ext = os::utf8Of(in.extension()).substr(1);
        fs::path out = dir / in.filename();
        out.replace_extension(os::pathFromUtf8("." + ext));
        p.output = os::utf8Of(out);
        os::FileKey key;
        if (!in.has_filename() || ext.empty() || !outputFormatFor(p.output)) {
            p.refusal = "cannot tell the output format from the extension (use --ext)";
        } else if (const auto [at, added] = outputs.emplace(os::nameKey(out.lexically_normal()), input); !added) {
            p.refusal = "its output " + inQuotes(p.output) + " is also the output of " + inQuotes(at->second);
        } else if (os::fileKeyOf(out, key) && inputKeys.count(key)) {
            const std::string& replaced = inputKeys[key];
            const bool own = replaced == input;
            if (!own || !many.overwrite)
                p.refusal = "its output " + inQuotes(p.output) + " would overwrite the input " + inQuotes(replaced) +
                            (own ? " (--overwrite allows it)" : "");
        }
        plan.push_back(std::move(p));
    }
    return plan;
}

// Every line of text, each given the input's name in quotes when it does not
// name it already (after "tarnel-batch: " where a line starts with it); a
// JSON report line gets it as its first member, "input", and stays JSON.
std::string labelled(const std::string& text, const std::string& input) {
    static const std::string kTool = "tarnel-batch: ";
    const std::string name = inQuotes(input);
    std::string result;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("{\"", 0) == 0) {
            line.insert(1, "\"input\":" + jsonString(input) + ",");
        } else if (line.find(name) == std::string::npos) {
            const std::size_t at = line.rfind(kTool, 0) == 0 ? kTool.size() : 0;
            line.insert(at, name + ": ");
        }
        result += line + "\n";
    }
    return result;
}

// The progress line on a terminal: files done of total, the time left at
// the rate so far, the file begun last. Redrawn in place; cleared before
// other lines are written and at the end.
class Progress {
public:
    Progress(std::ostream& err, bool shown, std::size_t total)
        : m_err(err), m_shown(shown), m_total(total), m_start(std::chrono::steady_clock::now()) {}

    void clear() {
        if (!m_shown || m_width == 0) return;
        m_err << '\r' << std::string(m_width, ' ') << '\r' << std::flush;
        m_width = 0;
    }

    // Draws the line; current, when given, becomes the file begun last.
    void draw(std::size_t done, const std::string& current = {}) {
        if (!m_shown) return;
        if (!current.empty()) m_current = current;
        std::string line = "tarnel-batch: " + std::to_string(done) + "/" + std::to_string(m_total) + " files, ";
        if (done == 0) {
            line += "--:-- left";
        } else {
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
            const auto left =
                static_cast<long>(elapsed / static_cast<double>(done) * static_cast<double>(m_total - done) + 0.5);
            char buffer[32];
            if (left >= 3600)
                std::snprintf(buffer, sizeof buffer, "%ld:%02ld:%02ld", left / 3600, left / 60 % 60, left % 60);
            else std::snprintf(buffer, sizeof buffer, "%ld:%02ld", left / 60, left % 60);
            line += std::string(buffer) + " left";
        }
        if (!m_current.empty()) line += ", " + shortened(m_current, kWidth - line.size() - 2);
        const std::size_t width = line.size();
        if (width < m_width) line += std::string(m_width - width, ' ');
        m_err << '\r' << line << std::flush;
        m_width = width;
    }

private:
    // A line of at most this many bytes does not wrap on a terminal of 80
    // columns, so '\r' returns to its start.
    static constexpr std::size_t kWidth = 79;

    // The end of text in at most room bytes, cut at a character boundary.
    static std::string shortened(const std::string& text, std::size_t room) {
        if (text.size() <= room) return text;
        if (room < 4) return {};
        std::size_t from = text.size() - (room - 3);
        while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
        return "..." + text.substr(from);
    }

    std::ostream& m_err;
    bool m_shown;
    std::size_t m_total;
    std::chrono::steady_clock::time_point m_start;
    std::size_t m_width = 0;  // of the line on screen
    std::string m_current;
};

// Runs one file as a job of its own; its messages go to out and err.
int runOneFile(const Job& job, const Planned& file, std::ostream& out, std::ostream& err) {
    if (!file.refusal.empty()) {
        err << "tarnel-batch: " << inQuotes(file.input) << ": " << file.refusal << "\n";
        return kExitFailure;
    }
    Job one = job;
    one.many.reset();
    one.input = file.input;
    one.output = file.output;
    try {
        return runJob(one, out, err);
    } catch (const std::bad_alloc&) {
        err << "tarnel-batch: not enough memory\n";
    } catch (const std::exception& e) {
        err << "tarnel-batch: " << e.what() << "\n";
    }
    return kExitFailure;
}

}  // namespace

int runManyFiles(const Job& job, std::ostream& out, std::ostream& err, bool progress) {
    const ManyFiles& many = *job.many;
    std::error_code ec;
    const fs::path dir = os::pathFromUtf8(many.outDir);
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) {
        err << "tarnel-batch: cannot make the folder " << inQuotes(many.outDir) << ": "
            << (ec ? ec.message() : "a file of that name exists") << "\n";
        return kExitFailure;
    }
    const std::vector<Planned> plan = planOutputs(many);
    const int jobs = std::clamp(many.jobs > 0 ? many.jobs : static_cast<int>(processorCount()), 1,
                                static_cast<int>(std::min<std::size_t>(plan.size(), kMaxJobs)));

    // The largest inputs first: the files left for the end are then short,
    // so that the workers finish at about the same time.
    std::vector<std::size_t> order(plan.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return plan[a].bytes > plan[b].bytes; });

    std::mutex lock;  // guards out, err, the progress line and the counts
    std::size_t done = 0;
    bool failed = false;
    Progress line(err, progress, plan.size());
    line.draw(0);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        const ThreadLimit share(std::max(1, workerCount() / jobs));
        for (std::size_t n = next++; n < order.size(); n = next++) {
            const std::size_t i = order[n];
            {
                const std::lock_guard hold(lock);
                line.draw(done, plan[i].input);
            }
            std::ostringstream fileOut, fileErr;
            const int code = runOneFile(job, plan[i], fileOut, fileErr);
            const std::lock_guard hold(lock);
            if (!fileOut.str().empty() || !fileErr.str().empty()) {
                line.clear();
                out << labelled(fileOut.str(), plan[i].input) << std::flush;
                err << labelled(fileErr.str(), plan[i].input) << std::flush;
            }
            failed = failed || code != kExitOk;
            line.draw(++done);
        }
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < jobs; ++t) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads: the ones running share the files
        }
    }
    work();
    for (std::thread& worker : workers) worker.join();
    line.clear();
    return failed ? kExitFailure : kExitOk;
}

}  // namespace tarnel::batch

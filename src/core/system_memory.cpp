#include "core/system_memory.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace tarnel {

namespace {

// The smaller of two limits, 0 meaning none.
std::size_t lower(std::size_t a, std::size_t b) {
    if (a == 0) return b;
    if (b == 0) return a;
    return std::min(a, b);
}

#if defined(_WIN32)
// The memory limit of the job object the process runs in (Windows' control
// groups: a service manager, container or sandbox may set one), per process
// or for the whole job; 0 when there is none.
std::size_t jobLimit() {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
    if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &info, sizeof info, nullptr)) return 0;
    std::size_t limit = 0;
    if (info.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) limit = info.ProcessMemoryLimit;
    if (info.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_JOB_MEMORY) limit = lower(limit, info.JobMemoryLimit);
    return limit;
}
#else
// A cgroup limit file holds a byte count, or "max" for none (v1 writes a
// huge number instead, which the physical memory then undercuts).
std::size_t cgroupLimit(const char* path) {
    std::ifstream in(path);
    std::string text;
    if (!(in >> text) || text.empty() || text.size() > 19) return 0;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return static_cast<std::size_t>(std::min<std::uint64_t>(value, SIZE_MAX));
}
#endif

}  // namespace

std::size_t physicalMemoryBytes() {
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? static_cast<std::size_t>(status.ullTotalPhys) : 0;
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize) : 0;
#endif
}

std::size_t usableMemoryBytes() {
    std::size_t bytes = physicalMemoryBytes();
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) bytes = lower(bytes, static_cast<std::size_t>(status.ullTotalVirtual));
    bytes = lower(bytes, jobLimit());
#else
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        bytes = lower(bytes, static_cast<std::size_t>(std::min<std::uint64_t>(limit.rlim_cur, SIZE_MAX)));
    bytes = lower(bytes, cgroupLimit("/sys/fs/cgroup/memory.max"));
    bytes = lower(bytes, cgroupLimit("/sys/fs/cgroup/memory/memory.limit_in_bytes"));
#endif
    return bytes;
}

unsigned processorCount() {
#if defined(_WIN32)
    // The C++ library counts only the processor group of the calling thread.
    const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
#else
    const unsigned count = std::thread::hardware_concurrency();
#endif
    return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace tarnel

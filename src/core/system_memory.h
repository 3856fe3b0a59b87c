#pragma once
// How much memory the program may use, and how many processors it has.

#include <cstddef>

namespace tarnel {

// How much physical memory the machine has (0 when the system does not say).
std::size_t physicalMemoryBytes();

// The least of the physical memory, the process's address-space limit and
// the memory limit of its control group (cgroup v2 or v1), where each is
// known; 0 when none is. On Windows: of the physical memory, the user
// address space and the memory limit of the job object the process is in.
std::size_t usableMemoryBytes();

// The logical processors the system runs (on Windows of every processor
// group), at least 1.
unsigned processorCount();

}  // namespace tarnel

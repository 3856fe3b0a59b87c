#pragma once
// How much memory the program may use.

#include <cstddef>

namespace tarnel {

// How much physical memory the machine has (0 when the system does not say).
std::size_t physicalMemoryBytes();

// The least of the physical memory, the process's address-space limit and
// the memory limit of its control group (cgroup v2 or v1), where each is
// known; 0 when none is.
std::size_t usableMemoryBytes();

}  // namespace tarnel

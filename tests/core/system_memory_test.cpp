#include "core/system_memory.h"

#include <gtest/gtest.h>

#if defined(__unix__)
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TARNEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNEL_ADDRESS_SANITIZER 1
#endif
#endif

namespace tarnel {
namespace {

// An address-space limit below the physical memory is the memory the program
// may use. Runs in a child process, which alone carries the limit.
TEST(SystemMemory, AnAddressSpaceLimitBoundsTheUsableMemory) {
#if !defined(__unix__)
    GTEST_SKIP() << "setrlimit is a POSIX call: there is no address-space limit to set here";
#elif defined(TARNEL_ADDRESS_SANITIZER)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: it cannot run under a limit";
#else
    const std::size_t physical = physicalMemoryBytes();
    ASSERT_GT(physical, 0u);
    EXPECT_LE(usableMemoryBytes(), physical);
    const std::size_t limit = std::min<std::size_t>(physical / 2, std::size_t{3} << 30);
    const auto underTheLimit = [limit] {
        rlimit set{};
        set.rlim_cur = set.rlim_max = limit;
        if (setrlimit(RLIMIT_AS, &set) != 0) std::exit(2);
        const std::size_t usable = usableMemoryBytes();
        std::exit(usable > 0 && usable <= limit ? 0 : 1);
    };
    EXPECT_EXIT(underTheLimit(), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace tarnel

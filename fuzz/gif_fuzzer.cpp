// GIF reader through giflib.
#include <cstddef>
#include <cstdint>

#include "fuzz_limits.h"
#include "io/gif_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Decodes under the fuzz limits; checkDecoded traps on any result breaking its rules.
    tarnel::fuzz::checkDecoded(tarnel::decodeGif({data, size}, tarnel::fuzz::fuzzLimits()));
    return 0;
}

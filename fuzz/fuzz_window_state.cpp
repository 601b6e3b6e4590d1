// The saved window placement on arbitrary bytes: read or refused, and what
// is read is written back to the same placement.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/window_state.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto state = fq::parseWindowState(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!state) return 0;
    if (state->width < fq::kMinWindowWidth || state->height < fq::kMinWindowHeight) std::abort();
    const auto again = fq::parseWindowState(fq::windowStateJson(*state));
    if (!again || !(*again == *state)) std::abort();
    return 0;
}

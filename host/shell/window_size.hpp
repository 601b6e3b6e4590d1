#pragma once

#include <utility>

namespace fq {

// 85% of the screen in each direction, or 1360x900 when the screen is
// narrower than 800 or lower than 600 pixels.
inline std::pair<int, int> defaultWindowSizeFor(int screenWidth, int screenHeight) {
    if (screenWidth < 800 || screenHeight < 600) return {1360, 900};
    return {screenWidth * 85 / 100, screenHeight * 85 / 100};
}

}  // namespace fq

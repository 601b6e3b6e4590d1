#include "shell/pdf_first_page.hpp"

#include <algorithm>

namespace fq {

namespace {
constexpr int kPageGap = 12;        // CSS pixels on each side of the page
constexpr int kWidestPicture = 8192;  // the view asks for nothing wider
}  // namespace

PdfAreaGuess pdfAreaGuess(const nlohmann::ordered_json& pageState, int windowWidth, int scale) {
    PdfAreaGuess guess;
    guess.windowWidth = windowWidth;
    guess.scale = std::max(1, scale);
    if (pageState.is_object()) {
        const auto side = pageState.find("sidebar");
        if (side != pageState.end() && side->is_boolean()) guess.sidebar = side->get<bool>();
        const auto width = pageState.find("sideWidth");
        if (width != pageState.end() && width->is_number()) {
            guess.sideWidth = std::clamp(static_cast<int>(width->get<double>()), 0, std::max(0, windowWidth));
        }
    }
    return guess;
}

int firstPageWidth(const PdfAreaGuess& guess) {
    const int area = guess.windowWidth - (guess.sidebar ? guess.sideWidth : 0) - 2 * kPageGap;
    return std::clamp(area * std::max(1, guess.scale), 1, kWidestPicture);
}

}  // namespace fq

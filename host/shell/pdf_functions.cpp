/*
 * Answers the PDF view's requests from a PdfReader: both functions clean the path, ask the reader
 * and turn its result into JSON arrays, passing on an error from either step.
 */
#include "shell/pdf_functions.hpp"

#include <cmath>
#include <limits>

#include "core/paths.hpp"

namespace fq {
namespace {

using Json = nlohmann::ordered_json;

// firstPageWidth repeats this rounding, so a change here has to be made there too.
double round2(double v) { return std::round(v * 100) / 100; }

}  // namespace

Expected<Json> lkPdfInfo(const PdfReader& pdfs, const std::string& base, std::string_view path) {
    auto clean = cleanAbs(path);
    if (!clean) return fail(clean.error());
    const auto sizes = TRY(pdfs.pageSizes(*clean));
    Json pages = Json::array();
    for (const auto& p : sizes) pages.push_back(Json::array({round2(p.width), round2(p.height)}));
    return Json{{"base", base}, {"pages", std::move(pages)}};
}

Expected<Json> lkPdfText(const PdfReader& pdfs, std::string_view path, int64_t page) {
    auto clean = cleanAbs(path);
    if (!clean) return fail(clean.error());
    // Checked before the cast: 4294967297 less 1 would typically narrow to 0 and give the first
    // page's text. The reader counts from 0, so page 1 is index 0.
    if (page < 1 || page > std::numeric_limits<int>::max()) return fail(kPdfNoSuchPage + std::to_string(page));
    const auto lines = TRY(pdfs.text(*clean, static_cast<int>(page - 1)));
    Json out = Json::array();
    for (const auto& line : lines) {
        Json words = Json::array();
        for (const auto& w : line) {
            words.push_back(Json::array({round2(w.x), round2(w.y), round2(w.w), round2(w.h), w.text}));
        }
        out.push_back(std::move(words));
    }
    return Json{{"lines", std::move(out)}};
}

}  // namespace fq

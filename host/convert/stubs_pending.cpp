// Placeholders until the converters land; weak so the real definitions win.
#include "convert/docx.hpp"
#include "convert/exif.hpp"
#include "convert/markdown.hpp"

namespace fq {

__attribute__((weak)) std::string renderMarkdown(std::string_view, std::string_view) { return {}; }
__attribute__((weak)) Expected<nlohmann::ordered_json> lkRender(std::string_view, std::string_view) {
    return nlohmann::ordered_json("");
}

}  // namespace fq

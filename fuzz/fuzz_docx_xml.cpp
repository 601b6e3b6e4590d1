// Word's document.xml on arbitrary bytes: the three ways of reading it agree,
// and the text has no blank line at its start and no run of blank lines.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/docx_internal.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const auto text = fq::documentXmlToText(xml);
    const auto stepwise = fq::documentXmlToTextStepwise(xml);
    std::string scratch(xml);
    const auto inPlace = fq::documentXmlToTextInPlace(scratch.data(), scratch.size());
    if (bool(text) != bool(stepwise) || bool(text) != bool(inPlace)) std::abort();
    if (!text) return 0;
    if (*text != *stepwise || *text != *inPlace) std::abort();
    if (text->starts_with("\n") || text->find("\n\n\n") != std::string::npos) std::abort();
    if (fq::squeezeBlankLines(*text) != *text) std::abort();
    return 0;
}

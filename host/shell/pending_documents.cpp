// Placeholders until saving, listing and search land; weak so the real ones win.
#include "documents/list.hpp"
#include "documents/save.hpp"
#include "documents/search.hpp"
#include "shell/host_functions.hpp"

namespace fq {

__attribute__((weak)) Status atomicWrite(const std::string&, std::string_view) { return fail(kNotAvailable); }
__attribute__((weak)) Expected<nlohmann::ordered_json> lkSave(const std::string&, std::string_view, std::string_view,
                                                              std::string_view, bool) {
    return fail(kNotAvailable);
}
__attribute__((weak)) Expected<nlohmann::ordered_json> lkList(std::string_view, bool) { return fail(kNotAvailable); }
__attribute__((weak)) Expected<nlohmann::ordered_json> lkSearch(std::string_view, std::string_view) {
    return fail(kNotAvailable);
}

}  // namespace fq

/*
 * Turns locale settings and a list of installed models into the model string Tesseract takes and a
 * matching language tag. userLocale reduces the environment values to one locale, installedModels
 * lists what a folder holds, and chooseLanguages keeps the models present in both, with English as
 * the fallback. The caller passes the results from one to the next; the only shared data is a
 * constant table.
 */
#include "ocr/languages.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

namespace fq::ocr {
namespace {

// ISO 639-1 to Tesseract's model names; languages with several scripts list
// every model that a user of the language reads.
const std::map<std::string, std::vector<std::string>>& modelTable() {
    // Built on the first call and kept until exit. Chinese has no entry because chooseLanguages
    // picks its script by region. The order inside an entry is the order in the joined model
    // string.
    static const std::map<std::string, std::vector<std::string>> table = {
        {"af", {"afr"}}, {"ar", {"ara"}}, {"az", {"aze"}}, {"be", {"bel"}}, {"bg", {"bul"}},
        {"bn", {"ben"}}, {"bs", {"bos"}}, {"ca", {"cat"}}, {"cs", {"ces"}}, {"cy", {"cym"}},
        {"da", {"dan"}}, {"de", {"deu"}}, {"el", {"ell"}}, {"en", {"eng"}}, {"eo", {"epo"}},
        {"es", {"spa"}}, {"et", {"est"}}, {"eu", {"eus"}}, {"fa", {"fas"}}, {"fi", {"fin"}},
        {"fr", {"fra"}}, {"ga", {"gle"}}, {"gl", {"glg"}}, {"gu", {"guj"}}, {"he", {"heb"}},
        {"hi", {"hin"}}, {"hr", {"hrv"}}, {"hu", {"hun"}}, {"hy", {"hye"}}, {"id", {"ind"}},
        {"is", {"isl"}}, {"it", {"ita"}}, {"ja", {"jpn", "jpn_vert"}}, {"ka", {"kat"}},
        {"kk", {"kaz"}}, {"km", {"khm"}}, {"kn", {"kan"}}, {"ko", {"kor", "kor_vert"}},
        {"lt", {"lit"}}, {"lv", {"lav"}}, {"mk", {"mkd"}}, {"ml", {"mal"}}, {"mr", {"mar"}},
        {"ms", {"msa"}}, {"mt", {"mlt"}}, {"nb", {"nor"}}, {"ne", {"nep"}}, {"nl", {"nld"}},
        {"nn", {"nor"}}, {"no", {"nor"}}, {"pa", {"pan"}}, {"pl", {"pol"}}, {"pt", {"por"}},
        {"ro", {"ron"}}, {"ru", {"rus"}}, {"sk", {"slk"}}, {"sl", {"slv"}}, {"sq", {"sqi"}},
        {"sr", {"srp", "srp_latn"}}, {"sv", {"swe"}}, {"sw", {"swa"}}, {"ta", {"tam"}},
        {"te", {"tel"}}, {"th", {"tha"}}, {"tl", {"tgl"}}, {"tr", {"tur"}}, {"uk", {"ukr"}},
        {"ur", {"urd"}}, {"uz", {"uzb"}}, {"vi", {"vie"}},
    };
    return table;
}

std::optional<std::string> localeOf(std::string value) {
    // Codeset and modifier go before the test, so "C.UTF-8" is rejected like "C", and
    // "sr_RS@latin" becomes "sr_RS".
    value = value.substr(0, value.find_first_of(".@"));
    if (value.empty() || value == "C" || value == "POSIX") return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> userLocale(const std::string& language, const std::string& lcAll,
                                      const std::string& lcMessages, const std::string& lang) {
    // LANGUAGE is a list and counts only beside a real locale, as gettext has it.
    const auto base = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
    // Only the first non-empty of the three values counts: LC_ALL=C gives nothing even when LANG
    // is de_DE or LANGUAGE names a language.
    if (!localeOf(base)) return std::nullopt;
    size_t start = 0;
    while (start <= language.size()) {
        // The minimum turns a missing colon into the end of the string, after which start passes
        // size and the loop ends. For "C:de_DE:en" the first entry is skipped and "de_DE"
        // returned.
        const size_t end = std::min(language.find(':', start), language.size());
        if (auto first = localeOf(language.substr(start, end - start))) return first;
        start = end + 1;
    }
    // Reached when the list is empty or has no usable entry; base has already passed the same
    // test.
    return localeOf(base);
}

std::optional<LanguageChoice> chooseLanguages(const std::optional<std::string>& locale,
                                              const std::vector<std::string>& installed) {
    const auto has = [&](const std::string& m) {
        return std::find(installed.begin(), installed.end(), m) != installed.end();
    };
    if (locale) {
        const std::string language = locale->substr(0, locale->find('_'));
        // "pt_BR" splits into "pt" and "BR"; a locale without an underscore has an empty region.
        const std::string region = locale->find('_') == std::string::npos ? "" : locale->substr(locale->find('_') + 1);
        std::vector<std::string> wanted;
        if (language == "zh") {
            // Any other region, or none, selects the simplified models.
            const bool traditional = region == "TW" || region == "HK" || region == "MO";
            wanted = traditional ? std::vector<std::string>{"chi_tra", "chi_tra_vert"}
                                 : std::vector<std::string>{"chi_sim", "chi_sim_vert"};
        } else if (auto it = modelTable().find(language); it != modelTable().end()) {
            wanted = it->second;
        }
        std::string models;
        for (const auto& m : wanted) {
            // Absent models are dropped one by one, so Serbian with only srp_latn installed still
            // gets "srp_latn".
            if (!has(m)) continue;
            if (!models.empty()) models += '+';
            models += m;
        }
        // The tag follows the locale, not the models: "pt_BR" with por installed gives "por" and
        // "pt-BR".
        if (!models.empty()) return LanguageChoice{models, region.empty() ? language : language + "-" + region};
    }
    // No locale, a language without an entry and a language with no installed model all end here,
    // so the tag names English rather than the user's language.
    if (has("eng")) return LanguageChoice{"eng", "en"};
    return std::nullopt;
}

std::vector<std::string> installedModels(const std::string& folder) {
    std::vector<std::string> models;
    std::error_code ec;
    // The error_code forms report failures without throwing. A folder that fails part-way keeps
    // the models read so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        const std::string suffix = ".traineddata";
        // The size test rejects a file named just ".traineddata", which would give an empty model
        // name.
        if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
        const auto model = name.substr(0, name.size() - suffix.size());
        if (model == "osd" || model == "equ") continue;
        models.push_back(model);
    }
    // Directory order is unspecified; sorting makes the list repeatable.
    std::sort(models.begin(), models.end());
    return models;
}

std::string tessdataFolder(const char* prefix) {
    // An empty prefix counts as unset, the same as a null one.
    if (prefix && *prefix) return prefix;
    return "/usr/share/tesseract-ocr/5/tessdata";
}

}  // namespace fq::ocr

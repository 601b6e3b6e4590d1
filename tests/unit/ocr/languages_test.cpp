/*
 * Checks how recognition languages are chosen, in two steps where the second takes what the first
 * returns, and how far a picture is shrunk. Four locale settings, passed in as plain strings so
 * that the real environment plays no part, become one locale or nothing. That locale and the list
 * of installed models then give the model names, joined by plus signs, and a language tag. The
 * tests walk tables or a few fixed numbers and share no state.
 */
#include <gtest/gtest.h>

#include "ocr/languages.hpp"
#include "ocr/picture.hpp"

using fq::ocr::chooseLanguages;
using fq::ocr::userLocale;

TEST(OcrLanguages, LocaleComesFromTheFirstSetVariable) {
    struct Case {
        std::string language, lcAll, lcMessages, lang;
        std::optional<std::string> locale;
    };
    const std::vector<Case> cases = {
        {"", "", "", "de_DE.UTF-8", "de_DE"},
        {"", "fr_CA.UTF-8", "", "de_DE.UTF-8", "fr_CA"},
        {"", "", "pt_BR", "de_DE.UTF-8", "pt_BR"},
        {"sr@latin:en", "", "", "sr_RS.UTF-8@latin", "sr"},
        {"", "", "", "C.UTF-8", std::nullopt},
        {"de:en", "", "", "POSIX", std::nullopt},  // LANGUAGE counts only beside a real locale
        {"", "", "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(userLocale(c.language, c.lcAll, c.lcMessages, c.lang), c.locale) << c.lang << " " << c.language;
    }
}

TEST(OcrLanguages, InstalledModelsOfTheLocaleElseEnglish) {
    struct Case {
        std::optional<std::string> locale;
        std::vector<std::string> installed;
        std::string models;  // "" = none
        std::string tag;
    };
    // The tag follows the models found, not the request: de_DE with only eng installed gives eng
    // and en. With neither its own model nor eng there, fr_FR gives nothing.
    const std::vector<Case> cases = {
        {"de_DE", {"deu", "eng"}, "deu", "de-DE"},
        {"de_DE", {"eng"}, "eng", "en"},
        {"en_GB", {"eng"}, "eng", "en-GB"},
        {"zh_TW", {"chi_sim", "chi_tra", "eng"}, "chi_tra", "zh-TW"},
        {"zh_CN", {"chi_sim", "chi_sim_vert", "eng"}, "chi_sim+chi_sim_vert", "zh-CN"},
        {"sr", {"srp", "srp_latn"}, "srp+srp_latn", "sr"},
        {std::nullopt, {"eng", "fra"}, "eng", "en"},
        {"fr_FR", {"deu"}, "", ""},
        {std::nullopt, {}, "", ""},
    };
    for (const auto& c : cases) {
        const auto got = chooseLanguages(c.locale, c.installed);
        if (c.models.empty()) {
            EXPECT_FALSE(got) << c.locale.value_or("-");
            continue;
        }
        ASSERT_TRUE(got) << c.locale.value_or("-");
        EXPECT_EQ(got->models, c.models);
        EXPECT_EQ(got->tag, c.tag);
    }
}

TEST(OcrPicture, ReductionKeepsProportionsAndNeverEnlarges) {
    EXPECT_DOUBLE_EQ(fq::ocr::reductionFor(1000, 800, 4096), 1.0);
    EXPECT_DOUBLE_EQ(fq::ocr::reductionFor(4096, 4096, 4096), 1.0);
    // The longer side decides: 4096 / 8192 = 0.5, although the height of 1000 already fits.
    EXPECT_DOUBLE_EQ(fq::ocr::reductionFor(8192, 1000, 4096), 0.5);
    EXPECT_DOUBLE_EQ(fq::ocr::reductionFor(1000, 16384, 4096), 0.25);
}

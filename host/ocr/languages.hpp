// Which installed Tesseract languages serve the user's locale, and the tag
// that names them. Pure: the caller reads the environment and the folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fq::ocr {

struct LanguageChoice {
    std::string models;  // Tesseract's form, "deu" or "srp+srp_latn"
    std::string tag;     // BCP 47, "de-DE"
};

// The locale's language and region from the first usable of LANGUAGE's
// entries, LC_ALL, LC_MESSAGES and LANG (each may be empty): "de_DE.UTF-8"
// gives "de_DE"; "C" and "POSIX" give nothing.
std::optional<std::string> userLocale(const std::string& language, const std::string& lcAll,
                                      const std::string& lcMessages, const std::string& lang);

// The installed models ("eng", "deu", ... as found in the tessdata folder)
// that match locale ("de_DE", "pt_BR", "zh_TW"), else English when it is
// installed, else nothing.
std::optional<LanguageChoice> chooseLanguages(const std::optional<std::string>& locale,
                                              const std::vector<std::string>& installed);

// The model names of the *.traineddata files in folder; orientation and
// equation models left out. Empty when the folder cannot be read.
std::vector<std::string> installedModels(const std::string& folder);

// Where Tesseract looks for its data: TESSDATA_PREFIX when set, else the
// folder the Debian package installs.
std::string tessdataFolder(const char* prefix);

}  // namespace fq::ocr

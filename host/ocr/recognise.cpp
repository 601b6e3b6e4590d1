/*
 * Turns a picture's bytes into a JSON string of text lines and word boxes. The languages are
 * settled before the picture is decoded, and the first step that fails ends the run with an error
 * object. Once Tesseract has read the picture, a single iterator walks the page, words within
 * lines, and every box is divided by the picture's scale to give full-size pixels. A picture
 * without text is a success with an empty "lines" array.
 */
#include "ocr/recognise.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include "ocr/languages.hpp"
#include "ocr/picture.hpp"

namespace fq::ocr {
namespace {

using Json = nlohmann::ordered_json;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Invalid UTF-8 in the text is written as U+FFFD; with its default handler dump would throw
// instead.
std::string errorJson(const std::string& text) {
    Json j;
    j["error"] = text;
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Takes ownership of raw, an array the engine made with new[], and frees it on return. Null gives
// "", and trailing blanks and line ends go: "Total \n" becomes "Total".
std::string takeText(char* raw) {
    std::unique_ptr<char[]> owned(raw);
    std::string text = raw ? raw : "";
    const auto end = text.find_last_not_of(" \t\r\n");
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

}  // namespace

std::string recognise(std::string_view bytes) {
    const std::string folder = tessdataFolder(std::getenv("TESSDATA_PREFIX"));
    const auto locale = userLocale(env("LANGUAGE"), env("LC_ALL"), env("LC_MESSAGES"), env("LANG"));
    const auto choice = chooseLanguages(locale, installedModels(folder));
    if (!choice) return errorJson(kNoLanguage);

    auto picture = readPicture(bytes, kEngineLimit);
    if (!picture) return errorJson(picture.error());

    // Declared after picture and before the iterator, so it is destroyed between them: the
    // iterator reads the engine's data and must go first.
    tesseract::TessBaseAPI api;
    if (api.Init(folder.c_str(), choice->models.c_str(), tesseract::OEM_DEFAULT) != 0) {
        return errorJson("the language data " + choice->models + " could not be loaded from " + folder);
    }
    api.SetImage(picture->pix.get());
    if (api.Recognize(nullptr) != 0) return errorJson("the OCR engine could not read the picture");

    const double scale = picture->scale;
    Json lines = Json::array();
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        do {
            const std::string lineText = takeText(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            Json words = Json::array();
            // The line's box grows from its words' boxes; DBL_MAX marks that no word has given one
            // yet.
            double x1 = DBL_MAX, y1 = DBL_MAX, x2 = 0, y2 = 0;
            bool more = true;
            for (;;) {
                const std::string wordText = takeText(it->GetUTF8Text(tesseract::RIL_WORD));
                int l = 0, t = 0, r = 0, b = 0;
                if (!wordText.empty() && it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b)) {
                    x1 = std::min(x1, double(l));
                    y1 = std::min(y1, double(t));
                    x2 = std::max(x2, double(r));
                    y2 = std::max(y2, double(b));
                    words.push_back(Json{{"text", wordText},
                                         {"x", l / scale},
                                         {"y", t / scale},
                                         {"w", (r - l) / scale},
                                         {"h", (b - t) / scale}});
                }
                // Tested before stepping on, because Next would move into the following line and
                // the outer loop would then skip it.
                if (it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD)) break;
                if (!it->Next(tesseract::RIL_WORD)) {
                    more = false;
                    break;
                }
            }
            // The engine reports specks of a blank picture as lines without text.
            if (!lineText.empty()) {
                // Text without a single word box gets a zero box, not one made from DBL_MAX.
                if (x1 == DBL_MAX) x1 = y1 = x2 = y2 = 0;
                // Words spanning 10..40 and 50..90 at scale 0.5 give x 20 and w 160.
                lines.push_back(Json{{"text", lineText},
                                     {"x", x1 / scale},
                                     {"y", y1 / scale},
                                     {"w", (x2 - x1) / scale},
                                     {"h", (y2 - y1) / scale},
                                     {"words", std::move(words)}});
            }
            if (!more) break;
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    Json out;
    out["lines"] = std::move(lines);
    out["width"] = picture->width;
    out["height"] = picture->height;
    out["lang"] = choice->tag;
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace fq::ocr

// The width the first page of a command-line PDF is drawn at before the page asks.
#include <gtest/gtest.h>

#include "shell/pdf_first_page.hpp"

namespace fq {
namespace {

using Json = nlohmann::ordered_json;

TEST(PdfFirstPage, TheGuessFollowsTheSavedSidebarAndTheScreenScale) {
    struct Case {
        const char* state;
        int window;
        int scale;
        int width;
        const char* why;
    };
    const Case cases[] = {
        {"{}", 1360, 1, 1036, "defaults: a 300-pixel sidebar, 12 pixels each side of the page"},
        {"null", 1360, 1, 1036, "no saved state"},
        {R"({"sidebar": false, "sideWidth": 420})", 1360, 1, 1336, "the sidebar hidden"},
        {R"({"sidebar": true, "sideWidth": 420})", 1360, 1, 916, "a wider sidebar"},
        {R"({"sideWidth": 250.6})", 1000, 1, 726, "a fractional width as the page stores it"},
        {"{}", 1360, 2, 2072, "a screen scaled twice: device pixels"},
        {"{}", 1360, 0, 1036, "a scale below one counts as one"},
        {R"({"sidebar": "no", "sideWidth": "wide"})", 1360, 1, 1036, "values of the wrong type are ignored"},
        {R"([1, 2])", 1360, 1, 1036, "a state that is no object"},
        {R"({"sideWidth": 5000})", 400, 1, 1, "a sidebar wider than the window leaves no page: never below 1"},
        {R"({"sideWidth": -50})", 1360, 1, 1336, "a negative width counts as none"},
        {R"({"sidebar": false})", 5120, 2, 8192, "never wider than the view asks for"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firstPageWidth(pdfAreaGuess(Json::parse(c.state), c.window, c.scale)), c.width) << c.why;
    }
}

}  // namespace
}  // namespace fq

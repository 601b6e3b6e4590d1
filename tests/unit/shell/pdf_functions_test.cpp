/*
 * Drives lkPdfInfo and lkPdfText through a PdfReader built with FQ_PDF_WORKER, against PDFs that
 * cairo writes into a temporary folder for each test. Successful answers are checked as JSON,
 * failed ones by their exact error text. Page numbers count from 1, so a one-page file refuses
 * both 0 and 2.
 */
#include "shell/pdf_functions.hpp"

#include <gtest/gtest.h>

#include "support/make_pdf.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

using testing::TempFolder;
using testing::writePdf;

TEST(PdfFunctions, InfoAnswersTheBaseAndThePageSizes) {
    TempFolder dir;
    const auto path = dir.path("two pages.pdf");
    writePdf(path, {{595.28, 841.89, {}, false}, {300, 150, {}, false}});
    PdfReader pdfs(FQ_PDF_WORKER);
    // the path is cleaned like every document path
    auto info = lkPdfInfo(pdfs, "folioquill-pdf://k/", dir.root() + "/./two pages.pdf");
    ASSERT_TRUE(info) << info.error();
    // Comparing the dumped text pins key order and number form as well: the whole-number sizes
    // come back as 300.0 and 150.0, so they must stay floating-point values in the JSON.
    EXPECT_EQ(info->dump(), R"({"base":"folioquill-pdf://k/","pages":[[595.28,841.89],[300.0,150.0]]})");
}

TEST(PdfFunctions, TextAnswersLinesOfWordsWithBoxes) {
    TempFolder dir;
    const auto path = dir.path("t.pdf");
    writePdf(path, {{300, 300, {}, false}, {300, 300, {{20, 40, "Find me"}, {20, 80, "here"}}, false}});
    PdfReader pdfs(FQ_PDF_WORKER);
    auto text = lkPdfText(pdfs, path, 2);
    ASSERT_TRUE(text) << text.error();
    const auto& lines = (*text)["lines"];
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 2u);
    // Index 4 of a word is its text. Index 0 is an x position, allowed below to differ by 2 from
    // the 20 where the line was drawn.
    EXPECT_EQ(lines[0][0][4], "Find");
    EXPECT_EQ(lines[0][1][4], "me");
    EXPECT_EQ(lines[1][0][4], "here");
    EXPECT_NEAR(lines[0][0][0].get<double>(), 20, 2);
    auto empty = lkPdfText(pdfs, path, 1);
    ASSERT_TRUE(empty) << empty.error();
    // A page without text is a success with an empty list, not an error.
    EXPECT_EQ(empty->dump(), R"({"lines":[]})");
}

TEST(PdfFunctions, ErrorsNameTheCause) {
    TempFolder dir;
    const auto path = dir.path("one.pdf");
    writePdf(path, {{300, 300, {}, false}});
    dir.write("notes.pdf", "# not a pdf\n");
    PdfReader pdfs(FQ_PDF_WORKER);
    struct Case {
        Expected<nlohmann::ordered_json> got;
        std::string error;
    };
    const Case cases[] = {
        {lkPdfInfo(pdfs, "b", ""), "empty path"},
        {lkPdfInfo(pdfs, "b", "one.pdf"), "not an absolute path: one.pdf"},
        {lkPdfInfo(pdfs, "b", dir.path("notes.pdf")), "not a PDF file: " + dir.path("notes.pdf")},
        {lkPdfInfo(pdfs, "b", dir.path("gone.pdf")), "file not found: " + dir.path("gone.pdf")},
        {lkPdfText(pdfs, path, 0), "no such page: 0"},
        {lkPdfText(pdfs, path, 2), "no such page: 2"},
        {lkPdfText(pdfs, dir.path("notes.pdf"), 1), "not a PDF file: " + dir.path("notes.pdf")},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.got) << c.error;
        EXPECT_EQ(c.got.error(), c.error);
    }
}

}  // namespace
}  // namespace fq

// Parses through folioquill-parse: the real helper gives what the parsers
// give in this process and runs confined; a helper that dies, spins or
// answers garbage costs that one document an error and nothing more.
#include <gtest/gtest.h>

#include <csignal>
#include <exiv2/exiv2.hpp>
#include <fstream>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <string>
#include <unistd.h>
#include <zip.h>

#include "convert/document_reader.hpp"
#include "convert/parse_protocol.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

using testing::TempFolder;

// The stream is a temporary, so the file is flushed and closed by the end of the statement, before
// anything reads it.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Writes a zip archive whose one entry is word/document.xml. A failed ASSERT in here returns from
// this helper only, and the calling test goes on.
void makeDocx(const std::string& path, const std::string& xml) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    // The last 0 leaves the bytes owned by xml. libzip reads them when zip_close writes the
    // archive, so xml has to live until then.
    zip_source_t* src = zip_source_buffer(z, xml.data(), xml.size(), 0);
    ASSERT_GE(zip_file_add(z, "word/document.xml", src, ZIP_FL_ENC_UTF_8), 0);
    ASSERT_EQ(zip_close(z), 0);
}

// Saves a one-colour JPEG and then adds its EXIF data in a second pass over the finished file.
// Orientation 6 means a quarter turn for display, so 3000 by 2000 stored pixels are 2000 by 3000
// upright.
void makeJpeg(const std::string& path, int w, int h) {
    GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
    gdk_pixbuf_fill(p, 0x3a6ea5ff);
    ASSERT_TRUE(gdk_pixbuf_save(p, path.c_str(), "jpeg", nullptr, nullptr));
    g_object_unref(p);
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::ExifData data;
    data["Exif.Image.Make"] = "Folio";
    data["Exif.Image.Model"] = "Quill 1";
    // Exiv2 takes the tag's type from the C++ type, and EXIF stores Orientation as a 16-bit
    // number.
    data["Exif.Image.Orientation"] = uint16_t{6};
    image->setExifData(data);
    image->writeMetadata();
}

// Finds the line that starts with the name and a colon and skips the blanks after it:
// "Seccomp:\t2" gives "2". The colon keeps a longer field name with the same start from matching.
// The answer is empty when the process is gone or has no such field.
std::string statusField(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + ":", 0) == 0) return line.substr(line.find_first_not_of(" \t", name.size() + 1));
    }
    return "";
}

// The program name in parentheses may itself hold spaces or a ")", so the search runs from the
// end. The state letter is two places after the last ")": "12 (a b) Z 1" gives "Z". The answer is
// "?" when nothing could be read.
char processState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// Entries are compared by position, so their order counts too. The sizes are compared first, which
// keeps the loop inside both lists.
bool sameDetails(const ImageDetails& a, const ImageDetails& b) {
    if (a.exif.size() != b.exif.size() || a.gps != b.gps) return false;
    for (size_t i = 0; i < a.exif.size(); ++i) {
        if (a.exif[i].k != b.exif[i].k || a.exif[i].v != b.exif[i].v) return false;
    }
    return true;
}

TEST(DocumentReader, TheHelperAnswersAsTheParsersDoAndRunsConfined) {
    TempFolder t;
    makeDocx(t.path("a.docx"), "<w:document><w:body><w:p><w:r><w:t>Hello</w:t></w:r></w:p>"
                               "<w:p><w:r><w:t>world &amp; all</w:t></w:r></w:p></w:body></w:document>");
    writeFile(t.path("broken.docx"), "PK\3\4 not really");
    makeJpeg(t.path("photo.jpg"), 3000, 2000);
    writeFile(t.path("text.jpg"), "not a picture at all");
    // The parsers in this process supply the expected answers, so the helper is held to whatever
    // they give, error texts included.
    const DocumentReader here = DocumentReader::inProcess();
    const DocumentReader helper(FQ_PARSE_WORKER);

    for (const char* name : {"a.docx", "broken.docx"}) {
        auto want = here.wordText(t.path(name));
        auto got = helper.wordText(t.path(name));
        // Both must succeed or both must fail; only then are the values, or the two error texts,
        // compared.
        ASSERT_EQ(bool(got), bool(want)) << name;
        EXPECT_EQ(got ? *got : got.error(), want ? *want : want.error()) << name;
    }
    for (const char* name : {"photo.jpg", "text.jpg"}) {
        EXPECT_TRUE(sameDetails(helper.details(t.path(name)), here.details(t.path(name)))) << name;
    }
    // Two empty lists would also have passed as equal above, so this makes sure that the photo's
    // data was really read.
    EXPECT_FALSE(helper.details(t.path("photo.jpg")).exif.empty());
    // A picture copy the same as here; one that fits the box is shown itself.
    for (auto [w, h] : {std::pair{1600, 1000}, std::pair{4000, 4000}}) {
        auto want = here.pictureCopy(t.path("photo.jpg"), w, h);
        auto got = helper.pictureCopy(t.path("photo.jpg"), w, h);
        ASSERT_TRUE(want && got) << (got ? want.error() : got.error());
        EXPECT_EQ(got->full, want->full);
        EXPECT_EQ(std::pair(got->width, got->height), std::pair(want->width, want->height));
        EXPECT_EQ(got->data.size(), want->data.size());
        // turned upright by its orientation
        if (!got->full) {
            EXPECT_EQ(std::pair(got->width, got->height), std::pair(2000, 3000));
        }
    }
    auto notPicture = helper.pictureCopy(t.path("text.jpg"), 1600, 1000);
    ASSERT_FALSE(notPicture);
    EXPECT_EQ(notPicture.error(), "not a picture: " + t.path("text.jpg"));

    // The clipboard's pixels: the same as here, upright, and a non-picture refused.
    auto wantPixels = here.picturePixels(t.path("photo.jpg"));
    auto gotPixels = helper.picturePixels(t.path("photo.jpg"));
    ASSERT_TRUE(wantPixels && gotPixels) << (gotPixels ? wantPixels.error() : gotPixels.error());
    EXPECT_EQ(std::pair(gotPixels->width, gotPixels->height), std::pair(2000, 3000));
    // A bare comparison, because EXPECT_EQ would try to print both pictures on a mismatch, 6
    // million pixels each.
    EXPECT_TRUE(gotPixels->rows == wantPixels->rows);
    auto noPixels = helper.picturePixels(t.path("text.jpg"));
    ASSERT_FALSE(noPixels);
    auto noPixelsHere = here.picturePixels(t.path("text.jpg"));
    ASSERT_FALSE(noPixelsHere);
    EXPECT_EQ(noPixels.error(), noPixelsHere.error());

    const auto pids = helper.idleHelpers();
    ASSERT_EQ(pids.size(), 1u) << "one helper served every call in turn";
    // In /proc, NoNewPrivs 1 means that exec can gain no privileges, and Seccomp 2 means that a
    // system-call filter is active.
    EXPECT_EQ(statusField(pids[0], "NoNewPrivs"), "1");
    EXPECT_EQ(statusField(pids[0], "Seccomp"), "2");
}

TEST(DocumentReader, AHelperKilledWhileWaitingIsReplaced) {
    TempFolder t;
    makeDocx(t.path("a.docx"), "<w:p><w:r><w:t>Kept</w:t></w:r></w:p>");
    const DocumentReader helper(FQ_PARSE_WORKER);
    // This first request starts a helper, which is then idle and can be found by its process id.
    ASSERT_TRUE(helper.wordText(t.path("a.docx")));
    const auto first = helper.idleHelpers();
    ASSERT_EQ(first.size(), 1u);
    // A killed child stays a zombie, state "Z", until its parent reaps it, and that is what the
    // loop below looks for. It gives up after 500 turns of 2 ms, about a second.
    ASSERT_EQ(kill(first[0], SIGKILL), 0);
    // Dying takes a moment; a request in that moment would be that document's error.
    for (int i = 0; i < 500 && processState(first[0]) != 'Z'; ++i) usleep(2000);
    auto again = helper.wordText(t.path("a.docx"));
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, "Kept\n");
    // A different process id shows that a new helper gave the answer.
    EXPECT_NE(helper.idleHelpers(), first);
}

TEST(DocumentReader, AHelperThatFailsCostsOnlyThatDocument) {
    TempFolder t;
    // One reader serves all the rows, so harm left behind by one failed helper would show in the
    // requests after it.
    const DocumentReader reader(FQ_FAKE_PARSE_WORKER, 500);
    struct Case {
        const char* name;
        std::string error;  // of the Word text and, behind the picture's prefix, of its copy
    };
    // The files all hold the same "x", so the name is what tells the cases apart for the fake
    // helper.
    const Case cases[] = {
        {"killed", kReaderStopped},           {"crash", kReaderStopped},   {"spin", kReaderTooSlow},
        {"endless", kReaderStopped},          {"twice", kReaderStopped},   {"garbage", parse::kMalformedAnswer},
    };
    writeFile(t.path("fine.docx"), "x");
    for (const auto& c : cases) {
        const std::string path = t.path(std::string(c.name) + ".docx");
        writeFile(path, "x");
        auto text = reader.wordText(path);
        ASSERT_FALSE(text) << c.name;
        EXPECT_EQ(text.error(), c.error) << c.name;
        // details has no error to return, so a failed helper shows as an empty list.
        EXPECT_TRUE(reader.details(path).exif.empty()) << c.name;
        auto copy = reader.pictureCopy(path, 800, 600);
        ASSERT_FALSE(copy) << c.name;
        // For a malformed answer only the failure is checked here. Its exact text for a picture
        // copy, which carries no prefix, is checked with html.jpg below.
        if (c.error != parse::kMalformedAnswer) {
            EXPECT_EQ(copy.error(), "could not read the picture: " + path + ": " + c.error) << c.name;
        }
        // The next document is read as if nothing had happened.
        auto next = reader.wordText(t.path("fine.docx"));
        ASSERT_TRUE(next) << c.name << ": " << next.error();
        EXPECT_EQ(*next, "text of fine.docx");
    }
    writeFile(t.path("html.jpg"), "x");
    auto html = reader.pictureCopy(t.path("html.jpg"), 800, 600);
    ASSERT_FALSE(html);
    EXPECT_EQ(html.error(), parse::kMalformedAnswer);
}

TEST(DocumentReader, AMissingHelperIsAClearError) {
    TempFolder t;
    writeFile(t.path("a.docx"), "x");
    // The missing program shows in the answer to the first request, not when the reader is
    // constructed.
    auto text = DocumentReader(t.path("no-such-helper")).wordText(t.path("a.docx"));
    ASSERT_FALSE(text);
    // rfind with position 0 tests how the text begins; what follows the prefix is left open.
    EXPECT_EQ(text.error().rfind("could not start the document reader: ", 0), 0u) << text.error();
}

}  // namespace
}  // namespace fq

// Recognition through the real worker on pictures drawn at test time with
// ImageMagick, and the host's handling of workers that misbehave.
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <sys/stat.h>

#include "common/sys.hpp"
#include "core/paths.hpp"
#include "shell/ocr.hpp"
#include "shell/ocr_jobs.hpp"
#include "shell/picture_functions.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

using Json = nlohmann::ordered_json;
using fq::testing::ScopedEnv;
using fq::testing::TempFolder;

namespace {

// The path of the real worker, which the build has to define as a string. Tests of failing workers
// pass the path of a script instead.
const std::string kWorker = FQ_OCR_WORKER;
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Runs a shell command line; the test fails when it does.
void shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// Makes one word of any text for the shell. Inside single quotes only the apostrophe is special,
// so it closes the quotes, adds an escaped one and opens them again: Tom's becomes 'Tom'\''s'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A white picture of w × h with each text drawn at its point (x, baseline y).
void drawPicture(const std::string& path, int w, int h, int size,
                 const std::vector<std::tuple<int, int, std::string>>& texts) {
    std::string cmd = "convert -size " + std::to_string(w) + "x" + std::to_string(h) + " xc:white -fill black -font " +
                      kFont + " -pointsize " + std::to_string(size);
    for (const auto& [x, y, text] : texts) {
        // Two levels of quoting: ImageMagick needs the inner apostrophes around the text, and
        // quoted carries them through the shell. Only the shell's level is escaped, so a text must
        // not hold an apostrophe itself.
        cmd += " -draw " + quoted("text " + std::to_string(x) + "," + std::to_string(y) + " '" + text + "'");
    }
    shell(cmd + " " + quoted(path));
}

// Runs the real worker with the default time limit. Text that is not JSON makes parse throw, which
// fails the test.
Json ocr(const std::string& path) { return Json::parse(fq::runOcr(kWorker, path)); }

// Writes a shell script that can stand in for the worker. The first line names its interpreter and
// the mode makes it runnable; without either it could not be started by its path.
std::string executable(const TempFolder& dir, const std::string& name, const std::string& body) {
    const std::string path = dir.write(name, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

}  // namespace

TEST(Ocr, TwoLinesJoinedWithOneLineFeed) {
    TempFolder dir;
    const auto pic = dir.path("two.png");
    drawPicture(pic, 600, 260, 56, {{30, 90, "Alpha"}, {30, 200, "Beta"}});
    const Json r = ocr(pic);
    EXPECT_FALSE(r.contains("error")) << r.dump();
    // An exact match, so there is neither a blank line between the two nor a line feed at the end.
    EXPECT_EQ(r["text"], "Alpha\nBeta");
    ASSERT_EQ(r["lines"].size(), 2u);
    EXPECT_EQ(r["width"], 600);
    EXPECT_EQ(r["height"], 260);
    EXPECT_FALSE(r["lang"].get<std::string>().empty());
    const Json& alpha = r["lines"][0];
    EXPECT_EQ(alpha["words"].size(), 1u);
    EXPECT_NEAR(alpha["x"].get<double>(), 30, 10);
    // The baselines are at 90 and 200, so a lower edge above 130 means the box holds the first
    // line alone.
    EXPECT_LT(alpha["y"].get<double>() + alpha["h"].get<double>(), 130);
}

// A field of /proc/PID/status, "" until the line is there.
std::string statusField(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        // The colon belongs to the match, so "Seccomp" does not find "Seccomp_filters:". The
        // search for the value starts behind the colon and skips the tab: "Seccomp:\t2" gives "2".
        if (line.rfind(name + ":", 0) == 0) return line.substr(line.find_first_not_of(" \t", name.size() + 1));
    }
    return "";
}

// The worker confines itself before it reads the picture: seen from outside
// while it waits for its input, then recognising the picture all the same.
TEST(Ocr, TheWorkerIsConfinedWhileItWorks) {
    TempFolder dir;
    const auto pic = dir.path("p.png");
    drawPicture(pic, 500, 150, 56, {{20, 100, "Hello"}});
    // Of each pair, first is the end to read from and second the end to write to. The worker gets
    // the read end of input and the write end of output.
    auto input = fq::sys::pipe("picture");
    auto output = fq::sys::pipe("answer");
    ASSERT_TRUE(input && output);
    auto child = fq::sys::spawn(kWorker, {kWorker}, {.in = input->first.get(), .out = output->second.get()});
    ASSERT_TRUE(child) << child.error();
    input->first.reset();
    // The parent's copy of the write end has to go, or the read loop below would never see the end
    // of the answer.
    output->second.reset();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The worker needs a moment after its start to confine itself, so the state is polled. The
    // limit of ten seconds turns a worker that never does so into a failed check instead of an
    // endless loop.
    while (statusField(child->get(), "Seccomp") != "2" && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // 2 is seccomp's filter mode. NoNewPrivs at 1 means that no program started from here can gain
    // privileges.
    EXPECT_EQ(statusField(child->get(), "Seccomp"), "2");
    EXPECT_EQ(statusField(child->get(), "NoNewPrivs"), "1");
    const std::string bytes = fq::testing::readFile(pic);
    ASSERT_EQ(::write(input->second.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // Closing the write end gives the worker its end of file, which tells it that the picture is
    // complete.
    input->second.reset();
    std::string answer;
    char buffer[4096];
    // Reads until the worker closes its output. This comes before the wait, since a worker blocked
    // on a full pipe would never exit.
    for (ssize_t n; (n = ::read(output->first.get(), buffer, sizeof buffer)) > 0;) answer.append(buffer, size_t(n));
    ASSERT_TRUE(child->wait());
    // With exceptions off, unreadable text gives a value that is no object, and the next check can
    // print what the worker said.
    const Json r = Json::parse(answer, nullptr, false);
    ASSERT_TRUE(r.is_object()) << answer;
    EXPECT_FALSE(r.contains("error")) << answer;
    ASSERT_EQ(r["lines"].size(), 1u) << answer;
    EXPECT_EQ(r["lines"][0]["text"], "Hello");
}

TEST(Ocr, BlankPictureHasNoLinesAndNoError) {
    TempFolder dir;
    const auto pic = dir.path("blank.png");
    shell("convert -size 400x300 xc:white " + quoted(pic));
    const Json r = ocr(pic);
    // An empty array means that the picture was read and held no text. When the engine gives no
    // usable answer, lines is null instead.
    EXPECT_EQ(r["lines"], Json::array());
    EXPECT_EQ(r["text"], "");
    EXPECT_FALSE(r.contains("error"));
    EXPECT_EQ(r["width"], 400);
}

TEST(Ocr, SidewaysPhotoAnswersInUprightSpace) {
    TempFolder dir;
    const auto upright = dir.path("upright.png");
    const auto stored = dir.path("stored.jpg");
    drawPicture(upright, 700, 200, 64, {{30, 120, "Sideways"}});
    // Stored turned a quarter to the left; orientation 6 turns it back.
    shell("convert " + quoted(upright) + " -rotate -90 -quality 95 " + quoted(stored));
    shell("exiv2 -q -M'set Exif.Image.Orientation Short 6' " + quoted(stored));
    const Json r = ocr(stored);
    // The stored pixels are 200 wide and 700 high, so these are the sizes after the turn.
    EXPECT_EQ(r["width"], 700);
    EXPECT_EQ(r["height"], 200);
    ASSERT_EQ(r["lines"].size(), 1u) << r.dump();
    EXPECT_EQ(r["text"], "Sideways");
    const Json& line = r["lines"][0];
    // In the stored picture the word runs vertically and its box would be taller than wide. Being
    // more than twice as wide as high shows that the box was turned along with the picture.
    EXPECT_GT(line["w"].get<double>(), 2 * line["h"].get<double>());
    EXPECT_LE(line["x"].get<double>() + line["w"].get<double>(), 700);
    EXPECT_LE(line["y"].get<double>() + line["h"].get<double>(), 200);
}

TEST(Ocr, PictureBeyondTheLimitAnswersInFullSizePixels) {
    TempFolder dir;
    const auto big = dir.path("big.png");
    const auto half = dir.path("half.png");
    // The word is drawn once and then halved, so both pictures hold the same shapes, and each
    // number of the large one should be twice that of the small one.
    drawPicture(big, 6144, 600, 180, {{2000, 400, "Faraway"}});
    shell("convert " + quoted(big) + " -resize 50% " + quoted(half));
    const Json full = ocr(big);
    const Json small = ocr(half);
    EXPECT_EQ(full["width"], 6144);
    ASSERT_EQ(full["lines"].size(), 1u) << full.dump();
    ASSERT_EQ(small["lines"].size(), 1u) << small.dump();
    for (const char* k : {"x", "y", "w", "h"}) {
        // The tolerance of 12 is in full-size pixels, which is 6 in the halved picture.
        EXPECT_NEAR(full["lines"][0][k].get<double>(), 2 * small["lines"][0][k].get<double>(), 12) << k;
    }
    // The comparison above would also hold if both answers were off by the same factor. The place
    // where the word was drawn settles it.
    EXPECT_NEAR(full["lines"][0]["x"].get<double>(), 2000, 40);
}

TEST(Ocr, FolderWithAnApostrophe) {
    TempFolder dir;
    const auto pic = dir.path("Tom's pictures/note.png");
    // ImageMagick does not create folders, so writing this file first makes the one the picture
    // goes into.
    dir.write("Tom's pictures/placeholder", "");
    drawPicture(pic, 500, 150, 56, {{20, 100, "Hello"}});
    const Json r = ocr(pic);
    EXPECT_EQ(r["text"], "Hello") << r.dump();
}

TEST(Ocr, NoLanguageDataGivesTheInstallMessage) {
    TempFolder dir;
    const auto pic = dir.path("a.png");
    drawPicture(pic, 300, 100, 40, {{10, 60, "Text"}});
    // The folder has to exist but hold no language data, so that Tesseract looks there and finds
    // nothing.
    dir.write("tessdata/readme", "");
    // Tesseract takes its data folder from this variable, and the worker inherits it from the
    // test.
    ScopedEnv prefix("TESSDATA_PREFIX", dir.path("tessdata"));
    const Json r = ocr(pic);
    EXPECT_EQ(r["error"],
              "No OCR language is installed. Install Tesseract language data for your language (for example the "
              "package tesseract-ocr-eng).");
    // The other keys stay present with empty values, so a reader of the answer finds the same
    // shape as after a success.
    EXPECT_EQ(r["lines"], Json::array());
    EXPECT_EQ(r["width"], 0);
    EXPECT_EQ(r["lang"], "");
    EXPECT_EQ(r["text"], "");
}

TEST(Ocr, BadPicturesAnswerAnErrorFromTheWorker) {
    TempFolder dir;
    const std::string notPicture = dir.write("fake.png", "this is not a picture");
    // One file exists but holds no picture in spite of its ending, the other does not exist.
    for (const auto& path : {notPicture, dir.path("gone.png")}) {
        const Json r = ocr(path);
        ASSERT_TRUE(r.contains("error")) << path << " " << r.dump();
        EXPECT_FALSE(r["error"].get<std::string>().empty());
        // An array and not null: the worker ran and answered, and only the picture was at fault.
        EXPECT_EQ(r["lines"], Json::array()) << path;
    }
}

// Beyond 120 megapixels (12000 × 10500): reduced like any large picture.
TEST(Ocr, HugePictureIsReadReducedWithBoxesInFullSizePixels) {
    TempFolder dir;
    // ImageMagick's shipped policy keeps its own pixel cache below this size.
    dir.write("magick/policy.xml",
              "<policymap><policy domain=\"resource\" name=\"area\" value=\"1GP\"/>"
              "<policy domain=\"resource\" name=\"memory\" value=\"2GiB\"/>"
              "<policy domain=\"resource\" name=\"map\" value=\"4GiB\"/>"
              "<policy domain=\"resource\" name=\"disk\" value=\"8GiB\"/></policymap>\n");
    // ImageMagick looks for its policy file in this folder, and the convert command below inherits
    // the variable.
    ScopedEnv policy("MAGICK_CONFIGURE_PATH", dir.path("magick"));
    const auto pic = dir.path("huge.png");
    shell("convert -limit memory 2GiB -limit map 4GiB -size 12000x10500 xc:white -fill black -font " + kFont +
          " -pointsize 400 -draw \"text 7000,9800 'Faraway'\" -define png:compression-level=1 " + quoted(pic));
    const Json r = ocr(pic);
    ASSERT_FALSE(r.contains("error")) << r.dump();
    EXPECT_EQ(r["width"], 12000);
    EXPECT_EQ(r["height"], 10500);
    ASSERT_EQ(r["lines"].size(), 1u) << r.dump();
    EXPECT_EQ(r["text"], "Faraway");
    const Json& line = r["lines"][0];
    // The 400-point word starts at x 7000 and sits on the baseline at y 9800.
    EXPECT_NEAR(line["x"].get<double>(), 7000, 80);
    // The y that ends the word hangs below the baseline, so the lower edge may lie past 9800. The
    // tolerance of 120 leaves room for it.
    EXPECT_NEAR(line["y"].get<double>() + line["h"].get<double>(), 9800, 120);
    EXPECT_GT(line["w"].get<double>(), 1200);
    EXPECT_GT(line["h"].get<double>(), 200);
}

// A 0.2 MB PNG declaring 40000 × 40000 pixels: GdkPixbuf would ask for
// 4.8 GB to decode it whole. The worker answers within its bounded memory.
TEST(Ocr, APictureBombIsAnsweredWithinTheWorkersMemory) {
    TempFolder dir;
    const auto bomb = dir.path("bomb.png");
    // Writes the PNG by hand. At one bit per pixel a row is a filter byte and 5000 bytes of white,
    // so 40000 rows come to about 200 MB. They are all alike, which lets them shrink to a tiny
    // file, and compressing row by row spares Python from holding them at once.
    shell("python3 -c " + quoted(R"(import struct, sys, zlib
w = h = 40000
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
c = zlib.compressobj(9)
row = b'\0' + b'\xff' * (w // 8)
idat = b''.join(c.compress(row) for _ in range(h)) + c.flush()
sys.stdout.buffer.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 1, 0, 0, 0, 0))
                        + chunk(b'IDAT', idat) + chunk(b'IEND', b''))
)") + " > " + quoted(bomb));
    const Json r = ocr(bomb);
    EXPECT_EQ(r["text"], "") << r.dump();
    struct rusage usage;
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    // Linux counts ru_maxrss in kB, so 4 << 20 is 4 GiB, less than the 4.8 GB of a whole decode.
    // The figure covers all children waited for, ImageMagick's runs included.
    EXPECT_LT(usage.ru_maxrss, 4L << 20) << "kB";  // the largest child so far
}

TEST(Ocr, MisbehavingWorkersGetTheirFailureTexts) {
    TempFolder dir;
    struct Case {
        std::string name;
        std::string script;
        std::string error;  // "" = no error key
        // True where nothing usable came from the worker, false where its answer was taken, even
        // one that reports an error.
        bool linesNull;
    };
    // The blank line after "engine exploded" is passed over for the message, and a silent failure
    // is told by its exit status. "hang" uses exec so that the sleep is the worker process itself
    // and ends with it. In "json-but-failed" the readable answer counts for more than exit status
    // 1.
    const std::vector<Case> cases = {
        {"garbage", "echo 'Hello, I am not JSON'", "the OCR engine gave no readable answer", true},
        {"wrong-shape", "echo '{\"lines\": 5}'", "the OCR engine gave no readable answer", true},
        {"exit3", "echo 'engine exploded' >&2; echo '   ' >&2; exit 3",
         "the OCR engine could not be started: engine exploded", true},
        {"exit3-silent", "exit 3", "the OCR engine could not be started: exit status 3", true},
        {"hang", "exec sleep 30", "the OCR engine could not be started: no answer within 0.300 s", true},
        {"json-but-failed",
         "printf '{\"Lines\":[{\"Text\":\"a\",\"X\":1,\"Y\":2,\"W\":3,\"H\":4,\"Words\":[]},{\"text\":\"b\"}],"
         "\"width\":9,\"height\":8,\"lang\":\"en\",\"extra\":1}'; exit 1",
         "", false},
        {"script-error", "printf '{\"error\":\"cannot open it\"}'", "cannot open it", false},
    };
    const std::string pic = dir.write("x.png", "any");
    for (const auto& c : cases) {
        const auto worker = executable(dir, c.name, c.script);
        const auto started = std::chrono::steady_clock::now();
        const Json r = Json::parse(fq::runOcr(worker, pic, std::chrono::milliseconds(300)));
        // Far below the 30 seconds of the hanging script, with ample room above the limit of 300
        // ms on a busy machine.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.name;
        if (c.error.empty()) {
            EXPECT_FALSE(r.contains("error")) << c.name;
        } else {
            EXPECT_EQ(r["error"], c.error) << c.name;
        }
        EXPECT_EQ(r["lines"].is_null(), c.linesNull) << c.name;
        if (c.name == "json-but-failed") {
            // The answer is brought into one shape: keys match in either case, missing numbers
            // become 0.0, missing words an empty array, and "extra" is dropped. The script sends
            // no text, so "a\nb" is put together from the lines.
            EXPECT_EQ(r.dump(),
                      R"({"lines":[{"text":"a","x":1.0,"y":2.0,"w":3.0,"h":4.0,"words":[]},)"
                      R"({"text":"b","x":0.0,"y":0.0,"w":0.0,"h":0.0,"words":[]}],)"
                      R"("width":9.0,"height":8.0,"lang":"en","text":"a\nb"})");
        }
    }
    // a worker that is not there, or not runnable, names the package that brings it
    for (const auto& worker : {dir.path("folioquill-ocr"), dir.write("folioquill-ocr-plain", "#!/bin/sh\n")}) {
        // The first path does not exist, and the second is a file that was not made executable.
        // Both get the same message with the worker's own file name in it.
        const Json missing = Json::parse(fq::runOcr(worker, pic));
        EXPECT_TRUE(missing["lines"].is_null());
        EXPECT_EQ(missing["error"], "the OCR engine could not be started: the helper program " + fq::baseName(worker) +
                                        " is missing; reinstall the package folioquill")
            << worker;
    }
}

namespace {
// Collects the callbacks of OcrJobs.
struct Delivered {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int64_t, std::string> records;
    void add(int64_t id, std::string record) {
        std::lock_guard lock(mutex);
        records[id] = std::move(record);
        changed.notify_all();
    }
    // Returns false when fewer than count records have come after 60 seconds, so a lost callback
    // fails the test and does not hang it.
    bool waitFor(size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return records.size() >= count; });
    }
};
}  // namespace

TEST(Ocr, LkOcrAnswersAtOnceAndCallsBackOncePerAcceptedCall) {
    TempFolder dir;
    const auto pic = dir.path("p.png");
    drawPicture(pic, 400, 120, 48, {{20, 80, "Quick"}});
    // The sleep of 0.3 s is longer than the 250 ms allowed for the call below, so a call that
    // waited for its worker would be noticed.
    const auto slow = executable(dir, "slow", "sleep 0.3; printf '{\"lines\":[],\"width\":1,\"height\":1,\"lang\":\"en\"}'");
    Delivered delivered;
    fq::App app;
    // The callback refers to delivered, which is therefore declared before the jobs and destroyed
    // after them.
    fq::OcrJobs jobs(slow, [&](int64_t id, std::string r) { delivered.add(id, std::move(r)); });
    app.ocr = &jobs;

    const auto started = std::chrono::steady_clock::now();
    // The spaces around the path are trimmed. True only means that the job was accepted; the
    // result comes later through the callback, under the number 7.
    auto ok = fq::lkOcr(app, "  " + pic + "  ", 7);
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(*ok, Json(true));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
    ASSERT_TRUE(fq::lkOcr(app, pic, 8));

    // A refused call gives its error as the return value and starts no job, so nothing is called
    // back for 9 and 10.
    const auto missing = fq::lkOcr(app, dir.path("gone.png"), 9);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "file not found: " + dir.path("gone.png"));
    EXPECT_EQ(fq::lkOcr(app, "relative.png", 10).error(), "not an absolute path: relative.png");

    ASSERT_TRUE(delivered.waitFor(2));
    // Time for a stray callback from the refused calls to arrive before the records are counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::lock_guard lock(delivered.mutex);
    EXPECT_EQ(delivered.records.size(), 2u);
    EXPECT_TRUE(delivered.records.count(7) && delivered.records.count(8));
    // The record goes into the script as a JavaScript object. The test of window.lk in front makes
    // the script do nothing on a page that has not set it.
    EXPECT_EQ(fq::ocrDoneScript(7, delivered.records[7]),
              R"(window.lk && window.lk.ocrDone(7, {"lines":[],"width":1.0,"height":1.0,"lang":"en","text":""}))");
}

TEST(Ocr, EndingTheJobsEndsAHangingWorker) {
    TempFolder dir;
    const auto hang = executable(dir, "hang", "exec sleep 60");
    Delivered delivered;
    const auto started = std::chrono::steady_clock::now();
    {
        fq::OcrJobs jobs(hang, [&](int64_t id, std::string r) { delivered.add(id, std::move(r)); });
        jobs.start(dir.write("x.png", "any"), 1);
        // Gives the worker time to start, so that the jobs end while it hangs.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Leaving the block has to stop the worker; waiting for it would take the full 60 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_TRUE(delivered.records.empty());
}

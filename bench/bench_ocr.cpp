// lkOcr of a 1920 x 1080 screenshot with text, from the call to its
// callback (worker start, decoding, recognition, the host's reading of the
// answer), against the `tesseract` command on the same picture with the same
// language and OMP_THREAD_LIMIT=1. Goal: at most 1.2x.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>

#include "bench_support.hpp"
#include "shell/ocr_jobs.hpp"
#include "shell/picture_functions.hpp"

using namespace fq::bench;

int main(int argc, char** argv) {
    const std::string worker = argc > 1 ? argv[1] : FQ_OCR_WORKER;
    ScratchDir scratch("ocr");
    if (scratch.path().empty()) return std::fprintf(stderr, "cannot make a scratch folder\n"), 1;
    const std::string pic = scratch.path() + "/screen.png";
    // A desktop-like screenshot: a title bar, a sidebar and paragraphs of text.
    std::vector<std::string> draw = {"convert", "-size", "1920x1080", "xc:#f4f6f8", "-fill", "#dde3ea",
                                     "-draw", "rectangle 0,0 1920,48", "-draw", "rectangle 0,48 320,1080",
                                     "-fill", "#1b1f24", "-font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                     "-pointsize", "18"};
    const char* words[] = {"Project", "status", "meeting", "notes", "for", "the", "second", "quarter", "review",
                           "contact", "sales@example.com", "or", "visit", "www.example.org", "call", "+44",
                           "20", "7946", "0958", "before", "Friday"};
    for (int row = 0; row < 30; ++row) {
        std::string line;
        // With 21 words, a step of 3 returns to its start after seven, and a row shift of 7 after
        // three rows. Row 0 begins "Project notes second contact". The words stand in single
        // quotes in the draw command, so an apostrophe would break it.
        for (int w = 0; w < 12; ++w) line += std::string(words[(row * 7 + w * 3) % std::size(words)]) + " ";
        draw.push_back("-draw");
        // Baselines run from 90 to 1018, inside the 1080-pixel height. More rows would need a
        // smaller step.
        draw.push_back("text 360," + std::to_string(90 + row * 32) + " '" + line + "'");
    }
    for (int row = 0; row < 20; ++row) {
        draw.push_back("-draw");
        draw.push_back("text 24," + std::to_string(90 + row * 40) + " 'Folder item " + std::to_string(row) + "'");
    }
    draw.push_back(pic);
    if (!runQuiet(draw)) return std::fprintf(stderr, "convert failed\n"), 1;

    std::mutex mutex;
    std::condition_variable done;
    int64_t answered = 0;
    std::string last;
    fq::App app;
    // The mutex, condition and result strings are declared before jobs, so they are destroyed
    // after it and the callback's references stay valid as long as jobs exists.
    fq::OcrJobs jobs(worker, [&](int64_t id, std::string record) {
        std::lock_guard lock(mutex);
        answered = id;
        last = std::move(record);
        done.notify_all();
    });
    app.ocr = &jobs;
    int64_t next = 0;
    auto ours = [&] {
        const int64_t id = ++next;
        if (!fq::lkOcr(app, pic, id)) std::fprintf(stderr, "lkOcr refused\n"), std::exit(1);
        // Locked after lkOcr returns, so the callback can take the mutex meanwhile. If the answer
        // is already there, the predicate holds and wait returns at once. Comparing ids also rules
        // out spurious wakeups.
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return answered == id; });
    };
    // Set before the first run of either side, since a child process inherits the environment as
    // it is when started.
    setenv("OMP_THREAD_LIMIT", "1", 1);
    auto reference = [&] {
        if (!runQuiet({"tesseract", pic, "stdout", "-l", "eng"})) std::fprintf(stderr, "tesseract failed\n"), std::exit(1);
    };
    ours();  // warm the caches of both
    reference();
    // Here our side is first, so the ratio below is first over second.
    const auto r = alternate(5, ours, reference);
    // A failed recognition also arrives through the callback, as a record with an "error" key, so
    // ours() would time it like a success. The last record is checked before any figure is
    // printed.
    const auto record = nlohmann::json::parse(last);
    if (record.contains("error")) return std::fprintf(stderr, "recognition failed: %s\n", last.c_str()), 1;
    std::printf("lkOcr 1920x1080 screenshot (%zu lines): %.3f s, tesseract: %.3f s, ratio %.2fx (goal <= 1.2x)\n",
                record["lines"].size(), median(r.first), median(r.second), median(r.first) / median(r.second));
    return 0;
}

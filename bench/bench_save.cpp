// lkSave of an 8 MB document (conflict test, backup, write, flush, rename,
// folder flush, reload) against `cp` of the same file followed by `sync -d`
// on the copy, in the same run. Goal: at most 2x.
#include <cstdio>
#include <fstream>

#include "shell/document_functions.hpp"
#include "bench_support.hpp"
#include "documents/load.hpp"
#include "documents/save.hpp"

using namespace fq::bench;

int main() {
    ScratchDir scratch("save");
    if (scratch.path().empty()) return std::fprintf(stderr, "cannot make a scratch folder\n"), 1;
    const std::string backups = scratch.path() + "/backups";
    const std::string docs = scratch.path() + "/docs";
    std::filesystem::create_directories(backups);
    std::filesystem::create_directories(docs);

    std::string text;
    // A line is 69 bytes plus its number, so under 80 for any number reached here. The last one
    // added cannot pass the limit, and the resize below only ever pads with dots and never cuts.
    for (int line = 0; text.size() < static_cast<size_t>(fq::kMaxTextBytes) - 200; ++line) {
        text += "Line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog, again and again.\n";
    }
    text.resize(static_cast<size_t>(fq::kMaxTextBytes), '.');
    std::string other = text;
    other[0] = 'l';

    const std::string doc = docs + "/notes.txt";
    const std::string source = scratch.path() + "/source.txt";
    const std::string copy = docs + "/copy.txt";
    // The temporary stream closes at the end of the statement, so the whole file is written out
    // before the first save or copy reads it.
    std::ofstream(doc, std::ios::binary) << text;
    std::ofstream(source, std::ios::binary) << text;

    int turn = 0;
    auto ours = [&] {
        auto r = fq::lkSave(backups, doc, (++turn % 2) ? other : text, "", true);
        if (!r) std::fprintf(stderr, "lkSave failed: %s\n", r.error().c_str()), std::exit(1);
    };
    auto reference = [&] {
        if (!runQuiet({"cp", source, copy}) || !runQuiet({"sync", "-d", copy})) {
            std::fprintf(stderr, "cp or sync failed\n"), std::exit(1);
        }
    };

    // One untimed run each: copy.txt exists afterwards, so every timed cp overwrites a file
    // instead of creating it.
    ours();
    reference();
    const Rounds times = alternate(9, ours, reference);
    const double a = median(times.first);
    const double b = median(times.second);
    std::printf("document: 8,388,608 bytes of text\n");
    std::printf("lkSave with backup and flush: %.2f ms (median of 9)\n", a * 1e3);
    std::printf("cp + sync -d:                 %.2f ms (median of 9)\n", b * 1e3);
    std::printf("ratio lkSave / (cp + sync -d): %.2f (goal: at most 2)\n", a / b);
    return 0;
}

// listDir of a folder of 10,000 files, answer serialised as the bridge sends
// it, against `ls -l` of the same folder in the same run. Goal: at most 1.5x.
#include <cstdio>
#include <fstream>
#include <random>

#include "shell/document_functions.hpp"
#include "bench_support.hpp"
#include "documents/list.hpp"

using namespace fq::bench;

int main() {
    ScratchDir scratch("list");
    if (scratch.path().empty()) return std::fprintf(stderr, "cannot make a scratch folder\n"), 1;
    const std::string folder = scratch.path() + "/folder";
    std::filesystem::create_directories(folder);

    // Mostly documents, some unknown types and a few sub-folders, names of mixed case.
    static const char* kExts[] = {".md", ".txt", ".pdf", ".png", ".json", ".cpp", ".html", ".exe", ".log", ".docx"};
    std::mt19937 rng(3);
    for (int i = 0; i < 10000; ++i) {
        const std::string name = (i % 3 ? "Report " : "notes_") + std::to_string(rng() % 1000000) + "-" +
                                 std::to_string(i) + kExts[i % std::size(kExts)];
        std::ofstream(folder + "/" + name) << std::string(rng() % 4096, 'x');
    }
    for (int i = 0; i < 50; ++i) std::filesystem::create_directories(folder + "/Sub " + std::to_string(i));

    size_t entries = 0;
    size_t bytes = 0;
    auto ours = [&] {
        auto r = fq::lkList(folder, false);
        if (!r) std::fprintf(stderr, "listDir failed: %s\n", r.error().c_str()), std::exit(1);
        entries = (*r)["folders"].get<size_t>() + (*r)["kindOf"].get<std::string>().size();
        bytes = r->dump().size();
    };
    auto reference = [&] {
        if (!runQuiet({"ls", "-l", folder})) std::fprintf(stderr, "ls -l failed\n"), std::exit(1);
    };

    ours();
    reference();
    const Rounds times = alternate(9, ours, reference);
    const double a = median(times.first);
    const double b = median(times.second);
    std::printf("listDir: 10,050 entries in the folder, %zu shown, %zu bytes of JSON\n", entries, bytes);
    std::printf("listDir + JSON text: %.2f ms (median of 9)\n", a * 1e3);
    std::printf("ls -l:               %.2f ms (median of 9)\n", b * 1e3);
    std::printf("ratio listDir / ls -l: %.2f (goal: at most 1.5)\n", a / b);
    return 0;
}

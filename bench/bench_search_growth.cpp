// searchDir over trees of 2,000, 20,000 and 200,000 small text files (100 to
// a folder, some 2 KB each) against ripgrep on the same tree in the same run:
// `rg -i -F -j1 --max-filesize 2M` (one thread, literal, without case). The
// query is in a few files, so both read every file. searchDir is run without
// its file limit here, so both walk the whole tree; the program itself stops
// after 20,000 files (printed too). Goal: ratio at most 1, flat across sizes.
// Wall time on a shared machine follows its load more than the work, so the
// processor time each side used (user + system, of this process for
// searchDir and of the child for rg) is printed beside it.
// Needs ripgrep (Debian package ripgrep).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sys/resource.h>

#include "bench_support.hpp"
#include "documents/search.hpp"

using namespace fq::bench;

namespace {

constexpr const char* kWord = "quixotrandel";

class CountingSink final : public fq::SearchSink {
public:
    bool file(const std::string&, const std::string&) override { return ++names, true; }
    bool hit(fq::SearchHit) override { return ++hits, true; }
    size_t names = 0;
    size_t hits = 0;
};

// Prose-like lines from a small vocabulary, some words capitalised.
std::string text(std::mt19937& rng, size_t bytes) {
    static const char* kWords[] = {"the",   "of",    "and",    "report", "Budget", "quarter", "system", "Value",
                                   "index", "window", "folder", "search", "café",   "naïve",   "tree",   "walk",
                                   "limit", "thread", "buffer", "memory", "page",   "style",   "Zürich", "HTTP"};
    std::string out;
    while (out.size() < bytes) {
        const size_t start = out.size();
        const size_t lineLen = 30 + rng() % 90;
        while (out.size() - start < lineLen) {
            out += kWords[rng() % std::size(kWords)];
            out += ' ';
        }
        out.back() = '\n';
    }
    return out;
}

void buildTree(const std::string& root, size_t files) {
    std::mt19937 rng(7);
    static const char* kExts[] = {".md", ".txt", ".log", ".json", ".py", ".html"};
    for (size_t i = 0; i < files; ++i) {
        const std::string dir = root + "/d" + std::to_string(10000 + i / 100);
        if (i % 100 == 0) std::filesystem::create_directories(dir);
        std::string body = text(rng, 1000 + rng() % 2000);
        if (i % 997 == 5) body += "A line with the QuixoTrandel in it\n";
        std::ofstream(dir + "/file" + std::to_string(i) + kExts[i % std::size(kExts)], std::ios::binary) << body;
    }
}

double cpuSeconds(int who) {
    rusage u {};
    ::getrusage(who, &u);
    auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

// The processor time of run, median of rounds; who says whose time counts.
double medianCpu(int rounds, int who, const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const double before = cpuSeconds(who);
        run();
        times.push_back(cpuSeconds(who) - before);
    }
    return median(std::move(times));
}

}  // namespace

int main() {
    if (!runQuiet({"rg", "--version"})) return std::fprintf(stderr, "ripgrep (rg) is not installed: apt-get install ripgrep\n"), 1;
    std::printf("load: %s\n", loadAverage().c_str());
    std::vector<std::pair<double, double>> ratios;  // wall, processor
    for (const size_t files : {size_t{2000}, size_t{20000}, size_t{200000}}) {
        ScratchDir scratch("search-growth");
        if (scratch.path().empty()) return std::fprintf(stderr, "cannot make a scratch folder\n"), 1;
        const std::string root = scratch.path() + "/tree";
        buildTree(root, files);
        CountingSink found;
        auto whole = [&] {
            found = CountingSink();
            fq::searchDir(root, kWord, found, {SIZE_MAX, fq::kSearchMaxHits});
        };
        bool truncated = false;
        auto limited = [&] {
            CountingSink sink;
            truncated = fq::searchDir(root, kWord, sink).truncated;
        };
        auto reference = [&] {
            if (!runQuiet({"rg", "-i", "-F", "-j1", "--max-filesize", "2M", "--", kWord, root})) {
                std::fprintf(stderr, "rg failed\n"), std::exit(1);
            }
        };
        whole();  // warm the page cache for both
        reference();
        const int rounds = files >= 200000 ? 3 : 7;
        const Rounds times = alternate(rounds, whole, reference);
        const double a = median(times.first);
        const double b = median(times.second);
        const double asRun = medianSeconds(rounds, limited);
        const double cpuOurs = medianCpu(rounds, RUSAGE_SELF, whole);
        const double cpuRef = medianCpu(rounds, RUSAGE_CHILDREN, reference);
        ratios.emplace_back(a / b, cpuOurs / cpuRef);
        std::printf("%7zu files: searchDir %.1f ms (%zu hits), rg -j1 %.1f ms, ratio %.2f (goal: at most 1); "
                    "processor time %.1f ms against %.1f ms, ratio %.2f; as the program runs it %.1f ms%s\n",
                    files, a * 1e3, found.hits, b * 1e3, a / b, cpuOurs * 1e3, cpuRef * 1e3, cpuOurs / cpuRef,
                    asRun * 1e3, truncated ? " (stopped at its 20,000-file limit)" : "");
        std::fflush(stdout);
    }
    std::printf("ratios 2k/20k/200k: wall %.2f %.2f %.2f, processor %.2f %.2f %.2f\n", ratios[0].first,
                ratios[1].first, ratios[2].first, ratios[0].second, ratios[1].second, ratios[2].second);
    std::printf("load: %s\n", loadAverage().c_str());
    return 0;
}

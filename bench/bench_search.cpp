// searchDir over a tree of 20,000 text files and more than 200 MB (generated
// text plus the installed documentation) against ripgrep on the same tree in
// the same run: `rg -i -F -j1 --max-filesize 2M` (one thread, literal, without
// case). Two queries: a word found in a handful of files, and one whose 300th
// hit, the limit, comes only in the last files of the walk. Goal: at most 2x.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "shell/document_functions.hpp"
#include "bench_support.hpp"
#include "core/kinds.hpp"
#include "documents/list.hpp"
#include "documents/search.hpp"

using namespace fq::bench;
namespace fs = std::filesystem;

namespace {

constexpr size_t kFiles = 20000;  // the search's own limit: every file is looked at
constexpr size_t kMinBytes = 210u * 1024 * 1024;
// Both queries are lower case while the planted words are "QuixoTrandel", "Zephyrlight" and
// "ZEPHYRLIGHT", so only a search without case finds them.
constexpr const char* kRare = "quixotrandel";
constexpr const char* kLate = "zephyrlight";
constexpr int kLateFiles = 150;  // two lines each: the 300th hit is in the last file

// Running totals kept by put. buildTree reads them after the documentation is copied to work out
// how many files, and of what size, are still to be generated.
struct Tree {
    size_t files = 0;
    size_t bytes = 0;
    size_t realFiles = 0;
};

void put(Tree& tree, const std::string& path, const std::string& body) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << body;
    ++tree.files;
    tree.bytes += body.size();
}

// Names that both searches treat alike: nothing hidden, no skipped folder,
// and an extension that the search reads (ripgrep reads every file).
std::string usableName(std::string name, bool isFile) {
    // The order matters: the dot goes first, so the folder test and the kind test see the name as
    // it will be on disk. The name must not be empty.
    if (name.front() == '.') name = "d" + name;
    if (!isFile && fq::isSkippedDir(name)) name += "_";
    if (isFile && !fq::isEditableKind(fq::kindOf(name))) name += ".txt";
    return name;
}

void copyDocumentation(Tree& tree, const std::string& dest) {
    std::error_code ec;
    // Stops at 20000 - 150 - 2000 = 17850 files, which leaves at least 2000 to generate. If the
    // folder cannot be opened, the iterator equals end at once and the whole tree is generated.
    for (fs::recursive_directory_iterator it("/usr/share/doc", fs::directory_options::skip_permission_denied, ec), end;
         it != end && tree.files < kFiles - kLateFiles - 2000; it.increment(ec)) {
        if (ec) break;
        // is_regular_file follows links, so links to files need the second test to be left out.
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        const fs::path& p = it->path();
        // The size limit matches the 2M given to rg, which would pass over anything larger.
        if (p.extension() == ".gz" || it->file_size(ec) > 2 * 1024 * 1024) continue;
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string body = ss.str();
        if (body.find('\0') != std::string::npos) continue;  // binary
        std::string rel;
        const fs::path relPath = fs::relative(p, "/usr/share/doc", ec);
        // Every part but the last is a folder and is renamed by the folder rule, so
        // "foo/.bar/x.txt" becomes "/foo/d.bar/x.txt". The leading slash lets rel be appended to
        // dest directly.
        for (auto part = relPath.begin(); part != relPath.end(); ++part) {
            const bool last = std::next(part) == relPath.end();
            rel += '/';
            rel += usableName(part->string(), last);
        }
        put(tree, dest + rel, body);
        ++tree.realFiles;
    }
}

// Prose-like lines from a fixed vocabulary, some capitalised, some accented.
class TextMaker {
public:
    // The fixed seed and plain remainders, rather than library distributions, give the same words
    // on every run.
    TextMaker() : rng_(42) {
        static const char* kWords[] = {
            "the", "of", "and", "report", "Budget", "quarter", "system", "Value", "index", "window", "folder",
            "search", "document", "return", "static", "const", "Result", "error", "file", "line", "table",
            "HTTP", "server", "client", "request", "Config", "option", "build", "release", "update", "café",
            "naïve", "Zürich", "example", "function", "string", "number", "list", "item", "node", "tree",
            "walk", "limit", "thread", "buffer", "memory", "page", "style", "color", "width", "height"};
        for (const char* w : kWords) words_.push_back(w);
        for (int i = 0; i < 400; ++i) {  // made-up words to widen the vocabulary
            std::string w;
            // Lengths run from 3 to 10 letters. The planted words have 11 and 12, so no made-up
            // word can contain one and add hits by chance.
            const int len = 3 + static_cast<int>(rng_() % 8);
            for (int k = 0; k < len; ++k) w += static_cast<char>('a' + rng_() % 26);
            if (i % 7 == 0) w[0] = static_cast<char>(w[0] - 32);
            words_.push_back(w);
        }
    }
    std::string text(size_t bytes, bool accents) {
        std::string out;
        // Room for the worst overshoot: a line may reach 118 bytes and then take a 10-letter word
        // and a space, which ends at most 128 bytes past the size asked for.
        out.reserve(bytes + 128);
        while (out.size() < bytes) {
            const size_t lineLen = 30 + rng_() % 90;
            const size_t start = out.size();
            while (out.size() - start < lineLen) {
                const std::string& w = words_[rng_() % words_.size()];
                if (!accents && static_cast<unsigned char>(w.back()) >= 0x80) continue;
                if (static_cast<unsigned char>(w[1]) >= 0x80 && !accents) continue;
                out += w;
                out += ' ';
            }
            // Replaces the space after the last word. A line aims at 30 bytes or more, so there is
            // always one, and the text always ends in a newline.
            out.back() = '\n';
        }
        return out;
    }
    // Gives 0 to n - 1; n must not be zero.
    size_t below(size_t n) { return rng_() % n; }

private:
    std::mt19937 rng_;
    std::vector<std::string> words_;
};

// The documentation must be copied first, because the count and average size of the generated
// files are what it leaves over. With the late files the total comes to exactly kFiles.
Tree buildTree(const std::string& root) {
    Tree tree;
    copyDocumentation(tree, root + "/doc");
    const size_t realBytes = tree.bytes;
    TextMaker maker;
    const size_t generated = kFiles - kLateFiles - tree.files;
    // With no documentation copied, generated is 19850 and the average is 220200960 / 19850 + 1 =
    // 11094 bytes. The loop then draws sizes from 5547 to 16640, which centre on that average.
    const size_t average = (kMinBytes - realBytes) / generated + 1;
    static const char* kExts[] = {".md", ".txt", ".log", ".json", ".cpp", ".py", ".html", ".csv"};
    for (size_t i = 0; i < generated; ++i) {
        std::string body = maker.text(average / 2 + maker.below(average), i % 10 == 0);
        // True for exactly five files: with 19850 generated the step is 3970, giving i = 7, 3977,
        // 7947, 11917 and 15887.
        if (i % (generated / 5) == 7) body += "A line with the " + std::string("QuixoTrandel") + " in it\n";
        // A hundred files to a folder: i = 12345 goes to gen/g1123/file12345.txt. Starting at 1000
        // keeps the folder numbers four digits long, so they sort by name as by number.
        const std::string path = root + "/gen/g" + std::to_string(1000 + i / 100) + "/file" + std::to_string(i) +
                                 kExts[i % std::size(kExts)];
        put(tree, path, body);
    }
    for (int i = 0; i < kLateFiles; ++i) {
        std::string body = maker.text(4000, false);
        // maker.text ends in a newline, so each planted word stands on a line of its own and a
        // file gives two line hits. The folder name "zz-late" sorts after "doc" and "gen".
        body += "the Zephyrlight shines\n" + maker.text(2000, false) + "ZEPHYRLIGHT again\n";
        put(tree, root + "/zz-late/late" + std::to_string(1000 + i) + ".md", body);
    }
    return tree;
}

}  // namespace

int main() {
    // Tested before the tree is built, since writing 20,000 files would be wasted without rg.
    if (!runQuiet({"rg", "--version"})) return std::fprintf(stderr, "ripgrep (rg) is not installed\n"), 1;
    ScratchDir scratch("search");
    if (scratch.path().empty()) return std::fprintf(stderr, "cannot make a scratch folder\n"), 1;
    const std::string root = scratch.path() + "/tree";
    const Tree tree = buildTree(root);
    std::printf("tree: %zu files (%zu from /usr/share/doc), %.1f MB\n", tree.files, tree.realFiles,
                static_cast<double>(tree.bytes) / (1024 * 1024));

    for (const char* word : {kRare, kLate}) {
        // Set anew by each run of ours, so the figures printed below are those of the last timed
        // run.
        size_t hits = 0;
        size_t names = 0;
        bool truncated = false;
        auto ours = [&] {
            const auto r = *fq::lkSearch(root, word);
            hits = r["hits"].size();
            names = r["files"].size();
            truncated = r["truncated"];
        };
        auto reference = [&] {
            // The "--" ends the options, so the word and the folder are taken as they are.
            // runQuiet also accepts status 1, which rg gives when nothing matches.
            if (!runQuiet({"rg", "-i", "-F", "-j1", "--max-filesize", "2M", "--", word, root})) {
                std::fprintf(stderr, "rg failed\n"), std::exit(1);
            }
        };
        ours();  // warm the page cache for both
        reference();
        const Rounds times = alternate(5, ours, reference);
        const double a = median(times.first);
        const double b = median(times.second);
        std::printf("\nquery \"%s\": %zu line hits, %zu name hits, truncated %s\n", word, hits, names,
                    truncated ? "true" : "false");
        // The rate divides the file count of the whole tree by the median time, also for a query
        // whose search is cut short at the hit limit.
        std::printf("searchDir: %.1f ms (median of 5), %.0f files/s\n", a * 1e3, static_cast<double>(tree.files) / a);
        std::printf("rg:        %.1f ms (median of 5), %.0f files/s\n", b * 1e3, static_cast<double>(tree.files) / b);
        std::printf("ratio searchDir / rg: %.2f (goal: at most 2)\n", a / b);
    }
    return 0;
}

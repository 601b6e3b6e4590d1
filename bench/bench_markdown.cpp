// renderMarkdown (conversion, heading ids, cutter, rewriting) of an 8 MB
// document against cmark-gfm's own parse and render of the same text with the
// same extensions, in the same process. Goal: at most 1.3x.
// Then pathological inputs: rendering runs on the window's thread, so the
// worst time matters; any input of at most 1 MB over a second is reported.
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.hpp"
#include "convert/html_cutter.hpp"
#include "convert/link_rewrite.hpp"
#include "convert/markdown.hpp"

namespace {

// Base folder handed to renderMarkdown and rewriteLocalLinks. The benchmark creates nothing there.
constexpr const char* kFolder = "/home/user/docs";

// Notes as people write them: headings (many repeated), paragraphs with
// emphasis, code, links of every kind and pictures, lists and task lists,
// tables, code blocks, quotes, footnotes, a little raw HTML.
std::string makeDocument(size_t targetBytes) {
    static const char* kWords[] = {"the", "project", "plan", "covers", "storage", "and", "search", "for", "every",
                                   "folder", "with", "notes", "about", "release", "dates", "tests", "review",
                                   "Über", "naïve", "café", "results", "in", "2024", "draft", "data"};
    static const char* kHeadings[] = {"Notes", "Overview", "Open questions", "Results", "Next steps", "Setup"};
    // A fixed seed again, so one build produces the same document each time it runs.
    std::mt19937 rng(42);
    auto word = [&] { return std::string(kWords[rng() % std::size(kWords)]); };
    auto sentence = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            if (i) s += ' ';
            // Cases 0 to 8 take 9 of the 24 values, so 15 in 24 picks are plain words. A 24-word
            // sentence has about nine marked-up items on average.
            switch (rng() % 24) {
                case 0: s += "*" + word() + "*"; break;
                case 1: s += "**" + word() + " " + word() + "**"; break;
                case 2: s += "`" + word() + "()`"; break;
                case 3: s += "[" + word() + "](" + word() + ".md)"; break;
                case 4: s += "[" + word() + "](../shared/" + word() + ".md#" + word() + ")"; break;
                case 5: s += "[" + word() + "](https://example.com/" + word() + "?q=1&x=2)"; break;
                case 6: s += "[" + word() + "](#" + word() + ")"; break;
                case 7: s += "~~" + word() + "~~"; break;
                case 8: s += "www.example.org/" + word(); break;
                default: s += word();
            }
        }
        return s + ".";
    };

    std::string md;
    // The loop tests the size before adding a block, so the last one runs past the target. The
    // extra 4096 bytes leave room for it without regrowing an 8 MB string.
    md.reserve(targetBytes + 4096);
    int footnote = 0;
    for (int block = 0; md.size() < targetBytes; ++block) {
        // Blocks repeat in a cycle of 17. Cases 0 to 15 are all listed, so default is reached just
        // for remainder 16.
        switch (block % 17) {
            case 0: md += "# " + std::string(kHeadings[rng() % std::size(kHeadings)]) + "\n\n"; break;
            case 5: md += "## " + sentence(3) + "\n\n"; break;
            case 1:
            case 2:
            case 6:
            // The single newline between the sentences is a soft break: both lines form one
            // paragraph, and the blank line after them ends it.
            case 9: md += sentence(20 + static_cast<int>(rng() % 40)) + "\n" + sentence(15) + "\n\n"; break;
            case 3:
                for (int i = 0; i < 5; ++i) md += "- " + sentence(8) + "\n";
                md += "\n";
                break;
            case 4:
                for (int i = 0; i < 4; ++i) md += std::string(i % 2 ? "- [x] " : "- [ ] ") + sentence(6) + "\n";
                md += "\n";
                break;
            case 7:
                md += "| Name | Value | Note |\n|---|---:|:---|\n";
                for (int i = 0; i < 6; ++i) md += "| " + word() + " | " + std::to_string(rng() % 1000) + " | " + sentence(4) + " |\n";
                md += "\n";
                break;
            case 8: md += "```cpp\nint main() {\n    return run(\"" + word() + "\", 42);\n}\n```\n\n"; break;
            case 10: md += "> " + sentence(18) + "\n> " + sentence(10) + "\n\n"; break;
            // The block number makes each picture path different, and %20 puts a percent-encoded
            // space into it.
            case 11: md += "![" + word() + "](img/" + word() + "%20" + std::to_string(block) + ".png \"" + word() + "\")\n\n"; break;
            case 12:
                // Incremented before use, so labels start at [^1] in block 12 and go on with [^2]
                // in block 29. No two notes share a label.
                ++footnote;
                md += sentence(12) + "[^" + std::to_string(footnote) + "]\n\n[^" + std::to_string(footnote) + "]: " + sentence(8) + "\n\n";
                break;
            // The blank lines matter: they end the raw HTML block, so the sentence between the
            // tags is parsed as Markdown instead of passing through as HTML.
            case 13: md += "<details><summary>" + word() + "</summary>\n\n" + sentence(10) + "\n\n</details>\n\n"; break;
            case 14: md += "<img src=\"pics/" + word() + ".jpg\" width=\"200\" alt=\"" + word() + "\">\n\n"; break;
            // Three spaces match the width of "2. ", which makes the dash a list nested in the
            // second item.
            case 15: md += "1. " + sentence(6) + "\n2. " + sentence(6) + "\n   - " + sentence(5) + "\n\n"; break;
            default: md += sentence(30) + "\n\n";
        }
    }
    return md;
}

std::string cmarkOnly(const std::string& md) {
    // Runs once, on the first call. Callers make an untimed call first, so registration stays out
    // of the measured rounds. Registration must precede the lookups, which find nothing in an
    // empty registry.
    static const std::vector<cmark_syntax_extension*> extensions = [] {
        cmark_gfm_core_extensions_ensure_registered();
        std::vector<cmark_syntax_extension*> list;
        for (const char* name : {"table", "strikethrough", "autolink", "tasklist"}) list.push_back(cmark_find_syntax_extension(name));
        return list;
    }();
    // Without CMARK_OPT_UNSAFE, cmark would replace raw HTML with a placeholder comment. The
    // output would then be shorter, and the cutter timed in main would have little to cut.
    const int options = CMARK_OPT_UNSAFE | CMARK_OPT_FOOTNOTES;
    cmark_parser* parser = cmark_parser_new(options);
    // Extensions have to be attached before any text is fed, since they take part in block
    // parsing.
    for (cmark_syntax_extension* e : extensions) cmark_parser_attach_syntax_extension(parser, e);
    cmark_parser_feed(parser, md.data(), md.size());
    cmark_node* doc = cmark_parser_finish(parser);
    // The extension list belongs to the parser, so the parser is freed after rendering. The HTML
    // buffer is the caller's to release, through the allocator that made it.
    char* html = cmark_render_html(doc, options, cmark_parser_get_syntax_extensions(parser));
    std::string out(html);
    cmark_get_default_mem_allocator()->free(html);
    cmark_node_free(doc);
    cmark_parser_free(parser);
    return out;
}

std::string repeat(const std::string& s, size_t times) {
    std::string out;
    out.reserve(s.size() * times);
    for (size_t i = 0; i < times; ++i) out += s;
    return out;
}

// Each input is built at a given size; sizes grow to 1 MB unless a smaller
// one already takes over a second (the quadratic ones would take minutes).
struct Pathological {
    std::string name;
    // Takes the wanted size in bytes. The result may be well below it, so main prints the real
    // length.
    std::function<std::string(size_t)> make;
};

std::string indentedList(size_t bytes) {
    std::string s;
    // Each item sits two spaces deeper than the last, so n items take n * n + 3n bytes: about 254
    // levels at 64 KB and 1,022 at 1 MB. The wrap at 2000 would need about 4 MB.
    for (size_t i = 0; s.size() < bytes; ++i) s += std::string((i % 2000) * 2, ' ') + "- a\n";
    return s;
}

std::string backtickRuns(size_t bytes) {
    std::string s;
    // A code span closes at a run of equal length, so an opener may have to look far ahead.
    // Lengths go from 1 to 299, then 0, then repeat: the first single backtick meets its equal
    // 45,150 bytes later.
    for (size_t i = 1; s.size() < bytes; ++i) s += std::string(i % 300, '`') + "a";
    return s;
}

std::string wideTable(size_t bytes) {
    // Three rows of two bytes per column make 6 bytes, so 1 MB gives 174,762 columns. Header and
    // delimiter rows need the same cell count, or the text is no table at all.
    const size_t cols = bytes / 6;
    return repeat("|a", cols) + "|\n" + repeat("|-", cols) + "|\n" + repeat("|b", cols) + "|\n";
}

std::vector<Pathological> pathologicalInputs() {
    auto rep = [](std::string unit) {
        // unit is captured by value because the returned function outlives this call. The division
        // rounds down: the 7-byte "*a **a " at 65,536 bytes is repeated 9,362 times, giving
        // 65,534.
        return [unit](size_t bytes) { return repeat(unit, bytes / unit.size()); };
    };
    std::vector<Pathological> p;
    p.push_back({"![[]() repeated", rep("![[]()")});
    p.push_back({"nested brackets [[[...]]]", [](size_t b) { return repeat("[", b / 2) + repeat("]", b / 2); }});
    p.push_back({"unclosed brackets [a", rep("[a")});
    p.push_back({"link openers ![a](", rep("![a](")});
    p.push_back({"nested emphasis *a **a", rep("*a **a ")});
    p.push_back({"emphasis openers then closers", [](size_t b) { return repeat("*", b / 2) + "a" + repeat("*", b / 2); }});
    p.push_back({"underscores _a", rep("_a")});
    p.push_back({"mixed delimiters *_**__a", rep("*_**__a")});
    p.push_back({"nested quotes > > >", [](size_t b) { return repeat("> ", b / 2) + "a\n"; }});
    p.push_back({"indented lists", indentedList});
    p.push_back({"backtick runs", backtickRuns});
    // All definitions share one label, and in CommonMark the first wins. The 8-byte definitions
    // fill 40% of the size and the 4-byte uses 50%.
    p.push_back({"reference definitions and uses", [](size_t b) { return repeat("[a]: /u\n", b / 20) + repeat("[a] ", b / 8); }});
    p.push_back({"table with many columns", wideTable});
    p.push_back({"table with many rows", [](size_t b) { return "|a|b|\n|-|-|\n" + repeat("|x|y|\n", b / 6); }});
    p.push_back({"autolink www.a_ runs", rep("www.a_")});
    p.push_back({"autolink e-mail a@b. runs", rep("a@b.")});
    p.push_back({"footnote references", [](size_t b) { return repeat("[^x]", b / 4) + "\n\n[^x]: n\n"; }});
    p.push_back({"headings all alike", rep("# a\n")});
    p.push_back({"raw HTML openers <a", rep("<a ")});
    p.push_back({"inline HTML comments", rep("a <!-- b")});
    // None of the end tags matches an open element. At 1 MB there are 174,762 open elements and
    // 21,845 such tags, so scanning the whole stack for each would show up as quadratic time.
    p.push_back({"deep raw HTML nesting", [](size_t b) { return repeat("<div><span>", b / 12) + repeat("</x>", b / 48); }});
    p.push_back({"deep SVG with style tags", [](size_t b) { return "<svg>" + repeat("<g><style>a{}</style>", b / 22); }});
    p.push_back({"CDATA openers, one > at the end", [](size_t b) { return "<p>" + repeat("<![CDATA[", b / 9) + ">"; }});
    // Cutting one "<script></script>" brings the previous "<" up against the next "script>", which
    // forms a new element. A cutter that restarted from the top after each cut would go over the
    // text again and again.
    p.push_back({"script re-formed by cuts", [](size_t b) { return repeat("<", b / 40) + repeat("script></script>", b / 40); }});
    p.push_back({"many handlers in one tag", [](size_t b) { return "<p " + repeat("onclick=x ", b / 10) + ">"; }});
    p.push_back({"handlers revealed one by one", [](size_t b) { return "<a " + repeat("x onclick=1 =' y=\" ' ", b / 20) + ">"; }});
    p.push_back({"many local links", rep("[a](b/c%20d.md#e) ")});
    p.push_back({"unclosed <textarea> openers in prose", rep("a <textarea> b ")});
    p.push_back({"unclosed <script> openers in prose", rep("a <script> b ")});
    p.push_back({"unclosed <object> openers in prose", rep("a <object> b ")});
    // The "</" stands inside a quoted attribute value, so it is not an end tag, though a plain
    // search for those two characters would stop there.
    p.push_back({"unclosed openers, each with an end tag lookalike", rep("x <script><a title=\"</\" onclick=1>")});
    return p;
}

// 1 MB of identical headings: every id after the first is a duplicate, so
// any work per earlier duplicate shows at once. Goal: at most 1.3x cmark-gfm.
void duplicateHeadings() {
    using namespace fq::bench;
    // "# Notes\n" is 8 bytes, which gives 131,072 headings. The count printed below also divides
    // by 8, so a change of heading text has to update both.
    const std::string md = repeat("# Notes\n", (size_t{1} << 20) / 8);
    (void)cmarkOnly(md);
    (void)fq::renderMarkdown(md, kFolder);
    const int rounds = 15;  // short runs: more of them, so a busy moment weighs less
    const Rounds times = alternate(rounds, [&] { (void)cmarkOnly(md); }, [&] { (void)fq::renderMarkdown(md, kFolder); });
    std::vector<double> ratios;
    for (int i = 0; i < rounds; ++i) ratios.push_back(times.second[i] / times.first[i]);
    const double ratio = median(ratios);
    std::printf("duplicate headings (%zu KB, %zu headings): cmark-gfm %.1f ms, renderMarkdown %.1f ms\n",
                md.size() >> 10, md.size() / 8, median(times.first) * 1000, median(times.second) * 1000);
    std::printf("ratio duplicate headings: %.2fx (median of per-round ratios; goal: at most 1.30x) %s\n", ratio,
                ratio <= 1.3 ? "ok" : "OVER GOAL");
}

}  // namespace

using namespace fq::bench;

// "bench_markdown headings" runs the duplicate-heading case alone.
int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "headings") {
        duplicateHeadings();
        return 0;
    }
    const std::string md = makeDocument(8u << 20);
    std::printf("document: %.1f MB of Markdown\n", md.size() / 1048576.0);

    // Warm up both paths once (extension registration, page faults).
    const std::string reference = cmarkOnly(md);
    const std::string ours = fq::renderMarkdown(md, kFolder);
    std::printf("HTML: %.1f MB from cmark-gfm, %.1f MB from renderMarkdown\n", reference.size() / 1048576.0,
                ours.size() / 1048576.0);

    // Alternate the two so a busy machine slows both alike; the ratio is the
    // median of the per-round ratios.
    const int rounds = 9;
    // cmark-gfm goes first and renderMarkdown second, so second over first is the factor compared
    // with the goal.
    const Rounds times = alternate(rounds, [&] { (void)cmarkOnly(md); }, [&] { (void)fq::renderMarkdown(md, kFolder); });
    std::vector<double> ratios;
    for (int i = 0; i < rounds; ++i) ratios.push_back(times.second[i] / times.first[i]);
    const double tRef = median(times.first);
    const double tOurs = median(times.second);
    const double ratio = median(ratios);
    // Both steps are timed on cmark-gfm's own HTML, not on what renderMarkdown passes between its
    // stages. The two figures are therefore estimates and need not add up to the difference in
    // total time.
    const double tCut = medianSeconds(5, [&] { (void)fq::cutActiveContent(reference); });
    const double tRewrite = medianSeconds(5, [&] { (void)fq::rewriteLocalLinks(reference, kFolder); });
    std::printf("cmark-gfm parse+render: %8.1f ms (median of %d)\n", tRef * 1000, rounds);
    std::printf("renderMarkdown:         %8.1f ms\n", tOurs * 1000);
    std::printf("  of which the cutter ~ %.1f ms, rewriting ~ %.1f ms\n", tCut * 1000, tRewrite * 1000);
    std::printf("ratio: %.2fx (median of per-round ratios; goal: at most 1.30x) %s\n", ratio, ratio <= 1.3 ? "ok" : "OVER GOAL");
    std::printf("\n");
    duplicateHeadings();

    std::printf("\npathological inputs (renderMarkdown, one run per size):\n");
    double worst = 0;
    std::string worstName;
    std::vector<std::string> overSecond;
    for (const Pathological& p : pathologicalInputs()) {
        std::printf("  %-36s", p.name.c_str());
        // Sizes grow by four, which makes the growth readable along a line: linear work takes
        // about 4 times longer per step, quadratic about 16. 20 ms at 64 KB would become 320 ms,
        // then 5 s.
        for (const size_t size : {size_t{64} << 10, size_t{256} << 10, size_t{1} << 20}) {
            const std::string markdown = p.make(size);
            const double t = seconds([&] { (void)fq::renderMarkdown(markdown, kFolder); });
            std::printf("  %5zu KB %9.1f ms", markdown.size() >> 10, t * 1000);
            // The line has no newline until its sizes are done, so without the flush a slow input
            // could run with nothing on screen to name it.
            std::fflush(stdout);
            if (t > worst) {
                worst = t;
                worstName = p.name + " at " + std::to_string(markdown.size() >> 10) + " KB";
            }
            if (t > 1.0) {
                overSecond.push_back(p.name);
                // Timing cmark-gfm on the same text shows whether the slowness comes from the
                // parser or from the steps added around it.
                const double alone = seconds([&] { (void)cmarkOnly(markdown); });
                std::printf("  OVER 1 s (cmark-gfm alone: %.1f ms), larger sizes skipped", alone * 1000);
                // Leaving the loop also means a name enters overSecond at most once, so its size
                // counts inputs, not measurements.
                break;
            }
        }
        std::printf("\n");
    }
    std::printf("worst measured: %s, %.1f ms\n", worstName.c_str(), worst * 1000);
    std::printf("inputs of at most 1 MB over 1 s: %zu%s\n", overSecond.size(), overSecond.empty() ? "" : " (see above)");
    return 0;
}

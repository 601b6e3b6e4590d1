// docxText of a 20 MB word/document.xml against decompressing that member
// alone with libzip, in the same process. Goal: at most 2x.
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "convert/docx.hpp"
#include "convert/docx_internal.hpp"

namespace {

// Paragraphs, formatted runs, tables, breaks, tabs and references, as Word writes them.
std::string makeDocumentXml(size_t targetBytes) {
    // Two entries are already XML references, so the converter has decoding to do. Words go into
    // the markup unescaped, and a new entry with a bare & or < would make the part malformed.
    static const char* kWords[] = {"the", "quarterly", "report", "shows", "growth", "in", "all", "regions",
                                   "R&amp;D", "costs", "rose", "&#8211;", "while", "margins", "held", "steady"};
    // The fixed seed gives the same document on every run, so timings from different runs can be
    // compared.
    std::mt19937 rng(7);
    auto sentence = [&](int words) {
        std::string s;
        for (int i = 0; i < words; ++i) {
            if (i) s += ' ';
            s += kWords[rng() % std::size(kWords)];
        }
        return s;
    };
    auto run = [&](const std::string& text) {
        return "<w:r w:rsidR=\"00A1B2C3\"><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/>"
               "<w:sz w:val=\"22\"/></w:rPr><w:t xml:space=\"preserve\">" +
               text + "</w:t></w:r>";
    };
    auto paragraph = [&](const std::string& runs) {
        return "<w:p w:rsidR=\"00A1B2C3\" w:rsidRDefault=\"00D4E5F6\"><w:pPr><w:spacing w:after=\"120\"/>"
               "</w:pPr>" +
               runs + "</w:p>";
    };
    std::string xml =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
    // The size is checked before a block is added, so the body ends slightly above targetBytes,
    // and the closing tags come on top.
    for (int n = 0; xml.size() < targetBytes; ++n) {
        // This test has to come before the n % 10 one, because 39 also leaves 9 when divided by
        // 10. In blocks 0 to 39, block 39 is a table, 9, 19 and 29 are empty paragraphs, and the
        // other 36 carry text.
        if (n % 40 == 39) {
            xml += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>";
            for (int r = 0; r < 4; ++r) {
                xml += "<w:tr>";
                for (int c = 0; c < 3; ++c)
                    xml += "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr>" + paragraph(run(sentence(2))) +
                           "</w:tc>";
                xml += "</w:tr>";
            }
            xml += "</w:tbl>";
        } else if (n % 10 == 9) {
            xml += paragraph("");
        } else {
            std::string runs;
            const int count = 1 + static_cast<int>(rng() % 4);
            for (int r = 0; r < count; ++r) runs += run(sentence(3 + static_cast<int>(rng() % 12)));
            // The tab and break tests are independent: n = 7 gets a tab, n = 13 a break, and n = 0
            // or 91 both. n = 49 gets neither, as it was already taken by the empty-paragraph
            // branch.
            if (n % 7 == 0) runs += "<w:r><w:tab/></w:r>" + run(sentence(3));
            if (n % 13 == 0) runs += "<w:r><w:br/></w:r>" + run(sentence(4));
            xml += paragraph(runs);
        }
    }
    return xml + "<w:sectPr/></w:body></w:document>";
}

bool writeDocx(const std::string& path, const std::string& xml) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) return false;
    // The final 0 tells libzip not to free the buffer. It isn't copied either: zip_close reads it
    // while compressing, so xml must outlive that call.
    zip_source_t* src = zip_source_buffer(z, xml.data(), xml.size(), 0);
    // A successful zip_file_add hands the source to the archive, so it is freed here just on the
    // failure path. Freeing it after success would release it twice.
    if (!src || zip_file_add(z, "word/document.xml", src, 0) < 0) {
        zip_source_free(src);
        zip_discard(z);
        return false;
    }
    return zip_close(z) == 0;
}

// The reference: open, find and inflate the member into one buffer, nothing else.
size_t decompressOnly(const std::string& path) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!z) std::abort();
    const zip_int64_t index = zip_name_locate(z, "word/document.xml", 0);
    zip_stat_t st;
    // st.size is the uncompressed length, so one allocation and one zip_fread can cover the whole
    // member.
    if (index < 0 || zip_stat_index(z, index, 0, &st) != 0) std::abort();
    // Plain new char[] leaves the bytes uninitialised. std::make_unique would zero 20 MB first and
    // charge that to the reference.
    std::unique_ptr<char[]> buffer(new char[st.size]);
    zip_file_t* f = zip_fopen_index(z, index, 0);
    const zip_int64_t got = zip_fread(f, buffer.get(), st.size);
    zip_fclose(f);
    zip_discard(z);
    // This catches a short read as well as the -1 that libzip returns on error. Without it a
    // broken read would pass for a very fast reference.
    if (got != static_cast<zip_int64_t>(st.size)) std::abort();
    return static_cast<size_t>(got);
}

}  // namespace

using namespace fq::bench;

int main() {
    ScratchDir scratch("docx");
    if (scratch.path().empty()) return std::fprintf(stderr, "cannot make a scratch folder\n"), 1;
    const std::string path = scratch.path() + "/big.docx";
    const std::string xml = makeDocumentXml(20u << 20);
    if (!writeDocx(path, xml)) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return 1;
    }
    std::printf("document.xml: %.1f MB, archive: %.1f MB\n", xml.size() / 1048576.0,
                std::filesystem::file_size(path) / 1048576.0);

    size_t textBytes = 0;
    auto reference = [&] { decompressOnly(path); };
    auto full = [&] {
        auto text = fq::docxText(path);
        // A failed conversion could be quicker than a real one, so it ends the run instead of
        // entering the medians.
        if (!text) std::abort();
        textBytes = text->size();
    };
    reference();  // warm the page cache and the allocator
    full();
    // Times come back in argument order: first holds the reference, second docxText. The ratios
    // below divide second by first, so swapping the arguments would invert them.
    const Rounds times = alternate(15, reference, full);
    const std::vector<double>& referenceTimes = times.first;
    const std::vector<double>& fullTimes = times.second;
    std::printf("decompress only (libzip): median %6.1f ms, best %6.1f ms\n", median(referenceTimes) * 1e3,
                best(referenceTimes) * 1e3);
    std::printf("docxText:                 median %6.1f ms, best %6.1f ms  (%.1f MB of text)\n",
                median(fullTimes) * 1e3, best(fullTimes) * 1e3, textBytes / 1048576.0);
    std::printf("ratio docxText / decompress: %.2fx by medians, %.2fx by best runs (goal <= 2x)\n",
                median(fullTimes) / median(referenceTimes), best(fullTimes) / best(referenceTimes));

    // A stray "<" early in the part: only the malformed stretch takes the
    // one-step-at-a-time route. Goal: at most 2x the well-formed document.
    const std::string stray = "<w:p>a <b</w:p>" + xml;
    // Both sides convert a string in memory, so no unzipping dilutes the ratio. The malformed
    // prefix adds 15 bytes to 20 MB, too little for input size to explain a difference.
    const Rounds conversion = alternate(7, [&] {
        if (!fq::documentXmlToText(xml)) std::abort();
    }, [&] {
        if (!fq::documentXmlToText(stray)) std::abort();
    });
    std::vector<double> strayRatios;
    // Dividing within a round cancels slowness that hits both sides: 100 ms against 150 ms and 200
    // ms against 300 ms both give 1.5.
    for (size_t i = 0; i < conversion.first.size(); ++i) strayRatios.push_back(conversion.second[i] / conversion.first[i]);
    const double strayRatio = median(strayRatios);
    std::printf("conversion alone: %.1f ms; with a stray \"<\" early: %.1f ms\n", median(conversion.first) * 1e3,
                median(conversion.second) * 1e3);
    std::printf("ratio stray \"<\" / well-formed: %.2fx (median of per-round ratios; goal <= 2x) %s\n", strayRatio,
                strayRatio <= 2.0 ? "ok" : "OVER GOAL");
    const double stepwise = medianSeconds(3, [&] {
        if (!fq::documentXmlToTextStepwise(stray)) std::abort();
    });
    std::printf("the same all stepwise, for reference: %.1f ms\n", stepwise * 1e3);

    // The strings are built here, outside the timed calls. They are 18 to 20 MB long (5 bytes x
    // 4M, 2 x 10M, 9 x 2M), so their times can be compared with one another.
    struct {
        const char* name;
        std::string xml;
    } hostile[] = {
        {"\"<\" x 20M", std::string(20u << 20, '<')},
        {"\"<w:br\" x 4M then \">\"", [] {
             std::string s;
             for (int i = 0; i < (4 << 20); ++i) s += "<w:br";
             // The one ">" is the last byte. A converter that searched for it afresh from each of
             // the 4M openers would cross up to 20 MB every time.
             return s + ">";
         }()},
        {"\"<a\" x 10M then \">\"", [] {
             std::string s;
             for (int i = 0; i < (10 << 20); ++i) s += "<a";
             return s + ">";
         }()},
        {"\"<a<b>\" x 4M", [] {
             std::string s;
             for (int i = 0; i < (4 << 20); ++i) s += "<a<b>";
             return s;
         }()},
        {"\"x<y</w:t>\" x 2M", [] {
             std::string s;
             for (int i = 0; i < (2 << 20); ++i) s += "x<y</w:t>";
             return s;
         }()},
    };
    for (const auto& h : hostile) {
        std::string outcome;
        const double t = seconds([&] {
            auto r = fq::documentXmlToText(h.xml);
            // An error is an accepted outcome for these inputs, so it is printed rather than
            // aborting. What matters here is how long the answer takes.
            outcome = r ? "text" : "error: " + r.error();
        });
        std::printf("hostile %-26s %8.1f ms (%s)\n", h.name, t * 1e3, outcome.c_str());
    }
    return 0;
}

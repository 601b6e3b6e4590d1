// Parsing document bytes in the confined helper folioquill-parse against
// parsing in this process (the reference): a stage-sized copy of a 12 MP
// JPEG, and the details and Word text of every file in a test-data folder
// (each answer is also checked to be the same both ways). Medians of
// alternating rounds; the helpers' unique memory (USS) at the end.
//   bench_parse_worker [testdata folder, default /work/shared/testdata] [helper]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "convert/document_reader.hpp"

using namespace fq;

namespace {

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        if (e.is_regular_file()) out.push_back(e.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Private pages of the process: its share no other process holds.
long ussKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    long kb = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Private_", 0) == 0) kb += std::stol(line.substr(line.find(':') + 1));
    }
    return kb;
}

void report(const char* what, const bench::Rounds& r) {
    const double w = bench::median(r.first) * 1000, p = bench::median(r.second) * 1000;
    std::printf("%-34s helper %9.3f ms   in process %9.3f ms   ratio %.2fx\n", what, w, p, w / p);
}

// A photograph-like 4000 x 3000 picture (noise compresses as badly as a photo).
std::string makeLargeJpeg(const std::string& folder) {
    const std::string path = folder + "/12mp.jpg";
    GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 4000, 3000);
    guchar* px = gdk_pixbuf_get_pixels(p);
    const int stride = gdk_pixbuf_get_rowstride(p);
    uint32_t seed = 12345;
    for (int y = 0; y < 3000; ++y) {
        for (int x = 0; x < 4000 * 3; ++x) {
            seed = seed * 1664525u + 1013904223u;
            px[y * stride + x] = static_cast<guchar>((x / 3 + y) / 28 + (seed >> 28));
        }
    }
    gdk_pixbuf_save(p, path.c_str(), "jpeg", nullptr, "quality", "90", nullptr);
    g_object_unref(p);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string data = argc > 1 ? argv[1] : "/work/shared/testdata";
    const DocumentReader helper(argc > 2 ? argv[2] : FQ_PARSE_WORKER);
    const DocumentReader here = DocumentReader::inProcess();
    bench::ScratchDir scratch("parse");
    const std::string jpeg = makeLargeJpeg(scratch.path());
    std::printf("12 MP JPEG: %.1f MB\n", std::filesystem::file_size(jpeg) / 1e6);
    (void)helper.pictureCopy(jpeg, 1600, 1000);  // a warm helper, as in use
    report("picture copy of a 12 MP JPEG", bench::alternate(
                                               15, [&] { (void)helper.pictureCopy(jpeg, 1600, 1000); },
                                               [&] { (void)here.pictureCopy(jpeg, 1600, 1000); }));

    const auto pictures = filesIn(data + "/exif");
    const auto words = filesIn(data + "/docx");
    int differ = 0;
    for (const auto& f : pictures) {
        const auto a = helper.details(f), b = here.details(f);
        bool same = a.exif.size() == b.exif.size() && a.gps == b.gps;
        for (size_t i = 0; same && i < a.exif.size(); ++i) same = a.exif[i].k == b.exif[i].k && a.exif[i].v == b.exif[i].v;
        if (!same) std::printf("details differ: %s\n", f.c_str()), ++differ;
    }
    for (const auto& f : words) {
        const auto a = helper.wordText(f), b = here.wordText(f);
        if (bool(a) != bool(b) || (a ? *a != *b : a.error() != b.error())) std::printf("text differs: %s\n", f.c_str()), ++differ;
    }
    std::printf("%zu pictures, %zu Word documents, %d answers differ\n", pictures.size(), words.size(), differ);
    report("details of every picture", bench::alternate(
                                           5, [&] { for (const auto& f : pictures) (void)helper.details(f); },
                                           [&] { for (const auto& f : pictures) (void)here.details(f); }));
    report("text of every Word document", bench::alternate(
                                              5, [&] { for (const auto& f : words) (void)helper.wordText(f); },
                                              [&] { for (const auto& f : words) (void)here.wordText(f); }));
    for (pid_t pid : helper.idleHelpers()) std::printf("helper %d: USS %ld KB\n", pid, ussKb(pid));
    return differ == 0 ? 0 : 1;
}

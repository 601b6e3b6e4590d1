// downloadRelease of a 50 MB archive from a loopback server (stream to
// ".part" while hashing, compare, rename) against `curl -s -o` of the same
// address followed by `sha256sum` of the file, in the same run.
// Goal: at most 1.2x.
#include <cstdio>
#include <filesystem>

#include "bench_support.hpp"
#include "support/loopback_http.hpp"
#include "update/download.hpp"
#include "update/sha256.hpp"

using namespace fq::bench;

int main() {
    ScratchDir scratch("update");
    if (scratch.path().empty()) return std::fprintf(stderr, "cannot make a scratch folder\n"), 1;
    std::string body(50u * 1000 * 1000, '\0');
    uint64_t x = 88172645463325252ull;
    for (auto& c : body) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x);
    }
    fq::Sha256 hash;
    hash.update(body);
    const std::string digest = hash.hex();
    fq::testing::LoopbackHttp server([&body](const std::string&) {
        fq::testing::LoopbackHttp::Response r;
        r.body = body;
        return r;
    });
    fq::Release release;
    release.version = "9.9.9";
    release.url = server.url("/Folioquill-9.9.9.tar.gz");
    release.sha256 = digest;
    const std::string updates = scratch.path() + "/updates";
    const std::string target = updates + "/" + fq::archiveName(release.version);
    const std::string refFile = scratch.path() + "/ref.tar.gz";

    const auto ours = [&] {
        std::filesystem::remove(target);
        auto r = fq::downloadRelease(release, updates, "Folioquill/bench (Linux)", {});
        if (!r) std::fprintf(stderr, "downloadRelease failed: %s\n", r.error().c_str()), std::exit(1);
    };
    const auto reference = [&] {
        std::filesystem::remove(refFile);
        if (!runQuiet({"curl", "-s", "-o", refFile, release.url}) || !runQuiet({"sha256sum", refFile})) {
            std::fprintf(stderr, "curl or sha256sum failed\n"), std::exit(1);
        }
    };
    ours();  // warm the page cache and the server's first answer
    reference();
    const Rounds r = alternate(7, ours, reference);
    const double a = median(r.first);
    const double b = median(r.second);
    std::printf("archive: 50,000,000 bytes over loopback HTTP\n");
    std::printf("downloadRelease (stream, hash, verify, rename): %.1f ms (median of 7)\n", a * 1e3);
    std::printf("curl -s -o + sha256sum:                         %.1f ms (median of 7)\n", b * 1e3);
    std::printf("ratio downloadRelease / (curl + sha256sum): %.2f (goal: at most 1.2)\n", a / b);
    return 0;
}

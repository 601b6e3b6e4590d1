// The File types panel's two host calls against the key store's own I/O, in
// the same run: lkTypes for the 93 rows against reading and parsing
// registry.json, and Apply of all 93 (rules, desktop entry, MIME package,
// store) against reading registry.json and writing it back through
// atomicWrite. Goal for both: at most 2x. The desktop's cache tools
// (update-desktop-database, update-mime-database) run outside both and are
// timed on their own.
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "shell/registration_functions.hpp"
#include "bench_support.hpp"
#include "common/json_text.hpp"
#include "core/kinds.hpp"
#include "documents/save.hpp"
#include "registration/key_store.hpp"
#include "registration/open_with.hpp"
#include "registration/registration.hpp"
#include "registration/run_tool.hpp"

using namespace fq::bench;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

void check(const fq::Status& st, const char* what) {
    if (!st) std::fprintf(stderr, "%s failed: %s\n", what, st.error().c_str()), std::exit(1);
}

}  // namespace

int main() {
    ScratchDir scratch("registration");
    if (scratch.path().empty()) return std::fprintf(stderr, "cannot make a scratch folder\n"), 1;
    // Found before PATH is emptied, so that Apply is timed without them.
    const std::string desktopDb = fq::findProgram("update-desktop-database");
    const std::string mimeDb = fq::findProgram("update-mime-database");
    std::filesystem::create_directories(scratch.path() + "/bin");
    ::setenv("PATH", (scratch.path() + "/bin").c_str(), 1);

    const fq::RegistrationPlaces places{scratch.path() + "/config", scratch.path() + "/data", "/usr/bin/folioquill"};
    std::vector<std::string> all;
    for (const auto& row : fq::fileTypes()) all.emplace_back(row.ext);
    // Leaving out .pdf changes the desktop entry's MimeType= too.
    std::vector<std::string> allButOne;
    for (const auto& ext : all) {
        if (ext != ".pdf") allButOne.push_back(ext);
    }
    check(fq::applyRegistration(places, all), "apply");
    const std::string store = places.cfgDir + "/registry.json";
    const size_t storeBytes = readAll(store).size();

    size_t sink = 0;
    auto types = [&] { sink += fq::jsonText(fq::typesResult(places.cfgDir)).size(); };
    auto readStore = [&] {
        const auto doc = nlohmann::ordered_json::parse(readAll(store), nullptr, false);
        sink += doc.size();
    };
    int turn = 0;
    // Every round changes the registration, as a real Apply does.
    auto apply = [&] { check(fq::applyRegistration(places, (++turn % 2) ? allButOne : all), "apply"); };
    auto storeOnly = [&] {
        fq::KeyStore s = fq::KeyStore::open(places.cfgDir);
        check(fq::applyAssociations(s, (++turn % 2) ? allButOne : all, places.exe), "rules");
        check(s.save(), "save");
    };
    auto rewriteStore = [&] { check(fq::atomicWrite(store, readAll(store)), "atomicWrite"); };

    types();
    readStore();
    const Rounds t = alternate(31, types, readStore);
    const Rounds a = alternate(15, apply, rewriteStore);
    const double tl = median(t.first), tr = median(t.second);
    const double al = median(a.first), ar = median(a.second);
    const Rounds k = alternate(15, storeOnly, rewriteStore);
    const double kl = median(k.first), kr = median(k.second);

    double tools = 0;
    if (!desktopDb.empty() && !mimeDb.empty()) {
        std::vector<double> runs;
        for (int i = 0; i < 9; ++i) {
            runs.push_back(seconds([&] {
                check(fq::runAndWait({desktopDb, "-q", places.dataHome + "/applications"}, 30000), "update-desktop-database");
            }));
        }
        tools = median(runs);
        runs.clear();
        for (int i = 0; i < 9; ++i) {
            runs.push_back(seconds([&] { check(fq::runAndWait({mimeDb, places.dataHome + "/mime"}, 30000), "update-mime-database"); }));
        }
        std::printf("update-desktop-database:              %.2f ms (median of 9, not in the times above)\n", tools * 1e3);
        std::printf("update-mime-database:                 %.2f ms (median of 9, not in the times above)\n", median(runs) * 1e3);
    } else {
        std::printf("update-desktop-database or update-mime-database is not installed\n");
    }
    std::printf("registry.json: %zu bytes, all 93 types registered\n", storeBytes);
    std::printf("lkTypes, 93 rows (with JSON text):    %.3f ms (median of 31)\n", tl * 1e3);
    std::printf("read + parse registry.json:           %.3f ms (median of 31)\n", tr * 1e3);
    std::printf("ratio lkTypes / read:                 %.2f (goal: at most 2)\n", tl / tr);
    std::printf("Apply of 93 (store + desktop files):  %.3f ms (median of 15)\n", al * 1e3);
    std::printf("read + atomicWrite of registry.json:  %.3f ms (median of 15)\n", ar * 1e3);
    std::printf("ratio Apply / read and write:         %.2f (goal: at most 2)\n", al / ar);
    std::printf("of Apply, the key store alone:        %.3f ms against %.3f ms, ratio %.2f\n", kl * 1e3, kr * 1e3, kl / kr);
    return sink == 0;
}

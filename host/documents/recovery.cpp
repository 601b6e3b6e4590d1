/*
 * Stores unsaved text as one JSON record per document, in a file named by a hash of the document's
 * path. Keeping, reading and dropping each derive that name afresh, so they need the same spelling
 * of the path. The record repeats the path, which lets a read reject a record left by another
 * document with the same hash.
 */
#include "documents/recovery.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <nlohmann/json.hpp>

#include "common/file_io.hpp"
#include "common/sys.hpp"
#include "common/utf8.hpp"
#include "documents/save.hpp"

namespace fq {

std::string recoveryName(std::string_view path) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    // Unsigned, because a signed byte above 0x7F would sign-extend and flip the upper bits of the
    // hash.
    for (unsigned char c : path) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016llx.json", static_cast<unsigned long long>(h));
    return buf;
}

Status keepUnsaved(const std::string& folder, const std::string& path, std::string_view text,
                   std::string_view mod) {
    TRY(makeDirs(folder));
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["path"] = path;
    j["text"] = std::string(text);
    // a save of the recovered text must still see a change made since
    if (!mod.empty()) j["mod"] = std::string(mod);
    // The replace handler turns invalid UTF-8 into U+FFFD; the default one would throw and nothing
    // would be kept.
    return atomicWrite(folder + "/" + recoveryName(path), j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

Status dropUnsaved(const std::string& folder, const std::string& path) {
    auto st = sys::unlink(folder + "/" + recoveryName(path));
    if (!st && st.cause().code() != ENOENT) return st;
    return {};
}

std::optional<KeptText> keptUnsaved(const std::string& folder, const std::string& path) {
    const std::string file = folder + "/" + recoveryName(path);
    auto fd = sys::open(file, O_RDONLY | O_CLOEXEC);
    if (!fd) return std::nullopt;
    std::string data;
    char buffer[65536];
    for (;;) {
        auto n = sys::read(fd->get(), buffer, sizeof buffer, file);
        if (!n) return std::nullopt;
        if (*n == 0) break;
        data.append(buffer, *n);
    }
    // With exceptions off, a damaged record parses to a discarded value, which is not an object
    // and so counts as no kept text.
    const auto j = nlohmann::json::parse(data, nullptr, false);
    if (!j.is_object() || !j.contains("path") || !j["path"].is_string() || j["path"] != path || !j.contains("text") ||
        !j["text"].is_string()) {
        return std::nullopt;
    }
    KeptText kept{j["text"].get<std::string>(), {}};
    if (const auto mod = j.find("mod"); mod != j.end() && mod->is_string()) kept.mod = mod->get<std::string>();
    return kept;
}

void dropAllUnsaved(const std::string& folder) {
    auto dir = sys::openDir(folder);
    if (!dir) return;
    for (;;) {
        auto entry = sys::readDir(*dir, folder);
        if (!entry || !*entry) break;
        const std::string name = (*entry)->d_name;
        // 16 hex digits plus ".json" make 21 characters; files with other names stay.
        if (name.size() == 21 && name.ends_with(".json")) (void)sys::unlink(folder + "/" + name);
    }
}

}  // namespace fq

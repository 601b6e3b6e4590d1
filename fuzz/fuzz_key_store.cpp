// registry.json on arbitrary bytes: read or counted as damaged, never a
// crash; a store that reads writes back text that reads the same, and the
// registration rules run on whatever was read.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "registration/key_store.hpp"
#include "registration/open_with.hpp"

namespace {

const std::string& folder() {
    static const std::string dir = [] {
        std::string pattern = "/tmp/fq-fuzz-keys-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return dir;
}

void put(const std::string& bytes) {
    std::ofstream(folder() + "/" + fq::kKeyStoreFile, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    put(std::string(reinterpret_cast<const char*>(data), size));
    fq::KeyStore store = fq::KeyStore::open(folder());
    if (store.damaged()) {
        if (!store.keys().empty()) std::abort();
        return 0;
    }
    const std::string text = store.text();
    put(text);
    const fq::KeyStore again = fq::KeyStore::open(folder());
    if (again.damaged() || again.text() != text) std::abort();
    (void)fq::associatedExts(store);
    (void)fq::applyAssociations(store, {".md", ".txt"}, "/usr/bin/folioquill");
    (void)fq::removeAssociations(store);
    return 0;
}

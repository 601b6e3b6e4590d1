/*
 * Keeps a tree of keys and string values in one sorted map, where a key's place in the tree is
 * just its full path. Opening parses the file straight into that map and also keeps the raw bytes,
 * which serve both the copy of a damaged file and restore(). Changes touch the map alone until
 * save() turns all of it into text and replaces the file. The ordering that ignores ASCII case
 * underlies lookup, subtree deletion and the order of the written file.
 */
#include "registration/key_store.hpp"

#include "common/ascii.hpp"

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_io.hpp"
#include "common/sys.hpp"
#include "common/utf8.hpp"
#include "documents/save.hpp"

namespace fq {
namespace {

using Json = nlohmann::ordered_json;

// Checked for keys read from the file as well as for keys being set, so a stored path has no empty
// part.
bool validKeyPath(std::string_view key) {
    if (key.empty() || key.front() == '\\' || key.back() == '\\') return false;
    return key.find("\\\\") == std::string_view::npos;
}

// Whether key lies at or below root.
bool within(std::string_view key, std::string_view root) {
    // Neither start sorting before the other means they are equal but for case. The character
    // after it must then be a separator: Software\Apple starts with Software\App but does not lie
    // below it.
    if (key.size() < root.size()) return false;
    if (NoCase{}(key.substr(0, root.size()), root) || NoCase{}(root, key.substr(0, root.size()))) return false;
    return key.size() == root.size() || key[root.size()] == '\\';
}

// Reads the file's form straight into the store: {"key": {"name": "data"}}.
// Anything else stops the parse, and the file counts as damaged.
class StoreReader : public nlohmann::json_sax<Json> {
public:
    using Keys = std::map<std::string, KeyValues, NoCase>;
    explicit StoreReader(Keys& keys) : keys_(keys) {}

    // True once the outer object was opened and every object closed again.
    bool complete() const { return depth_ == 0 && seenTop_; }

    bool null() override { return false; }
    bool boolean(bool) override { return false; }
    bool number_integer(number_integer_t) override { return false; }
    bool number_unsigned(number_unsigned_t) override { return false; }
    bool number_float(number_float_t, const string_t&) override { return false; }
    bool binary(binary_t&) override { return false; }
    bool start_array(std::size_t) override { return false; }
    bool end_array() override { return false; }
    // Strings are accepted only at depth 2, inside a key's object. A name that comes twice, even
    // in another case, keeps its first spelling and takes the later data.
    bool string(string_t& val) override {
        if (depth_ != 2) return false;
        (*current_)[std::move(name_)] = std::move(val);
        return true;
    }
    // Depth 0 opens the store and depth 1 opens a key, whose path key() has just left in name_;
    // anything deeper is refused. A repeated key path continues the existing key, so its values
    // are merged.
    bool start_object(std::size_t) override {
        if (depth_ == 0) {
            if (seenTop_) return false;
            seenTop_ = true;
        } else if (depth_ == 1) {
            if (!validKeyPath(name_)) return false;
            // The pointer stays good while more keys are added, because a std::map does not move
            // its elements.
            current_ = &keys_[std::move(name_)];
        } else {
            return false;
        }
        ++depth_;
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool key(string_t& val) override {
        name_ = std::move(val);
        return true;
    }
    // Answering false makes the parse report failure by its result instead of an exception.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    Keys& keys_;
    KeyValues* current_ = nullptr;
    std::string name_;
    int depth_ = 0;
    bool seenTop_ = false;
};

// s as a JSON string, each invalid UTF-8 byte as U+FFFD.
void appendJsonString(std::string& out, std::string_view s) {
    // Stays empty for valid text, which is then read from s directly without a copy.
    const std::string valid = isValidUtf8(s) ? std::string() : toValidUtf8(s);
    const std::string_view text = valid.empty() ? s : std::string_view(valid);
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

// The first differing character decides, compared as unsigned so that bytes above 0x7f sort after
// ASCII. If there is none, the shorter string goes first: App and app are the same key, and both
// come before Apple.
bool NoCase::operator()(std::string_view a, std::string_view b) const {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char x = asciiLower(a[i]), y = asciiLower(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

KeyStore KeyStore::open(const std::string& folder) {
    KeyStore store;
    store.folder_ = folder;
    std::ifstream in(folder + "/" + kKeyStoreFile, std::ios::binary);
    if (!in) return store;
    std::stringstream buf;
    buf << in.rdbuf();
    store.found_ = buf.str();
    StoreReader reader(store.keys_);
    const bool ok = Json::sax_parse(*store.found_, &reader, Json::input_format_t::json, false) && reader.complete();
    if (!ok) {
        // The reader fills the store as it goes, so a parse that stops halfway leaves keys behind
        // that must be dropped.
        store.keys_.clear();
        store.damaged_ = true;
    }
    return store;
}

bool KeyStore::exists(std::string_view key) const { return keys_.find(key) != keys_.end(); }

bool KeyStore::hasValue(std::string_view key, std::string_view name) const {
    const auto* v = values(key);
    return v && v->find(name) != v->end();
}

const KeyValues* KeyStore::values(std::string_view key) const {
    const auto it = keys_.find(key);
    return it == keys_.end() ? nullptr : &it->second;
}

std::vector<std::string> KeyStore::keys() const {
    std::vector<std::string> out;
    out.reserve(keys_.size());
    for (const auto& [k, _] : keys_) out.push_back(k);
    return out;
}

Status KeyStore::setValues(std::string_view key, const KeyValues& values) {
    if (!validKeyPath(key)) return fail("invalid key path: " + std::string(key));
    // Parents first, as the registry creates them.
    for (size_t sep = key.find('\\'); sep != std::string_view::npos; sep = key.find('\\', sep + 1)) {
        keys_.try_emplace(std::string(key.substr(0, sep)));
    }
    auto& target = keys_[std::string(key)];
    // Values are merged in: those of the key that are not named here stay. An empty set of values
    // still creates the key.
    for (const auto& [name, data] : values) target[name] = data;
    return {};
}

Status KeyStore::deleteTree(std::string_view key) {
    auto it = keys_.find(key);
    if (it == keys_.end()) return fail("key not found: " + std::string(key));
    keys_.erase(it);
    // The keys below share the prefix "key\", so they lie together in store order.
    const std::string below = std::string(key) + "\\";
    // Searching for the prefix with its separator skips siblings that sort in between: App-x comes
    // after App but before App\Open, as "-" is less than "\".
    auto first = keys_.lower_bound(below);
    auto last = first;
    while (last != keys_.end() && within(last->first, key)) ++last;
    keys_.erase(first, last);
    return {};
}

Status KeyStore::deleteValue(std::string_view key, std::string_view name) {
    auto it = keys_.find(key);
    // The key itself stays, even when its last value goes.
    if (it == keys_.end() || it->second.erase(std::string(name)) == 0) {
        return fail("value not found: " + std::string(key) + "\\" + std::string(name));
    }
    return {};
}

Status KeyStore::restore() const {
    if (folder_.empty()) return fail("the key store has no folder");
    const std::string file = folder_ + "/" + kKeyStoreFile;
    // An empty file still counts as found and is written back empty; only an absent one leads to
    // the removal below. The keys in memory are not changed.
    if (found_) return atomicWrite(file, *found_);
    if (Status removed = sys::unlink(file); !removed && removed.cause().code() != ENOENT) return removed;
    return {};
}

std::string KeyStore::text() const {
    // Written by hand: the store is rewritten on every change, and building a
    // JSON document first costs as much as the rest of the rules.
    std::string out = "{";
    bool firstKey = true;
    for (const auto& [key, vals] : keys_) {
        out += firstKey ? "\n\t" : ",\n\t";
        firstKey = false;
        appendJsonString(out, key);
        if (vals.empty()) {
            out += ": {}";
            continue;
        }
        out += ": {";
        bool firstValue = true;
        for (const auto& [name, data] : vals) {
            out += firstValue ? "\n\t\t" : ",\n\t\t";
            firstValue = false;
            appendJsonString(out, name);
            out += ": ";
            appendJsonString(out, data);
        }
        out += "\n\t}";
    }
    // An empty store comes out as "{}" on one line, which open() reads back as an empty store and
    // not as damaged.
    out += keys_.empty() ? "}\n" : "\n}\n";
    return out;
}

Status KeyStore::save() {
    if (folder_.empty()) return fail("the key store has no folder");
    if (auto st = makeDirs(folder_); !st) return st;
    const std::string file = folder_ + "/" + kKeyStoreFile;
    // The copy comes before the new file, so if it fails the damaged original is still in place.
    if (damaged_) {
        // What another program kept there is not ours to lose.
        if (auto st = atomicWrite(file + ".damaged", found_.value_or("")); !st) return st;
    }
    if (auto st = atomicWrite(file, text()); !st) return st;
    // Cleared only after the new file is written, so a failed save makes the copy again next time.
    // found_ is kept, and restore() can still bring back the original bytes after a save.
    damaged_ = false;
    return {};
}

}  // namespace fq

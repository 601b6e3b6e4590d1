/*
 * Turns a JSON value into compact text by walking it recursively and appending to a single output
 * string. Strings and object keys share one escaper, which copies unescaped stretches in blocks,
 * and other scalars go through the library's own dump. No byte is checked for valid UTF-8 on the
 * way, so the caller has to guarantee it.
 */
#include "common/json_text.hpp"

namespace fq {
namespace {

// Takes an unsigned char so that UTF-8 bytes from 0x80 up do not compare as negative; they pass
// through unescaped.
bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

void appendString(std::string& out, const std::string& s) {
    // Two quotes plus a sixteenth for escapes: 160 bytes reserve 172. More escapes than that just
    // make the string grow.
    out.reserve(out.size() + s.size() + s.size() / 16 + 2);
    out.push_back('"');
    const char* data = s.data();
    const size_t n = s.size();
    size_t run = 0;  // start of the bytes not yet copied
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (!needsEscape(c)) [[likely]] continue;
        // For a"b the quote at i = 1 flushes a, sets run to 2 and adds the escape; the append
        // after the loop brings the b.
        out.append(data + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            case '\t': out.append("\\t"); break;
            case '\b': out.append("\\b"); break;
            case '\f': out.append("\\f"); break;
            default: {
                static const char hex[] = "0123456789abcdef";
                const char esc[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                out.append(esc, sizeof esc);
            }
        }
    }
    out.append(data + run, n - run);
    out.push_back('"');
}

void append(std::string& out, const nlohmann::ordered_json& v) {
    switch (v.type()) {
        case nlohmann::ordered_json::value_t::string:
            appendString(out, v.get_ref<const std::string&>());
            break;
        case nlohmann::ordered_json::value_t::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& e : v) {
                if (!first) out.push_back(',');
                first = false;
                append(out, e);
            }
            out.push_back(']');
            break;
        }
        case nlohmann::ordered_json::value_t::object: {
            out.push_back('{');
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out.push_back(',');
                first = false;
                // Keys need the same escaping as values.
                appendString(out, it.key());
                out.push_back(':');
                append(out, it.value());
            }
            out.push_back('}');
            break;
        }
        default:
            out.append(v.dump());  // null, booleans and numbers as the library writes them
    }
}

}  // namespace

std::string jsonText(const nlohmann::ordered_json& v) {
    std::string out;
    append(out, v);
    return out;
}

}  // namespace fq

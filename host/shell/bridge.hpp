// The host functions the page calls by name: argument checking, typed
// decoding and encoding of answers. Free of any browser code so it is tested
// directly; the platform layer carries the messages.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/expected.hpp"

namespace fq {

using Json = nlohmann::ordered_json;

namespace bridge_detail {

// Decoders: a JSON null gives the type's empty value; a wrong type fails.
Expected<std::string> decode(const Json& v, std::string*, size_t index);
Expected<int64_t> decode(const Json& v, int64_t*, size_t index);
Expected<bool> decode(const Json& v, bool*, size_t index);
Expected<std::vector<std::string>> decode(const Json& v, std::vector<std::string>*, size_t index);
Expected<Json> decode(const Json& v, Json*, size_t index);

template <class T>
using Plain = std::remove_cvref_t<T>;

}  // namespace bridge_detail

class HostFunctions {
public:
    using Invoker = std::function<Expected<Json>(const Json& args)>;

    // Binds fn under name; its parameter types (std::string, int64_t, bool,
    // std::vector<std::string>, Json) decide how the arguments are decoded.
    template <class... A>
    void add(std::string name, std::type_identity_t<std::function<Expected<Json>(A...)>> fn) {
        constexpr size_t arity = sizeof...(A);
        entries_.push_back({std::move(name), [fn = std::move(fn)](const Json& args) -> Expected<Json> {
                                if (args.size() != arity) return fail("function arguments mismatch");
                                return invoke<A...>(fn, args, std::index_sequence_for<A...>{});
                            }});
    }

    // The names in binding order.
    std::vector<std::string> names() const;

    // Runs one call given as the page's JSON text {"name": ..., "args": [...]}.
    // nullopt: the message is malformed and is dropped. Otherwise the JSON text
    // of the answer, or the error text that rejects the page's promise.
    std::optional<Expected<std::string>> call(std::string_view message) const;

private:
    template <class... A, size_t... I>
    static Expected<Json> invoke(const std::function<Expected<Json>(A...)>& fn, const Json& args,
                                 std::index_sequence<I...>) {
        std::tuple<Expected<bridge_detail::Plain<A>>...> decoded{
            bridge_detail::decode(args[I], static_cast<bridge_detail::Plain<A>*>(nullptr), I)...};
        std::string err;
        ((err.empty() && !std::get<I>(decoded) ? (void)(err = std::get<I>(decoded).error()) : (void)0), ...);
        if (!err.empty()) return fail(err);
        return fn(std::move(*std::get<I>(decoded))...);
    }

    struct Entry {
        std::string name;
        Invoker invoke;
    };
    std::vector<Entry> entries_;
};

// The JSON text of an answer, with every string made valid UTF-8.
Expected<std::string> encodeAnswer(Json value);

}  // namespace fq

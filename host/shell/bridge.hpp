// The host functions the page calls by name: argument checking, typed
// decoding, where each function runs, and encoding of answers. Free of any
// browser code so it is tested directly; the platform layer carries the
// messages.
//
// Where functions run (see makeHostFunctions for the table):
// - add():      at once, on the window's thread, while the call's event is handled;
// - addLong():  arguments decoded on the window's thread, the work and the
//               encoding of its answer on a background thread;
// - addLater(): the function gets the Reply and answers on an event of its own.
// Whatever ran where, answers reach the page in the order of the calls (Bridge).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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

// The JSON text of an answer, or the error text that rejects the page's promise.
using Answer = Expected<std::string>;

// The answer of a reply that was dropped without being called.
inline constexpr const char* kNoAnswer = "the host gave no answer";

// The one way back to the page for one call: call it exactly once, from any
// thread. A reply dropped uncalled answers kNoAnswer and reports the bug
// through the uncalled handler (debug builds abort by default).
class Reply {
public:
    using Sink = std::function<void(Answer)>;
    using UncalledHandler = void (*)(const std::string& function);

    Reply(std::string function, Sink sink);
    Reply(Reply&& other) noexcept;
    Reply& operator=(Reply&&) = delete;
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply();

    // Encodes value (every string made valid UTF-8) and sends it.
    void operator()(Expected<Json> value);
    // Sends an answer already encoded.
    void send(Answer answer);

    const std::string& function() const { return function_; }

    // Replaces the handler; answers the previous one.
    static UncalledHandler setUncalledHandler(UncalledHandler handler);

private:
    std::string function_;
    Sink sink_;
};

// Runs long host functions away from the window's thread. A task is called
// with true to run, or with false when it is dropped unrun at shutdown (it
// must still answer).
class Background {
public:
    using Task = std::function<void(bool run)>;
    virtual ~Background() = default;
    virtual void post(Task task) = 0;
};

namespace bridge_detail {

// Decoders: a JSON null gives the type's empty value; a wrong type fails.
Expected<std::string> decode(const Json& v, std::string*, size_t index);
Expected<int64_t> decode(const Json& v, int64_t*, size_t index);
Expected<bool> decode(const Json& v, bool*, size_t index);
Expected<std::vector<std::string>> decode(const Json& v, std::vector<std::string>*, size_t index);
Expected<Json> decode(const Json& v, Json*, size_t index);

template <class T>
using Plain = std::remove_cvref_t<T>;

// Decodes every argument; the first failure's text, or the values.
template <class... A, size_t... I>
Expected<std::tuple<Plain<A>...>> decodeAll(const Json& args, std::index_sequence<I...>) {
    std::tuple<Expected<Plain<A>>...> decoded{decode(args[I], static_cast<Plain<A>*>(nullptr), I)...};
    std::string err;
    ((err.empty() && !std::get<I>(decoded) ? (void)(err = std::get<I>(decoded).error()) : (void)0), ...);
    if (!err.empty()) return fail(err);
    return std::tuple<Plain<A>...>{std::move(*std::get<I>(decoded))...};
}

}  // namespace bridge_detail

// One call as the page sent it: {"name": ..., "args": [...]}.
struct Request {
    std::string name;
    Json args;
};

class HostFunctions {
public:
    using Invoker = std::function<void(Json args, Reply reply, Background* background)>;

    // Binds fn under name, run at once on the window's thread. Its parameter
    // types (std::string, int64_t, bool, std::vector<std::string>, Json)
    // decide how the arguments are decoded.
    template <class... A>
    void add(std::string name, std::type_identity_t<std::function<Expected<Json>(A...)>> fn) {
        bind<A...>(std::move(name), [fn = std::move(fn)](auto args, Reply reply, Background*) {
            reply(std::apply(fn, std::move(args)));
        });
    }

    // Like add(), but fn runs on the background (inline when there is none).
    // fn must be safe to run on any thread, several at once.
    template <class... A>
    void addLong(std::string name, std::type_identity_t<std::function<Expected<Json>(A...)>> fn) {
        bind<A...>(std::move(name), [fn = std::move(fn)](auto args, Reply reply, Background* background) {
            if (!background) {
                reply(std::apply(fn, std::move(args)));
                return;
            }
            // Tasks are copyable functions; the reply itself is not.
            auto shared = std::make_shared<Reply>(std::move(reply));
            background->post([fn, args = std::move(args), shared](bool run) mutable {
                if (!run) return (*shared)(fail("the program is closing"));
                (*shared)(std::apply(fn, std::move(args)));
            });
        });
    }

    // Binds fn, which answers through the Reply whenever it is done.
    template <class... A>
    void addLater(std::string name, std::type_identity_t<std::function<void(Reply, A...)>> fn) {
        bind<A...>(std::move(name), [fn = std::move(fn)](auto args, Reply reply, Background*) {
            std::apply([&](auto&&... a) { fn(std::move(reply), std::move(a)...); }, std::move(args));
        });
    }

    // The names in binding order.
    std::vector<std::string> names() const;

    // Reads a message; nullopt when it is malformed (it is then dropped and
    // the page's promise never settles).
    static std::optional<Request> parse(std::string_view message);

    // Runs one call. A name that is not bound answers null.
    void run(Request request, Reply reply, Background* background) const;

private:
    template <class... A, class Body>
    void bind(std::string name, Body body) {
        constexpr size_t arity = sizeof...(A);
        entries_.push_back({std::move(name), [body = std::move(body)](Json args, Reply reply, Background* bg) {
                                if (args.size() != arity) return reply(fail("function arguments mismatch"));
                                auto decoded = bridge_detail::decodeAll<A...>(args, std::index_sequence_for<A...>{});
                                if (!decoded) return reply(fail(decoded.error()));
                                body(std::move(*decoded), std::move(reply), bg);
                            }});
    }

    struct Entry {
        std::string name;
        Invoker invoke;
    };
    std::vector<Entry> entries_;
};

// Hands answers on in the order their calls arrived, whatever order they
// are given in; safe from any thread.
class AnswerOrder {
public:
    // The sink for the next call: its answer waits for every earlier call's.
    Reply::Sink next(Reply::Sink deliver);

private:
    void give(uint64_t ticket, Answer answer);

    std::mutex mutex_;
    uint64_t issued_ = 0;
    uint64_t delivered_ = 0;
    std::map<uint64_t, std::pair<Reply::Sink, std::optional<Answer>>> waiting_;
};

// The page's calls: parsed, run where their function runs, answered in order.
class Bridge {
public:
    Bridge(const HostFunctions& functions, Background* background)
        : functions_(functions), background_(background) {}

    // false: the message is malformed and dropped. Otherwise deliver gets the
    // answer exactly once, possibly on another thread.
    bool receive(std::string_view message, Reply::Sink deliver);

private:
    const HostFunctions& functions_;
    Background* background_;
    AnswerOrder order_;
};

// The JSON text of an answer, with every string made valid UTF-8.
Answer encodeAnswer(Json value);

}  // namespace fq

/*
 * Turns a page message into one host function call and its result into one JSON answer. receive
 * parses the message, takes a place in the answer order and runs the function with a Reply; the
 * Reply encodes the result and hands it to a sink that holds it until earlier calls have answered.
 * A call that never answered would block every later one, which is why a dropped Reply still sends
 * an error. The sinks point into the Bridge's AnswerOrder, so the Bridge must outlive them.
 */
#include "shell/bridge.hpp"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "common/json_text.hpp"
#include "common/trace.hpp"
#include "common/utf8.hpp"

namespace fq {
namespace bridge_detail {
namespace {

// index counts from 0, the message from 1: a number at index 0 gives "argument 1: cannot decode
// number as text".
std::string mismatch(size_t index, const char* want, const Json& v) {
    return "argument " + std::to_string(index + 1) + ": cannot decode " + std::string(v.type_name()) + " as " +
           want;
}

}  // namespace

// The unnamed pointer is never read; its type only selects the overload, because C++ cannot
// overload on the return type.
Expected<std::string> decode(const Json& v, std::string*, size_t index) {
    if (v.is_null()) return std::string();
    if (!v.is_string()) return fail(mismatch(index, "text", v));
    return v.get<std::string>();
}

Expected<int64_t> decode(const Json& v, int64_t*, size_t index) {
    if (v.is_null()) return int64_t{0};
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // An int64_t ends just above 9.22e18, so this bound keeps the cast in range. 3.0 becomes
        // 3, while 3.5 and 1e19 are refused.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) return static_cast<int64_t>(d);
        return fail("argument " + std::to_string(index + 1) + ": cannot decode number " + v.dump() +
                    " as integer");
    }
    return fail(mismatch(index, "integer", v));
}

Expected<bool> decode(const Json& v, bool*, size_t index) {
    if (v.is_null()) return false;
    if (!v.is_boolean()) return fail(mismatch(index, "boolean", v));
    return v.get<bool>();
}

Expected<std::vector<std::string>> decode(const Json& v, std::vector<std::string>*, size_t index) {
    std::vector<std::string> out;
    if (v.is_null()) return out;
    if (!v.is_array()) return fail(mismatch(index, "list of text", v));
    for (const auto& e : v) {
        if (e.is_null()) {
            // A null element becomes an empty text instead of being skipped, so the later elements
            // keep their positions.
            out.emplace_back();
        } else if (e.is_string()) {
            out.push_back(e.get<std::string>());
        } else {
            return fail(mismatch(index, "list of text", v));
        }
    }
    return out;
}

Expected<Json> decode(const Json& v, Json*, size_t) { return v; }

}  // namespace bridge_detail

namespace {

void defaultUncalled(const std::string& function) {
#ifndef NDEBUG
    std::fprintf(stderr, "host function %s dropped its reply without answering\n", function.c_str());
    std::abort();
#else
    (void)function;
#endif
}

// Atomic because a Reply may be destroyed on any thread while the handler is being replaced.
std::atomic<Reply::UncalledHandler> uncalledHandler{&defaultUncalled};

}  // namespace

Reply::Reply(std::string function, Sink sink) : function_(std::move(function)), sink_(std::move(sink)) {}

// The exchange guarantees an empty sink in the moved-from Reply; a plain move would not, and its
// destructor could then report an unanswered call.
Reply::Reply(Reply&& other) noexcept : function_(std::move(other.function_)), sink_(std::exchange(other.sink_, {})) {}

Reply::~Reply() {
    if (!sink_) return;
    // If the handler returns, the page still gets kNoAnswer, so its call settles and later answers
    // are not held up.
    uncalledHandler.load()(function_);
    send(fail(kNoAnswer));
}

void Reply::operator()(Expected<Json> value) {
    if (!value) return send(fail(value.error()));
    send(encodeAnswer(std::move(*value)));
}

void Reply::send(Answer answer) {
    // Exactly once: a second answer has nowhere to go.
    Sink sink = std::exchange(sink_, {});
    if (sink) sink(std::move(answer));
}

Reply::UncalledHandler Reply::setUncalledHandler(UncalledHandler handler) {
    // A null handler restores the default, so the destructor can call the stored pointer without a
    // check.
    return uncalledHandler.exchange(handler ? handler : &defaultUncalled);
}

std::vector<std::string> HostFunctions::names() const {
    std::vector<std::string> out;
    for (const auto& e : entries_) out.push_back(e.name);
    return out;
}

std::optional<Request> HostFunctions::parse(std::string_view message) {
    // The false argument turns off exceptions: bad JSON comes back as a discarded value, tested
    // next.
    Json msg = Json::parse(message, nullptr, false);
    if (msg.is_discarded() || !msg.is_object()) return std::nullopt;
    const auto name = msg.find("name");
    const auto args = msg.find("args");
    if (name == msg.end() || !name->is_string() || args == msg.end() || !args->is_array()) return std::nullopt;
    return Request{name->get<std::string>(), std::move(*args)};
}

void HostFunctions::run(Request request, Reply reply, Background* background) const {
    for (const auto& e : entries_) {
        // The first entry with the name wins, so binding a name twice leaves the second one
        // unreachable.
        if (e.name == request.name) return e.invoke(std::move(request.args), std::move(reply), background);
    }
    reply.send(std::string("null"));
}

Reply::Sink AnswerOrder::next(Reply::Sink deliver) {
    std::lock_guard lock(mutex_);
    const uint64_t ticket = issued_++;
    // The entry is made without an answer, so that give can tell a call still running from one
    // ready to deliver.
    waiting_.emplace(ticket, std::make_pair(std::move(deliver), std::nullopt));
    return [this, ticket](Answer answer) { give(ticket, std::move(answer)); };
}

void AnswerOrder::give(uint64_t ticket, Answer answer) {
    std::lock_guard lock(mutex_);
    auto it = waiting_.find(ticket);
    // A ticket that was already delivered has left the map, so a repeated answer for it is
    // ignored.
    if (it == waiting_.end()) return;
    it->second.second = std::move(answer);
    // Delivering under the lock keeps the order across threads; a deliver
    // only queues the answer for the window's thread.
    while (!waiting_.empty() && waiting_.begin()->first == delivered_ && waiting_.begin()->second.second) {
        // Example: if ticket 1 answers before ticket 0, it stays in the map; when 0 answers, the
        // loop delivers 0, then 1, and stops at the first ticket still without an answer.
        auto node = waiting_.extract(waiting_.begin());
        ++delivered_;
        node.mapped().first(std::move(*node.mapped().second));
    }
}

bool Bridge::receive(std::string_view message, Reply::Sink deliver) {
    std::optional<Request> request = HostFunctions::parse(message);
    if (!request) return false;
    std::string name = request->name;
    traceMark("call " + name);
    // Wrapped inside the ordered sink, so the mark records when the answer is delivered, not when
    // the function finished.
    deliver = [name, deliver = std::move(deliver)](Answer a) {
        traceMark("answer " + name);
        deliver(std::move(a));
    };
    // The ticket is drawn while the arguments are evaluated, before the function starts, so order
    // follows arrival. Calls to receive must therefore come in page order.
    functions_.run(std::move(*request), Reply(std::move(name), order_.next(std::move(deliver))), background_);
    return true;
}

Answer encodeAnswer(Json value) {
    makeValidUtf8(value);
    try {
        // A failure to encode becomes the error answer, so no standard exception escapes into the
        // Reply.
        return jsonText(value);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

}  // namespace fq

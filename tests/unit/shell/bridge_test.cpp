#include "shell/bridge.hpp"

#include <gtest/gtest.h>

#include "shell/host_functions.hpp"

using fq::HostFunctions;
using fq::Json;

namespace {

// A table like the real one: one function per parameter type.
HostFunctions sample(std::vector<std::string>& seen) {
    HostFunctions f;
    f.add<std::string, int64_t, bool>("lkMixed", [&seen](std::string s, int64_t n, bool b) -> fq::Expected<Json> {
        seen.push_back(s + "|" + std::to_string(n) + "|" + (b ? "true" : "false"));
        return Json::object({{"z", s}, {"a", n}});
    });
    f.add<std::vector<std::string>>("lkList", [](std::vector<std::string> l) -> fq::Expected<Json> {
        Json out = Json::array();
        for (auto& s : l) out.push_back(s);
        return out;
    });
    f.add<Json>("lkAny", [](Json v) -> fq::Expected<Json> { return v; });
    f.add<>("lkFails", []() -> fq::Expected<Json> { return fq::fail("invalid state"); });
    f.add<std::string>("lkEcho", [](std::string s) -> fq::Expected<Json> { return Json(s); });
    return f;
}

std::string answerOf(const HostFunctions& f, const std::string& message) {
    auto r = f.call(message);
    if (!r) return "<dropped>";
    return *r ? **r : "ERR " + r->error();
}

}  // namespace

TEST(Bridge, CallsDecodeArgumentsAndEncodeAnswers) {
    std::vector<std::string> seen;
    const auto f = sample(seen);
    struct Case {
        std::string message, answer;
    };
    const std::vector<Case> cases = {
        {R"({"name":"lkMixed","args":["x",3,true]})", R"({"z":"x","a":3})"},
        // null gives the type's empty value
        {R"({"name":"lkMixed","args":[null,null,null]})", R"({"z":"","a":0})"},
        {R"({"name":"lkMixed","args":["x",2.0,false]})", R"({"z":"x","a":2})"},
        {R"({"name":"lkMixed","args":["x",1.5,false]})", "ERR argument 2: cannot decode number 1.5 as integer"},
        {R"({"name":"lkMixed","args":[1,1,false]})", "ERR argument 1: cannot decode number as text"},
        {R"({"name":"lkMixed","args":["x",1,"yes"]})", "ERR argument 3: cannot decode string as boolean"},
        {R"({"name":"lkMixed","args":["x",1]})", "ERR function arguments mismatch"},
        {R"({"name":"lkMixed","args":["x",1,true,4]})", "ERR function arguments mismatch"},
        {R"({"name":"lkList","args":[["a",null,"b"]]})", R"(["a","","b"])"},
        {R"({"name":"lkList","args":[null]})", "[]"},
        {R"({"name":"lkList","args":[["a",1]]})", "ERR argument 1: cannot decode array as list of text"},
        {R"({"name":"lkAny","args":[null]})", "null"},
        {R"({"name":"lkAny","args":[{"b":1,"a":[true]}]})", R"({"b":1,"a":[true]})"},
        {R"({"name":"lkFails","args":[]})", "ERR invalid state"},
        {R"({"name":"lkNothing","args":[]})", "null"},
        // malformed messages are dropped
        {R"({"name":"lkEcho"})", "<dropped>"},
        {R"({"args":[]})", "<dropped>"},
        {R"([1,2])", "<dropped>"},
        {"not json", "<dropped>"},
        {R"({"name":5,"args":[]})", "<dropped>"},
    };
    for (const auto& c : cases) EXPECT_EQ(answerOf(f, c.message), c.answer) << c.message;
    // a failed decode never reaches the function
    EXPECT_EQ(seen, (std::vector<std::string>{"x|3|true", "|0|false", "x|2|false"}));
}

TEST(Bridge, InvalidUtf8BecomesOneReplacementPerByte) {
    HostFunctions f;
    f.add<>("lkBytes", []() -> fq::Expected<Json> {
        return Json::object({{"content", std::string("a\xff\xfe" "b\xc3", 5)}});
    });
    EXPECT_EQ(answerOf(f, R"({"name":"lkBytes","args":[]})"),
              "{\"content\":\"a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\"}");
}

TEST(Bridge, TheTwentyFiveFunctionsInTableOrder) {
    fq::App app;
    const auto f = fq::makeHostFunctions(app);
    EXPECT_EQ(f.names(),
              (std::vector<std::string>{"lkArgs", "lkInfo", "lkOpenDialog", "lkFolderDialog", "lkSaveAsDialog",
                                        "lkConfirm", "lkLoad", "lkMod", "lkRender", "lkSave", "lkList", "lkSearch",
                                        "lkStateGet", "lkStateSet", "lkOpenExternal", "lkReveal", "lkSetDirty",
                                        "lkSetTitle", "lkTypes", "lkAssociate", "lkDefaultApps", "lkOcr",
                                        "lkUpdateState", "lkCheckUpdate", "lkInstallUpdate"}));
}

TEST(Bridge, SetDirtyReplacesWrapsAndRejectsFractions) {
    fq::App app;
    const auto f = fq::makeHostFunctions(app);
    struct Case {
        std::string arg;
        std::string answer;
        int32_t dirty;
    };
    const std::vector<Case> cases = {
        {"2", "true", 2},
        {"0", "true", 0},
        {"-3", "true", -3},
        {"1.5", "ERR argument 1: cannot decode number 1.5 as integer", -3},
        {"4294967297", "true", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answerOf(f, R"({"name":"lkSetDirty","args":[)" + c.arg + "]}"), c.answer) << c.arg;
        EXPECT_EQ(app.dirty.load(), c.dirty) << c.arg;
    }
}

TEST(Bridge, LaterFeaturesSayTheyAreNotAvailable) {
    fq::App app;
    const auto f = fq::makeHostFunctions(app);
    for (const char* m : {R"({"name":"lkOpenDialog","args":[]})", R"({"name":"lkOcr","args":["/a.png",1]})",
                          R"({"name":"lkInstallUpdate","args":[]})"}) {
        EXPECT_EQ(answerOf(f, m), "ERR not available yet") << m;
    }
}

namespace {
struct TitleRecorder : fq::WindowServices {
    std::vector<std::string> titles;
    void setTitle(const std::string& t) override { titles.push_back(t); }
};
}  // namespace

TEST(Bridge, SetTitleWithNulGivesEmptyTitle) {
    fq::App app;
    TitleRecorder window;
    app.window = &window;
    const auto f = fq::makeHostFunctions(app);
    EXPECT_EQ(answerOf(f, R"({"name":"lkSetTitle","args":["plan.md - Folioquill"]})"), "true");
    EXPECT_EQ(answerOf(f, R"({"name":"lkSetTitle","args":["a\u0000b"]})"), "true");
    EXPECT_EQ(window.titles, (std::vector<std::string>{"plan.md - Folioquill", ""}));
}

/*
 * Stores what the page hands over at exit, in two independent parts: unsaved texts in the recovery
 * folder, then the state record in cfgDir. A failure in one entry is noted and the rest still
 * runs.
 */
#include "shell/leaving.hpp"

#include <nlohmann/json.hpp>

#include "core/paths.hpp"
#include "documents/recovery.hpp"
#include "shell/start_functions.hpp"
#include "shell/state_grants.hpp"

namespace fq {

using Json = nlohmann::ordered_json;

// A null answer parses as JSON but is no object, so keepLeaving reports it as a failure.
std::string leavingScript() { return "window.lk && window.lk.leaving ? window.lk.leaving() : null"; }

namespace {

std::string textField(const Json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Status keepLeaving(const std::string& cfgDir, const std::string& recoveryDir, std::string_view answer,
                   bool keepUnsaved, const OpenedDocuments& opened) {
    Status first;
    const auto note = [&first](Status st) {
        if (!st && first) first = std::move(st);
    };
    // Parsing without exceptions: malformed text gives a discarded value, which the object test
    // below also catches.
    const Json j = Json::parse(answer.begin(), answer.end(), nullptr, false);
    if (!j.is_object()) {
        if (!keepUnsaved) dropAllUnsaved(recoveryDir);
        return fail("the page answered no hand-over");
    }
    if (!keepUnsaved) {
        dropAllUnsaved(recoveryDir);
    } else {
        if (const auto it = j.find("unsaved"); it != j.end() && it->is_array()) {
            for (const auto& doc : *it) {
                if (!doc.is_object() || !doc.contains("text") || !doc["text"].is_string()) continue;
                auto clean = cleanAbs(textField(doc, "path"));
                if (!clean) {
                    note(fail(clean.error()));
                    continue;
                }
                // The fq:: is needed because the bool parameter keepUnsaved hides the function of
                // that name.
                note(fq::keepUnsaved(recoveryDir, *clean, doc["text"].get<std::string>(), textField(doc, "mod")));
            }
        }
        // Runs after the unsaved texts, so a path named in both lists ends up with no kept text.
        if (const auto it = j.find("saved"); it != j.end() && it->is_array()) {
            for (const auto& path : *it) {
                if (!path.is_string()) continue;
                if (auto clean = cleanAbs(path.get<std::string>())) note(dropUnsaved(recoveryDir, *clean));
            }
        }
    }
    if (const auto it = j.find("state"); it != j.end() && it->is_object()) {
        if (auto st = lkStateSet(cfgDir, keptState(opened, *it)); !st) note(fail(st.error()));
    }
    return first;
}

}  // namespace fq

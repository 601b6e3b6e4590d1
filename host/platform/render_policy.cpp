/*
 * Decides whether the web engine paints with the GPU and, if not, sets the variables that steer it
 * to software painting. currentRenderEnvironment() gathers the facts, useAcceleratedCompositing()
 * judges them, and prepareSoftwarePaint() applies the result and records the names it set.
 */
#include "platform/render_policy.hpp"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>

#include "common/sys.hpp"

namespace fq {

bool useAcceleratedCompositing(const RenderEnvironment& env) {
    if (env.override == "0") return false;
    if (env.override == "1") return true;
    // An override other than 0 or 1 falls through to here. With forceSoftware at 1 the answer is
    // false even if a render node was found.
    if (!env.forceSoftware.empty() && env.forceSoftware != "0" && env.forceSoftware != "false") return false;
    return !env.renderNode.empty();
}

RenderEnvironment currentRenderEnvironment() {
    RenderEnvironment env;
    const auto var = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    env.forceSoftware = var("LIBGL_ALWAYS_SOFTWARE");
    env.override = var("FOLIOQUILL_GPU");
    auto dir = sys::openDir("/dev/dri");
    if (!dir) return env;
    for (;;) {
        auto entry = sys::readDir(*dir, "/dev/dri");
        // A read error and the end of the directory both end the search, leaving renderNode empty.
        if (!entry || !*entry) break;
        if (std::strncmp((*entry)->d_name, "renderD", 7) != 0) continue;
        const std::string node = std::string("/dev/dri/") + (*entry)->d_name;
        // Being listed is not enough: a node this user may not open read-write is passed over for
        // the next.
        if (sys::open(node, O_RDWR | O_CLOEXEC)) {
            env.renderNode = node;
            break;
        }
    }
    return env;
}

std::vector<std::pair<std::string, std::string>> softwarePaintVariables(const RenderEnvironment& env) {
    if (useAcceleratedCompositing(env)) return {};
    return {{"GDK_GL", "disable"},
            {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
            {"WEBKIT_WEB_RENDER_DEVICE_FILE", env.renderNode.empty() ? "/dev/dri/renderD128" : env.renderNode}};
}

namespace {
std::vector<std::string>& setHere() {
    static std::vector<std::string> names;
    return names;
}
}  // namespace

void prepareSoftwarePaint(const RenderEnvironment& env) {
    for (const auto& [name, value] : softwarePaintVariables(env)) {
        // A value the user has set wins and is not recorded as set here.
        if (std::getenv(name.c_str())) continue;
        if (::setenv(name.c_str(), value.c_str(), 0) == 0) setHere().push_back(name);
    }
}

const std::vector<std::string>& paintVariablesSetHere() { return setHere(); }

}  // namespace fq

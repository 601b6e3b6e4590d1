#include "platform/render_policy.hpp"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>

#include "common/sys.hpp"

namespace fq {

bool useAcceleratedCompositing(const RenderEnvironment& env) {
    if (env.override == "0") return false;
    if (env.override == "1") return true;
    if (!env.forceSoftware.empty() && env.forceSoftware != "0" && env.forceSoftware != "false") return false;
    return env.renderNodeUsable;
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
        if (!entry || !*entry) break;
        if (std::strncmp((*entry)->d_name, "renderD", 7) != 0) continue;
        if (sys::open(std::string("/dev/dri/") + (*entry)->d_name, O_RDWR | O_CLOEXEC)) {
            env.renderNodeUsable = true;
            break;
        }
    }
    return env;
}

}  // namespace fq

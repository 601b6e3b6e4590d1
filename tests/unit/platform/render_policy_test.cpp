// Which machines get the accelerated compositing path.
#include <gtest/gtest.h>

#include "platform/render_policy.hpp"

namespace fq {
namespace {

TEST(RenderPolicy, GpuMachinesAccelerateSoftwareOnlyMachinesDoNot) {
    struct Case {
        bool node;
        const char* software;
        const char* override;
        bool accelerated;
    };
    const Case cases[] = {
        {true, "", "", true},         // a GPU: the accelerated path stays
        {false, "", "", false},       // no render node: software painting
        {true, "1", "", false},       // the user forces software GL
        {true, "true", "", false},
        {true, "0", "", true},        // "0" turns the forcing off
        {true, "false", "", true},
        {false, "", "1", true},       // the override wins either way
        {true, "", "0", false},
        {true, "1", "1", true},
        {false, "", "yes", false},    // an unknown override is ignored
    };
    for (const auto& c : cases) {
        EXPECT_EQ(useAcceleratedCompositing({c.node ? "/dev/dri/renderD128" : "", c.software, c.override}), c.accelerated)
            << "node " << c.node << " software '" << c.software << "' override '" << c.override << "'";
    }
}

TEST(RenderPolicy, SoftwarePaintingSkipsTheGlSetUpOfGtkAndTheEngine) {
    using Vars = std::vector<std::pair<std::string, std::string>>;
    const Vars skip = {{"GDK_GL", "disable"},
                       {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
                       {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/renderD128"}};
    EXPECT_EQ(softwarePaintVariables({"", "", ""}), skip);
    // software forced on a machine with a GPU: its own node is named, so the
    // web process finds what EGL would have told it
    Vars forced = skip;
    forced[2].second = "/dev/dri/renderD129";
    EXPECT_EQ(softwarePaintVariables({"/dev/dri/renderD129", "1", ""}), forced);
    // with a GPU, or accelerated on request, GL stays as it is
    EXPECT_EQ(softwarePaintVariables({"/dev/dri/renderD128", "", ""}), Vars{});
    EXPECT_EQ(softwarePaintVariables({"", "", "1"}), Vars{});
}

}  // namespace
}  // namespace fq

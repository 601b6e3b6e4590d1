// How the web view paints. Without a GPU, the engine's accelerated
// compositing runs through a software GL and paints the first frame about
// twice as late, holding 80-150 MiB more; painting directly in software is
// then faster. Where a GPU's render node is there, the accelerated path stays.
#pragma once

#include <string>

namespace fq {

struct RenderEnvironment {
    bool renderNodeUsable = false;     // a /dev/dri/renderD* node opens for reading and writing
    std::string forceSoftware;         // LIBGL_ALWAYS_SOFTWARE as given
    std::string override;              // FOLIOQUILL_GPU: "0" never accelerate, "1" always
};

// True when the web view should composite through the GPU.
bool useAcceleratedCompositing(const RenderEnvironment& env);

// Looks at this machine: the render nodes and the two variables.
RenderEnvironment currentRenderEnvironment();

}  // namespace fq

// How the web view paints. Without a GPU, the engine's accelerated
// compositing runs through a software GL and paints the first frame about
// twice as late, holding 80-150 MiB more; painting directly in software is
// then faster. Where a GPU's render node is there, the accelerated path stays.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace fq {

struct RenderEnvironment {
    std::string renderNode;            // the first /dev/dri/renderD* node that opens for reading and writing
    std::string forceSoftware;         // LIBGL_ALWAYS_SOFTWARE as given
    std::string override;              // FOLIOQUILL_GPU: "0" never accelerate, "1" always
};

// True when the web view should composite through the GPU.
bool useAcceleratedCompositing(const RenderEnvironment& env);

// Looks at this machine: the render nodes and the two variables.
RenderEnvironment currentRenderEnvironment();

// Without acceleration nothing needs GL, yet GTK probes GLX when it opens
// the display, the engine sets up its DMA-BUF renderer, and the engine asks
// EGL which render node the web process should use while it starts the
// page's navigation: each starts the software GL (loading LLVM), together
// about 400 ms of the window's thread before the first frame. These variables
// skip all three; the render node named is the one found, or the usual first
// node's name where there is none (the web process then finds no node, as
// EGL would have answered). Empty when the accelerated path is used.
std::vector<std::pair<std::string, std::string>> softwarePaintVariables(const RenderEnvironment& env);

// Sets those of softwarePaintVariables() that the user has not set, before
// the display opens (no other thread runs yet). Remembers their names for
// paintVariablesSetHere().
void prepareSoftwarePaint(const RenderEnvironment& env);

// The variables prepareSoftwarePaint() set: programs started for the user
// (the default application of a link) must not inherit them.
const std::vector<std::string>& paintVariablesSetHere();

}  // namespace fq

#pragma once

namespace fq {

// Hands the heap's freed pages back to the system every few seconds while
// the main loop runs: drawing pages, reading documents and closing them
// leave tens of MiB freed but kept by the allocator. Call once, from the
// main thread, before the loop runs; it lasts as long as the process.
void startHeapTrim();

}  // namespace fq

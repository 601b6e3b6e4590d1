#include "app/heap_trim.hpp"

#include <glib.h>
#include <malloc.h>

namespace fq {

namespace {

// Long enough that a burst of work (a scroll through a PDF) ends first.
constexpr guint kTrimSeconds = 3;

gboolean trimNow(gpointer) {
    malloc_trim(0);
    return G_SOURCE_CONTINUE;
}

}  // namespace

void startHeapTrim() {
    g_timeout_add_seconds(kTrimSeconds, trimNow, nullptr);
}

}  // namespace fq

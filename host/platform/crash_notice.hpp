// What the window shows in place of a page that kept crashing: what
// happened, that unsaved changes are kept, and what the user can do.
#pragma once

#include <functional>

#include <gtk/gtk.h>

namespace fq {

// The window's title while the notice shows.
inline constexpr const char* kCrashNoticeTitle = "The page stopped – Folioquill";

// A new (floating) widget with the notice and the buttons "Try again"
// (focused, the default) and "Close Folioquill". Each callback runs on the
// window's thread after the click's event has ended, so it may remove the
// notice.
GtkWidget* crashNotice(std::function<void()> tryAgain, std::function<void()> close);

}  // namespace fq

/*
 * Checks how the path of a helper program is worked out from the path of the running program. The
 * first test hands helperPath a predicate backed by a set of names, so its layouts need no files
 * on disk. The second leaves the predicate out and works on real files in a temporary folder,
 * where permissions and file types decide.
 */
#include "core/helpers.hpp"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

#include "support/temp_folder.hpp"

namespace fq {
namespace {

struct Layout {
    const char* what;
    const char* exe;
    std::set<std::string> present;  // runnable files in this layout
    // Expected answer. With an empty present set it is still the libexec path, so the result alone
    // does not prove that the helper exists.
    const char* want;
};

TEST(HelperPath, FindsTheHelperInEachLayout) {
    const Layout layouts[] = {
        {"the package", "/usr/bin/folioquill",
         {"/usr/libexec/folioquill/folioquill-ocr"},
         "/usr/libexec/folioquill/folioquill-ocr"},
        {"cmake --install into a home", "/home/u/.local/bin/folioquill",
         {"/home/u/.local/libexec/folioquill/folioquill-ocr"},
         "/home/u/.local/libexec/folioquill/folioquill-ocr"},
        {"the build folder", "/src/build/folioquill",
         {"/src/build/folioquill-ocr"},
         "/src/build/folioquill-ocr"},
        {"the release archive", "/home/u/.local/share/Folioquill/folioquill",
         {"/home/u/.local/share/Folioquill/folioquill-ocr"},
         "/home/u/.local/share/Folioquill/folioquill-ocr"},
        // an old copy beside the program must not win over the installed one
        {"both places", "/usr/bin/folioquill",
         {"/usr/bin/folioquill-ocr", "/usr/libexec/folioquill/folioquill-ocr"},
         "/usr/libexec/folioquill/folioquill-ocr"},
        {"a program at the root", "/folioquill",
         {"/libexec/folioquill/folioquill-ocr"},
         "/libexec/folioquill/folioquill-ocr"},
        {"missing: the installed place is named", "/usr/bin/folioquill",
         {},
         "/usr/libexec/folioquill/folioquill-ocr"},
        {"another helper's file does not count", "/usr/bin/folioquill",
         {"/usr/bin/folioquill-render"},
         "/usr/libexec/folioquill/folioquill-ocr"},
    };
    for (const auto& l : layouts) {
        // For /src/build/folioquill the libexec candidate is not in the set, so the file beside
        // the program is taken.
        const auto present = [&](const std::string& path) { return l.present.count(path) > 0; };
        EXPECT_EQ(helperPath(l.exe, "folioquill-ocr", present), l.want) << l.what;
    }
}

TEST(HelperPath, OnlyARunnableRegularFileCounts) {
    testing::TempFolder dir;
    const std::string exe = dir.path("bin/folioquill");
    dir.write("bin/folioquill", "");
    // not runnable in libexec, runnable beside: the one beside is taken
    dir.write("libexec/folioquill/folioquill-render", "#!/bin/sh\n");
    const std::string beside = dir.write("bin/folioquill-render", "#!/bin/sh\n");
    ::chmod(beside.c_str(), 0755);
    EXPECT_EQ(helperPath(exe, "folioquill-render"), beside);
    // a folder of the helper's name is no program
    ::mkdir(dir.path("libexec/folioquill/folioquill-ocr").c_str(), 0755);
    // Mode 0755 gives the folder execute bits, so a check of permissions alone would accept it.
    // The file type has to be looked at too.
    EXPECT_FALSE(isRunnableFile(dir.path("libexec/folioquill/folioquill-ocr")));
    // No folioquill-ocr was written beside the program, so neither place qualifies and the libexec
    // path is the fallback.
    EXPECT_EQ(helperPath(exe, "folioquill-ocr"), dir.path("libexec/folioquill/folioquill-ocr"));
}

}  // namespace
}  // namespace fq

// What GIO takes for a program, on real files: the check that keeps links in
// documents from starting anything.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dialogs.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

TEST(ProgramType, ScriptsBinariesAndLaunchersAreProgramsDocumentsAreNot) {
    fq::testing::TempFolder t;
    // The running test binary serves as a real ELF file, so no binary has to be kept beside the
    // tests.
    std::ifstream self("/proc/self/exe", std::ios::binary);
    const std::string elf((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
    struct Case {
        std::string name;
        std::string content;
        bool program;
    };
    // Name and content are varied apart from each other: "install" has no extension and only its
    // #! line to go by, while "run.sh" has no #! line and only its name. The same ELF bytes are
    // tried with and without an extension, and an empty file is still a document.
    const Case cases[] = {
        {"run.sh", "echo hi\n", true},
        {"install", "#!/bin/sh\nrm -rf ~\n", true},
        {"tool", elf.substr(0, 8192), true},
        {"tool.bin", elf.substr(0, 8192), true},
        {"setup.exe", "MZ\x90\x00\x03\x00\x00\x00", true},
        {"app.desktop", "[Desktop Entry]\nType=Application\nExec=sh\n", true},
        {"plan.md", "# plan\n", false},
        {"notes.txt", "plain words\n", false},
        {"page.html", "<!doctype html><p>x</p>", false},
        {"empty.txt", "", false},
    };
    for (const auto& c : cases) {
        const std::string path = t.write(c.name, c.content);
        EXPECT_EQ(contentTypeIsProgram(path), c.program) << c.name;
    }
}

}  // namespace
}  // namespace fq

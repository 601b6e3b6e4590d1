#include "core/doc_access.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace fq {
namespace {

// A Markdown file opened in ~/notes (a link to /data/notes), a PDF opened in
// the home folder itself, and the folder /srv/share opened in the sidebar.
const DocAccess kAccess{
    {{"/home/u/notes/a.md", "/data/notes/a.md"}, {"/home/u/b.pdf", "/home/u/b.pdf"}},
    {{"/home/u/notes", "/data/notes"}, {"/home/u", "/home/u"}, {"/srv/share", "/srv/share"}},
};

TEST(DocAccess, ServesOpenedFilesAndTheirTreesOnly) {
    struct Case {
        const char* path;
        const char* real;
        bool readable;
        const char* why;
    };
    const Case cases[] = {
        {"/home/u/notes/a.md", "/data/notes/a.md", true, "the opened file"},
        {"/home/u/notes/pics/p.png", "/data/notes/pics/p.png", true, "below the opened file's folder"},
        {"/home/u/notes/pics/p.png", "/data/other/p.png", false, "a link out of the tree"},
        {"/home/u/notes/p.png", "/etc/passwd", false, "a link to a system file"},
        {"/home/u/secret.txt", "/home/u/secret.txt", true, "beside a file opened in the home folder"},
        {"/home/u/.ssh/id_rsa", "/home/u/.ssh/id_rsa", false, "a hidden folder in the tree"},
        {"/home/u/notes/.git/config", "/data/notes/.git/config", false, "hidden below a nested tree"},
        {"/home/u/pics/p.png", "/home/u/.cache/p.png", false, "a link into a hidden folder"},
        {"/home/u/.hidden.pdf", "/home/u/.hidden.pdf", false, "a hidden file not opened"},
        {"/home/u/notes/../../../etc/passwd", "/etc/passwd", false, "dot-dot segments"},
        {"/home/u/notes/./a.md", "/data/notes/a.md", false, "a dot segment"},
        {"/home/u/notes//a.md", "/data/notes/a.md", false, "an empty segment"},
        {"/home/u/notes/a.md/", "/data/notes/a.md", false, "a trailing slash"},
        {"/home/u/notes/a.md\0x", "/data/notes/a.md", false, "a NUL"},
        {"/home/u2/x.png", "/home/u2/x.png", false, "a folder whose name starts like a tree's"},
        {"/home/u", "/home/u", false, "a tree's folder itself"},
        {"/srv/share/deep/x.mp4", "/srv/share/deep/x.mp4", true, "below an opened folder"},
        {"/srv/other/x.mp4", "/srv/other/x.mp4", false, "another folder"},
        {"/etc/passwd", "/etc/passwd", false, "outside every tree"},
        {"relative/a.md", "/data/notes/a.md", false, "not absolute"},
        {"/home/u/notes/gone.png", "", false, "nothing there"},
    };
    for (const auto& c : cases) {
        // The NUL case keeps its full length.
        const std::string_view path(c.path, std::string_view(c.why) == "a NUL" ? 20 : std::strlen(c.path));
        EXPECT_EQ(docReadable(kAccess, path, c.real), c.readable) << c.why << ": " << c.path;
    }
}

TEST(DocAccess, OpenedFileMustResolveAsItDidWhenOpened) {
    // The file named as opened but now a link elsewhere (swapped afterwards).
    const DocAccess access{{{"/tmp/x/a.md", "/tmp/x/a.md"}}, {}};
    EXPECT_TRUE(docReadable(access, "/tmp/x/a.md", "/tmp/x/a.md"));
    EXPECT_FALSE(docReadable(access, "/tmp/x/a.md", "/home/u/.ssh/id_rsa"));
    // Nothing opened: nothing served.
    EXPECT_FALSE(docReadable(DocAccess{}, "/tmp/x/a.md", "/tmp/x/a.md"));
}

TEST(DocAccess, TreeAtTheRootFolder) {
    const DocAccess access{{}, {{"/", "/"}}};
    EXPECT_TRUE(docReadable(access, "/a.png", "/a.png"));
    EXPECT_FALSE(docReadable(access, "/.secret", "/.secret"));
}

}  // namespace
}  // namespace fq

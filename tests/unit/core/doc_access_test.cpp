/*
 * Checks the rule for which paths may be read, listed, written or remembered, against one sample
 * set of opened files and folder trees. Each question takes two strings: the path as asked for and
 * the path it resolves to, which is empty when nothing exists there. A resolved path has to agree
 * with the same grant as the name, so a link cannot lead out of it. The tests pass both strings in
 * directly, so links and missing files are just rows in a table.
 */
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
    {},
};

TEST(DocAccess, ServesOpenedFilesAndTheirTreesOnly) {
    struct Case {
        const char* path;
        const char* real;
        bool readable;
        const char* why;
    };
    // A name may lie in two trees at once: /home/u/notes/pics/p.png is below /home/u/notes, which
    // resolves to /data/notes, and below /home/u. Neither covers /data/other/p.png, so that row is
    // refused. A segment starting with a dot blocks access in the asked path as well as in the
    // resolved one. Names are compared by whole segments, so /home/u2 is not inside /home/u.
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
    // The path with the NUL is 18 characters, the NUL and an x, so 20 in all. Measured with strlen
    // it would shrink to the opened file's own name and be readable. The row is recognised by its
    // text "a NUL", so the two must be changed together.
    for (const auto& c : cases) {
        // The NUL case keeps its full length.
        const std::string_view path(c.path, std::string_view(c.why) == "a NUL" ? 20 : std::strlen(c.path));
        EXPECT_EQ(docReadable(kAccess, path, c.real), c.readable) << c.why << ": " << c.path;
    }
}

// There are no trees here, so nothing but the opened pair itself can allow the read. The name is
// the same in both calls and only the target differs.
TEST(DocAccess, OpenedFileMustResolveAsItDidWhenOpened) {
    // The file named as opened but now a link elsewhere (swapped afterwards).
    const DocAccess access{{{"/tmp/x/a.md", "/tmp/x/a.md"}}, {}, {}};
    EXPECT_TRUE(docReadable(access, "/tmp/x/a.md", "/tmp/x/a.md"));
    EXPECT_FALSE(docReadable(access, "/tmp/x/a.md", "/home/u/.ssh/id_rsa"));
    // Nothing opened: nothing served.
    EXPECT_FALSE(docReadable(DocAccess{}, "/tmp/x/a.md", "/tmp/x/a.md"));
}

// The host functions' side of the same rule: folders to list or search,
// files to write, and what the stored state may keep naming.
TEST(DocAccess, ListsWritesAndGrantsByTheSameRule) {
    // A copy, so the save target added next stays out of the set the other tests use.
    DocAccess access = kAccess;
    access.saveTargets = {"/home/u/new/Untitled.md"};
    enum Rule { List, Write, File, Folder };
    struct Case {
        Rule rule;
        const char* path;
        const char* real;
        bool allowed;
        const char* why;
    };
    // The four rules differ in what they accept. Listing allows a tree's own folder, which reading
    // refuses. Writing needs an opened file or a save target, and being inside a tree is not
    // enough: other.md is refused. The last two rules also accept an empty resolved path if the
    // name alone lies in a tree, so gone.md is kept here although reading a missing file is
    // refused. Once something exists at the path, its target counts again, as the row with
    // /etc/passwd shows.
    const Case cases[] = {
        {List, "/srv/share", "/srv/share", true, "an opened folder itself"},
        {List, "/home/u/notes", "/data/notes", true, "an opened document's folder, through a link"},
        {List, "/srv/share/deep", "/srv/share/deep", true, "below an opened folder"},
        {List, "/home/u/notes", "/data/other", false, "the folder, but resolving elsewhere"},
        {List, "/home/u/.ssh", "/home/u/.ssh", false, "a hidden folder in a tree"},
        {List, "/srv", "/srv", false, "above an opened folder"},
        {List, "/srv/share/../../etc", "/etc", false, "dot-dot"},
        {List, "/srv/share/deep/", "/srv/share/deep", false, "a trailing slash"},
        {List, "/", "/", false, "the root folder, never opened"},
        {Write, "/home/u/notes/a.md", "/data/notes/a.md", true, "an opened document"},
        {Write, "/home/u/notes/a.md", "", true, "an opened document deleted meanwhile"},
        {Write, "/home/u/notes/a.md", "/home/u/.bashrc", false, "an opened document now a link elsewhere"},
        {Write, "/home/u/notes/other.md", "/data/notes/other.md", false, "in a tree but never opened"},
        {Write, "/home/u/new/Untitled.md", "", true, "the save dialog's answer"},
        {Write, "/home/u/new/Untitled.md", "/home/u/new/Untitled.md", true, "the save dialog's answer, replaced"},
        {Write, "/home/u/new/Other.md", "", false, "beside the save dialog's answer"},
        {Write, "/home/u/.bashrc", "/home/u/.bashrc", false, "a hidden file never opened"},
        {File, "/home/u/notes/a.md", "/data/notes/a.md", true, "an opened document"},
        {File, "/home/u/notes/gone.md", "", true, "gone, but in a tree by its name"},
        {File, "/home/u/notes/gone.md", "/etc/passwd", false, "in a tree by name, a link out"},
        {File, "/etc/passwd", "", false, "gone and never opened"},
        {File, "/home/u/.ssh/id_rsa", "", false, "gone, hidden"},
        {Folder, "/srv/share", "/srv/share", true, "an opened folder"},
        {Folder, "/srv/share/gone", "", true, "gone, below an opened folder"},
        {Folder, "/etc", "/etc", false, "never opened"},
        {Folder, "/etc", "", false, "gone and never opened"},
    };
    for (const auto& c : cases) {
        bool got = false;
        // The rules take the same arguments, so one table can serve all four functions.
        switch (c.rule) {
            case List: got = folderListable(access, c.path, c.real); break;
            case Write: got = docWritable(access, c.path, c.real); break;
            case File: got = fileGranted(access, c.path, c.real); break;
            case Folder: got = folderGranted(access, c.path, c.real); break;
        }
        EXPECT_EQ(got, c.allowed) << c.why << ": " << c.path;
    }
}

TEST(DocAccess, TreeAtTheRootFolder) {
    // The root folder already ends in a slash. Matching by folder plus slash would look for names
    // starting with "//" and refuse /a.png.
    const DocAccess access{{}, {{"/", "/"}}, {}};
    EXPECT_TRUE(docReadable(access, "/a.png", "/a.png"));
    // Opening the root does not lift the ban on hidden names, for files or for folders.
    EXPECT_FALSE(docReadable(access, "/.secret", "/.secret"));
    EXPECT_TRUE(folderListable(access, "/", "/"));
    EXPECT_FALSE(folderListable(access, "/.config", "/.config"));
}

}  // namespace
}  // namespace fq

/*
 * Maps a file extension to the MIME types that stand for it on the desktop, with one constant
 * table as the source for every shared answer. A lookup scans that table for the exact extension.
 * When the row is empty or absent, mimeTypesOf falls back to a type built from the extension and
 * its kind in the table of kinds, so its callers get at least one type for whatever they pass.
 * Nothing here changes after start-up, so the functions can be called in any order.
 */
#include "registration/mime_types.hpp"

#include "core/kinds.hpp"

namespace fq {
namespace {

// Checked against the installed freedesktop.org.xml by the unit tests. Where
// the database's only match for a glob is another kind of file (".ts" is
// MPEG transport or Qt translations there, ".vb" a game image), the
// extension counts as uncovered.
const std::vector<ExtMime> kTable = {
    {".md", {"text/markdown"}},
    {".markdown", {"text/markdown"}},
    {".mdown", {}},
    {".mkd", {"text/markdown"}},
    {".pdf", {"application/pdf"}},
    {".docx", {"application/vnd.openxmlformats-officedocument.wordprocessingml.document"}},
    {".html", {"text/html"}},
    {".htm", {"text/html"}},
    {".xhtml", {"application/xhtml+xml"}},
    {".txt", {"text/plain"}},
    {".log", {"text/x-log"}},
    {".csv", {"text/csv"}},
    {".tsv", {"text/tab-separated-values"}},
    {".json", {"application/json"}},
    {".xml", {"application/xml"}},
    {".yaml", {"application/x-yaml"}},
    {".yml", {"application/x-yaml"}},
    {".toml", {"application/toml"}},
    {".ini", {}},
    {".cfg", {}},
    {".conf", {}},
    {".properties", {}},
    {".reg", {"text/x-ms-regedit"}},
    {".nfo", {"text/x-nfo"}},
    {".srt", {"application/x-subrip"}},
    {".vtt", {"text/vtt"}},
    {".diff", {"text/x-patch"}},
    {".patch", {"text/x-patch"}},
    {".go", {"text/x-go"}},
    {".js", {"application/javascript"}},
    {".mjs", {"application/javascript"}},
    {".cjs", {}},
    {".jsx", {}},
    {".ts", {}},
    {".tsx", {}},
    {".py", {"text/x-python", "text/x-python3"}},
    {".css", {"text/css"}},
    {".scss", {"text/x-scss"}},
    {".less", {}},
    {".sh", {"application/x-shellscript"}},
    {".bash", {}},
    {".ps1", {}},
    {".psm1", {}},
    {".psd1", {}},
    {".cmd", {}},
    {".bat", {}},
    {".kt", {"text/x-kotlin"}},
    {".kts", {}},
    {".java", {"text/x-java"}},
    {".cs", {"text/x-csharp"}},
    {".vb", {}},
    {".gradle", {"text/x-gradle"}},
    {".c", {"text/x-csrc"}},
    {".h", {"text/x-chdr"}},
    {".cpp", {"text/x-c++src"}},
    {".hpp", {"text/x-c++hdr"}},
    {".rs", {"text/rust"}},
    {".rb", {"application/x-ruby"}},
    {".php", {"application/x-php"}},
    {".swift", {}},
    {".dart", {"text/x-dart"}},
    {".lua", {"text/x-lua"}},
    {".pl", {"application/x-perl"}},
    {".sql", {"application/sql"}},
    {".png", {"image/png"}},
    {".jpg", {"image/jpeg"}},
    {".jpeg", {"image/jpeg"}},
    {".jfif", {}},
    {".gif", {"image/gif"}},
    {".webp", {"image/webp"}},
    {".avif", {"image/avif"}},
    {".apng", {}},
    {".bmp", {"image/bmp"}},
    {".ico", {"image/vnd.microsoft.icon"}},
    {".svg", {"image/svg+xml"}},
    {".ttf", {"font/ttf"}},
    {".otf", {"font/otf"}},
    {".woff", {"font/woff"}},
    {".woff2", {"font/woff2"}},
    {".mp3", {"audio/mpeg"}},
    {".wav", {"audio/x-wav"}},
    {".ogg", {"audio/ogg", "audio/x-vorbis+ogg"}},
    {".oga", {"audio/ogg", "audio/x-vorbis+ogg"}},
    {".opus", {"audio/x-opus+ogg", "audio/ogg"}},
    {".m4a", {"audio/mp4"}},
    {".aac", {"audio/aac"}},
    {".flac", {"audio/flac"}},
    {".weba", {}},
    {".mp4", {"video/mp4"}},
    {".m4v", {"video/mp4"}},
    {".mov", {"video/quicktime"}},
    {".webm", {"video/webm"}},
    {".ogv", {"video/ogg"}},
};

}  // namespace

const std::vector<ExtMime>& extMimeTable() { return kTable; }

// The comparison is exact: the dot is part of the key and case counts, so "md" and ".MD" both miss
// the ".md" row. A row with no shared types and an extension without a row give the same empty
// result. The returned views point at string literals and stay valid after the vector is gone.
std::vector<std::string_view> sharedMimeTypes(std::string_view ext) {
    for (const auto& row : kTable) {
        if (row.ext == ext) return row.shared;
    }
    return {};
}

// Does not look at the shared types, so it also builds a name for a covered extension; choosing
// between the two is left to mimeTypesOf.
std::string ownMimeType(std::string_view ext) {
    const FileType* t = typeByExt(ext);
    // Stays in force for an extension without a row in the table of kinds and for a kind not named
    // below.
    std::string_view top = "application";
    if (t) {
        const std::string_view k = t->kind;
        if (k == "md" || k == "text" || k == "html") {
            top = "text";
        } else if (k == "image" || k == "audio" || k == "video") {
            // These three kinds are spelled like the MIME top levels, so the kind itself serves as
            // one.
            top = k;
        }
    }
    // The test for empty comes first because front() on an empty view is undefined. ".ini" and
    // "ini" both give "ini", and "" gives an empty name.
    std::string name(ext.substr(ext.empty() || ext.front() != '.' ? 0 : 1));
    return std::string(top) + "/x-folioquill-" + name;
}

std::vector<std::string> mimeTypesOf(std::string_view ext) {
    const auto shared = sharedMimeTypes(ext);
    if (shared.empty()) return {ownMimeType(ext)};
    // Iterators are not strings, so the braces pick the range constructor, which makes an owned
    // string from each view and keeps the most specific type first.
    return {shared.begin(), shared.end()};
}

}  // namespace fq

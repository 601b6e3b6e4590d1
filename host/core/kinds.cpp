/*
 * Holds the table that ties extensions to kinds, labels, categories and highlighting languages,
 * and answers lookups in it. A path goes through extOf to a lower-cased extension, typeByExt finds
 * its row by binary search over an index sorted at compile time, and kindOf reduces that row to
 * its kind. The table itself stays in its written order, which fileTypes and dialogPatterns
 * expose. The data is constant, so pointers and views into it stay valid for the life of the
 * program.
 */
#include "core/kinds.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

namespace fq {
namespace {

// Extensions must be lower case, start with a dot and be unique: typeByExt compares them exactly
// and returns one row. The array size must follow the number of rows, since too many fail to
// compile and too few leave rows with an empty extension, which a path without one would then
// match.
constexpr std::array<FileType, 93> kTable{{
    {".md", "md", "Markdown", "Documents", ""},
    {".markdown", "md", "Markdown", "Documents", ""},
    {".mdown", "md", "Markdown", "Documents", ""},
    {".mkd", "md", "Markdown", "Documents", ""},
    {".pdf", "pdf", "PDF", "Documents", ""},
    {".docx", "docx", "Word document", "Documents", ""},
    {".html", "html", "Web page", "Documents", ""},
    {".htm", "html", "Web page", "Documents", ""},
    {".xhtml", "html", "Web page", "Documents", ""},
    {".txt", "text", "Plain text", "Text and data", ""},
    {".log", "text", "Log file", "Text and data", ""},
    {".csv", "text", "Comma-separated values", "Text and data", ""},
    {".tsv", "text", "Tab-separated values", "Text and data", ""},
    {".json", "text", "JSON", "Text and data", "json"},
    {".xml", "text", "XML", "Text and data", "xml"},
    {".yaml", "text", "YAML", "Text and data", "yaml"},
    {".yml", "text", "YAML", "Text and data", "yaml"},
    {".toml", "text", "TOML", "Text and data", "ini"},
    {".ini", "text", "INI settings", "Text and data", "ini"},
    {".cfg", "text", "Configuration", "Text and data", "ini"},
    {".conf", "text", "Configuration", "Text and data", "ini"},
    {".properties", "text", "Properties", "Text and data", "properties"},
    {".reg", "text", "Registry script", "Text and data", "ini"},
    {".nfo", "text", "Info file", "Text and data", ""},
    {".srt", "text", "Subtitles", "Text and data", ""},
    {".vtt", "text", "Subtitles", "Text and data", ""},
    {".diff", "text", "Diff", "Text and data", "diff"},
    {".patch", "text", "Patch", "Text and data", "diff"},
    {".go", "text", "Go", "Code", "go"},
    {".js", "text", "JavaScript", "Code", "javascript"},
    {".mjs", "text", "JavaScript module", "Code", "javascript"},
    {".cjs", "text", "JavaScript module", "Code", "javascript"},
    {".jsx", "text", "React JSX", "Code", "javascript"},
    {".ts", "text", "TypeScript", "Code", "typescript"},
    {".tsx", "text", "React TSX", "Code", "typescript"},
    {".py", "text", "Python", "Code", "python"},
    {".css", "text", "Stylesheet", "Code", "css"},
    {".scss", "text", "Sass stylesheet", "Code", "scss"},
    {".less", "text", "Less stylesheet", "Code", "less"},
    {".sh", "text", "Shell script", "Code", "bash"},
    {".bash", "text", "Bash script", "Code", "bash"},
    {".ps1", "text", "PowerShell script", "Code", "powershell"},
    {".psm1", "text", "PowerShell module", "Code", "powershell"},
    {".psd1", "text", "PowerShell data", "Code", "powershell"},
    {".cmd", "text", "Command script", "Code", "dos"},
    {".bat", "text", "Batch file", "Code", "dos"},
    {".kt", "text", "Kotlin", "Code", "kotlin"},
    {".kts", "text", "Kotlin script", "Code", "kotlin"},
    {".java", "text", "Java", "Code", "java"},
    {".cs", "text", "C#", "Code", "csharp"},
    {".vb", "text", "Visual Basic", "Code", "vbnet"},
    {".gradle", "text", "Gradle", "Code", "groovy"},
    {".c", "text", "C", "Code", "c"},
    {".h", "text", "C header", "Code", "c"},
    {".cpp", "text", "C++", "Code", "cpp"},
    {".hpp", "text", "C++ header", "Code", "cpp"},
    {".rs", "text", "Rust", "Code", "rust"},
    {".rb", "text", "Ruby", "Code", "ruby"},
    {".php", "text", "PHP", "Code", "php"},
    {".swift", "text", "Swift", "Code", "swift"},
    {".dart", "text", "Dart", "Code", "dart"},
    {".lua", "text", "Lua", "Code", "lua"},
    {".pl", "text", "Perl", "Code", "perl"},
    {".sql", "text", "SQL", "Code", "sql"},
    {".png", "image", "PNG image", "Images", ""},
    {".jpg", "image", "JPEG image", "Images", ""},
    {".jpeg", "image", "JPEG image", "Images", ""},
    {".jfif", "image", "JPEG image", "Images", ""},
    {".gif", "image", "GIF image", "Images", ""},
    {".webp", "image", "WebP image", "Images", ""},
    {".avif", "image", "AVIF image", "Images", ""},
    {".apng", "image", "Animated PNG", "Images", ""},
    {".bmp", "image", "Bitmap image", "Images", ""},
    {".ico", "image", "Icon", "Images", ""},
    {".svg", "image", "SVG drawing", "Images", ""},
    {".ttf", "font", "TrueType font", "Fonts", ""},
    {".otf", "font", "OpenType font", "Fonts", ""},
    {".woff", "font", "Web font", "Fonts", ""},
    {".woff2", "font", "Web font", "Fonts", ""},
    {".mp3", "audio", "MP3 audio", "Audio", ""},
    {".wav", "audio", "WAV audio", "Audio", ""},
    {".ogg", "audio", "Ogg audio", "Audio", ""},
    {".oga", "audio", "Ogg audio", "Audio", ""},
    {".opus", "audio", "Opus audio", "Audio", ""},
    {".m4a", "audio", "AAC audio", "Audio", ""},
    {".aac", "audio", "AAC audio", "Audio", ""},
    {".flac", "audio", "FLAC audio", "Audio", ""},
    {".weba", "audio", "WebM audio", "Audio", ""},
    {".mp4", "video", "MP4 video", "Video", ""},
    {".m4v", "video", "MP4 video", "Video", ""},
    {".mov", "video", "QuickTime video", "Video", ""},
    {".webm", "video", "WebM video", "Video", ""},
    {".ogv", "video", "Ogg video", "Video", ""},
}};

// Row numbers ordered by extension, computed by the compiler, so lookups need
// no start-up work and no locking.
constexpr auto kByExt = [] {
    // One byte per row number is enough for up to 256 rows; a larger table needs a wider type here
    // and in the two comparison functions.
    std::array<uint8_t, kTable.size()> idx{};
    std::iota(idx.begin(), idx.end(), uint8_t{0});
    // Just the row numbers are moved, so the table keeps its order. The first entry after sorting
    // is the row of ".aac".
    std::sort(idx.begin(), idx.end(), [](uint8_t a, uint8_t b) { return kTable[a].ext < kTable[b].ext; });
    return idx;
}();

}  // namespace

std::span<const FileType> fileTypes() { return kTable; }

std::string extOf(std::string_view path) {
    // A backslash is an ordinary character of a POSIX file name.
    const size_t stop = path.find_last_of("./");
    // If the last of the two characters is a slash, any dot belongs to a folder: "/a.b/c" gives
    // "". A name that begins with its only dot is all extension, so ".bashrc" gives ".bashrc",
    // while "a.tar.gz" gives ".gz".
    if (stop == std::string_view::npos || path[stop] != '.') return {};
    std::string ext(path.substr(stop));
    // Only ASCII letters are lowered, independent of the locale; other bytes pass unchanged.
    // "A.MD" gives ".md".
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return ext;
}

// ext must already be lower case and carry its dot, as extOf returns it; "md" or ".MD" finds
// nothing.
const FileType* typeByExt(std::string_view ext) {
    // The comparison must use the same ordering as the sort that built kByExt, or the search would
    // miss rows.
    const auto it = std::lower_bound(kByExt.begin(), kByExt.end(), ext,
                                     [](uint8_t row, std::string_view e) { return kTable[row].ext < e; });
    // lower_bound stops at the first extension not less than ext, which may be a different one:
    // ".mda" stops at ".mdown", so equality is checked here.
    if (it == kByExt.end() || kTable[*it].ext != ext) return nullptr;
    return &kTable[*it];
}

std::string_view kindOf(std::string_view path) {
    const FileType* t = typeByExt(extOf(path));
    // A path without an extension or with an unlisted one ends as "other".
    return t ? t->kind : std::string_view("other");
}

bool isEditableKind(std::string_view kind) { return kind == "md" || kind == "text" || kind == "html"; }

// An empty list of kinds, or one with only unknown names, yields no patterns. For "pdf" alone the
// result is "*.pdf".
std::vector<std::string> dialogPatterns(std::span<const std::string_view> kinds) {
    std::vector<std::string> patterns;
    for (const FileType& t : kTable) {
        if (std::find(kinds.begin(), kinds.end(), t.kind) == kinds.end()) continue;
        std::string pattern(1, '*');
        pattern.append(t.ext);
        patterns.push_back(std::move(pattern));
    }
    return patterns;
}

}  // namespace fq

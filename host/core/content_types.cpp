/*
 * Picks the MIME type for a file from its name alone, without opening it. extOf reduces the path
 * to a lower-cased extension with its dot, and the table is scanned in order for an equal key. The
 * views handed out point at string literals, so they stay valid for the life of the program.
 */
#include "core/content_types.hpp"

#include <utility>

#include "core/kinds.hpp"

namespace fq {

std::string_view contentTypeOf(std::string_view path) {
    // Keys must be lower case and start with a dot, as extOf returns them; a key written ".PNG"
    // would never match.
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html; charset=utf-8"}, {".htm", "text/html; charset=utf-8"},
        {".xhtml", "application/xhtml+xml"},    {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript"},             {".mjs", "text/javascript"},
        {".json", "application/json"},         {".txt", "text/plain; charset=utf-8"},
        {".md", "text/plain; charset=utf-8"},  {".xml", "application/xml"},
        {".svg", "image/svg+xml"},             {".png", "image/png"},
        {".apng", "image/apng"},               {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},               {".jpe", "image/jpeg"},
        {".jfif", "image/jpeg"},               {".gif", "image/gif"},
        {".webp", "image/webp"},               {".avif", "image/avif"},
        {".bmp", "image/bmp"},                 {".ico", "image/x-icon"},
        {".tif", "image/tiff"},                {".tiff", "image/tiff"},
        {".mp4", "video/mp4"},                 {".m4v", "video/mp4"},
        {".mov", "video/quicktime"},           {".webm", "video/webm"},
        {".mkv", "video/x-matroska"},          {".ogv", "video/ogg"},
        {".avi", "video/x-msvideo"},           {".mp3", "audio/mpeg"},
        {".m4a", "audio/mp4"},                 {".aac", "audio/aac"},
        {".ogg", "audio/ogg"},                 {".oga", "audio/ogg"},
        {".opus", "audio/ogg"},                {".wav", "audio/wav"},
        {".flac", "audio/flac"},               {".ttf", "font/ttf"},
        {".otf", "font/otf"},                  {".woff", "font/woff"},
        {".woff2", "font/woff2"},              {".pdf", "application/pdf"},
    };
    // "/a/Photo.JPG" becomes ".jpg" here and so yields image/jpeg.
    const std::string ext = extOf(path);
    for (const auto& [e, type] : kTypes) {
        if (e == ext) return type;
    }
    // A path without an extension gives "", equals no key and ends here too.
    return "application/octet-stream";
}

}  // namespace fq

/*
 * Compresses rows of 32-bit pixels into a JPEG held in memory. The outer function turns the result
 * into a string or an error; the inner one makes the libjpeg calls, and an error in one of them
 * jumps back to its setjmp.
 */
#include "pdfdraw/jpeg_encode.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace fq {
namespace {

// mgr stands first, so the err pointer libjpeg hands back can be cast to the whole struct.
struct ErrorJump {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's default ends the process; this returns to the caller instead.
[[noreturn]] void onError(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorJump*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Everything libjpeg may jump out of, with plain C state only.
bool encode(const unsigned char* pixels, int width, int height, int stride, int quality, unsigned char** out,
            unsigned long* size, char* message) {
    jpeg_compress_struct info;
    ErrorJump err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onError;
    err.message[0] = 0;
    // Set before the compressor is created, as the calls below may jump here. The message is
    // copied out because err ends with this function.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    // Needs in_color_space set already: the defaults, the file's own colour space among them,
    // follow from it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows may be padded, so they are stride bytes apart, not width * 4.
        JSAMPROW row = const_cast<unsigned char*>(pixels + static_cast<size_t>(info.next_scanline) * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

Expected<std::string> encodeJpegBgrx(const unsigned char* pixels, int width, int height, int stride, int quality) {
    unsigned char* out = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {0};
    const bool ok = encode(pixels, width, height, stride, quality, &out, &size, message);
    std::string bytes;
    if (ok && out) bytes.assign(reinterpret_cast<const char*>(out), size);
    std::free(out);
    if (!ok) return fail(std::string("could not encode the page: ") + message);
    return bytes;
}

}  // namespace fq

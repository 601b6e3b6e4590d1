/*
 * Feeds bytes into an OpenSSL digest context piece by piece and writes the result as hexadecimal
 * text. The constructor starts the digest, update may follow as often as needed, and hex comes
 * last and once, because it finalises the context. fileSHA256 runs that sequence over a file and
 * hands an open or read error to its caller.
 */
#include "update/sha256.hpp"

#include "common/ascii.hpp"

#include <fcntl.h>
#include <openssl/evp.h>

#include <vector>

#include "common/sys.hpp"

namespace fq {

struct Sha256::Ctx {
    EVP_MD_CTX* md = nullptr;
    ~Ctx() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : ctx_(std::make_unique<Ctx>()) {
    ctx_->md = EVP_MD_CTX_new();
    if (!ctx_->md || EVP_DigestInit_ex(ctx_->md, EVP_sha256(), nullptr) != 1) std::abort();
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) { EVP_DigestUpdate(ctx_->md, bytes.data(), bytes.size()); }

std::string Sha256::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(ctx_->md, digest, &size);
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (unsigned i = 0; i < size; ++i) {
        // The high four bits go first: byte 0xA7 gives "a", then "7".
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

Expected<std::string> fileSHA256(const std::string& path) {
    UniqueFd fd = TRY(sys::open(path, O_RDONLY | O_CLOEXEC));
    Sha256 hash;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const size_t n = TRY(sys::read(fd.get(), buffer.data(), buffer.size(), path));
        // A read of 0 bytes means end of file, so an empty file gives the digest of no bytes.
        if (n == 0) break;
        hash.update(std::string_view(buffer.data(), n));
    }
    return hash.hex();
}

bool sameDigest(std::string_view a, std::string_view b) {
    return equalsIgnoringAsciiCase(a, b);
}

}  // namespace fq

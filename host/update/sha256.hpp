// SHA-256 with OpenSSL, written as 64 lower-case hexadecimal digits.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace fq {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes);
    // The digest of everything given; the object is spent afterwards.
    std::string hex();

private:
    struct Ctx;
    std::unique_ptr<Ctx> ctx_;
};

// The digest of the file's whole content; open and read failures pass through.
Expected<std::string> fileSHA256(const std::string& path);

// Whether two hexadecimal digests are the same, letter case aside.
bool sameDigest(std::string_view a, std::string_view b);

}  // namespace fq

/*
 * Replaces one environment variable and puts back its earlier value, or its absence, on
 * destruction. Objects for the same name must end in reverse order of creation.
 */
#pragma once

#include <cstdlib>
#include <string>

namespace fq::testing {

// Sets an environment variable for the life of the object; "" unsets it.
struct ScopedEnv {
    std::string name;
    std::string old;
    bool had;
    ScopedEnv(std::string n, const std::string& value) : name(std::move(n)) {
        const char* v = std::getenv(name.c_str());
        had = v != nullptr;
        // Copied now, because the setenv or unsetenv below may invalidate the pointer.
        if (had) old = v;
        if (value.empty()) {
            ::unsetenv(name.c_str());
        } else {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~ScopedEnv() {
        if (had) {
            ::setenv(name.c_str(), old.c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
};

}  // namespace fq::testing

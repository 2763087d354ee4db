// Helpers shared by the fuzz harnesses: a private scratch folder for the files a
// harness writes, and a reader that takes typed values off the front of an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A folder of this process, made on first use and removed at exit.
const std::string& scratch_dir();
// Writes bytes to path, replacing it; aborts when that fails (a harness fault).
void write_file(const std::string& path, const uint8_t* data, size_t size);
// Removes path and everything below it.
void remove_tree(const std::string& path);
// Aborts with a message when a harness check fails, so that libFuzzer keeps the input.
[[noreturn]] void harness_failure(const char* what);
#define FUZZ_CHECK(condition) \
    do {                      \
        if (!(condition)) harness_failure(#condition); \
    } while (0)

// Takes values off the front of the input; past its end every value is 0.
struct fuzz_reader {
    const uint8_t* data;
    size_t size;

    uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    uint16_t word() { return uint16_t(byte() << 8 | byte()); }
    uint32_t u32() { return uint32_t(word()) << 16 | word(); }
    // A value in [0, count).
    uint32_t below(uint32_t count) { return count ? u32() % count : 0; }
    // Up to n bytes as they stand.
    size_t take(size_t n, const uint8_t** bytes) {
        size_t taken = n < size ? n : size;
        *bytes = data;
        data += taken;
        size -= taken;
        return taken;
    }
};

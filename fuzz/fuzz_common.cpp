// Scratch folder and file helpers of the fuzz harnesses.
#include "fuzz/fuzz_common.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ftw.h>
#include <unistd.h>

namespace {

// Empty until scratch_dir first makes the folder.
std::string scratch;

// Always returns 0, so the walk goes on past entries that fail to go.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    std::remove(path);
    return 0;
}

void remove_scratch() {
    if (!scratch.empty()) remove_tree(scratch);
}

}  // namespace

const std::string& scratch_dir() {
    if (scratch.empty()) {
        const char* base = std::getenv("TMPDIR");
        // Uses TMPDIR, or /tmp when it is unset or empty; mkdtemp fills the XXXXXX in place.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessmark-fuzz-XXXXXX";
        char buffer[4096];
        std::snprintf(buffer, sizeof buffer, "%s", pattern.c_str());
        if (!mkdtemp(buffer)) harness_failure("cannot make a scratch folder");
        scratch = buffer;
        // Registered only on the first call, since scratch is set just above.
        std::atexit(remove_scratch);
    }
    return scratch;
}

void write_file(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) harness_failure("cannot write a scratch file");
    // With size 0 nothing is written, leaving an empty file.
    if (size && std::fwrite(data, 1, size, file) != size) harness_failure("short write of a scratch file");
    std::fclose(file);
}

void remove_tree(const std::string& path) {
    // FTW_DEPTH visits contents before their folder, so each folder is empty when removed;
    // FTW_PHYS removes links rather than following them.
    nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void harness_failure(const char* what) {
    std::fprintf(stderr, "harness check failed: %s\n", what);
    std::abort();
}

// Runs every register script of the YM2610 reference folder through the chip model
// and compares frame for frame with the reference render, and the flag reads with
// the reference reads. Prints one line per script and "N passed, M failed".
//
// Usage: ym2610-reference DIR
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/ym2610_script.h"

namespace {

// An empty file still succeeds, with out empty. False only means the file could not be opened.
bool read_file(const std::string &path, std::vector<uint8_t> &out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// Empty when the script matches, else what differs first.
std::string check(const std::string &dir, const std::string &name) {
    // Checks run in this order and the first difference is returned: script error, missing render,
    // frame count, each sample, read count, each read.
    ym2610_script_result r = ym2610_run_script(dir + "/" + name + ".txt");
    if (!r.error.empty()) return r.error;
    std::vector<uint8_t> ref;
    if (!read_file(dir + "/" + name + ".raw", ref)) return "no reference render";
    // The reference holds 12 bytes per frame, three little-endian 32-bit samples, while r.frames
    // holds three ints per frame. A trailing part of a frame in the reference is dropped by the
    // division.
    size_t ref_frames = ref.size() / 12, got_frames = r.frames.size() / 3;
    if (ref_frames != got_frames)
        return std::to_string(got_frames) + " frames, reference " + std::to_string(ref_frames);
    static const char *const channel[3] = {"left", "right", "ssg"};
    // i counts samples, not frames, so sample i is at byte i*4 and belongs to frame i/3 and
    // channel i%3. For example, i = 7 is frame 2, right.
    for (size_t i = 0; i < r.frames.size(); i++) {
        const uint8_t *p = &ref[i * 4];
        // Bytes 01 00 00 80 assemble to 0x80000001, which becomes a negative int32 through the
        // conversion.
        int32_t want = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        if (want != r.frames[i])
            return "frame " + std::to_string(i / 3) + " " + channel[i % 3] + ": " + std::to_string(r.frames[i]) +
                   ", reference " + std::to_string(want);
    }
    // Reads are whitespace-separated hex words. A missing file gives no words, so it matches only
    // a run that made no reads.
    std::ifstream reads(dir + "/" + name + ".reads.txt");
    std::vector<unsigned> want_reads;
    for (std::string word; reads >> word;) want_reads.push_back(unsigned(std::stoul(word, nullptr, 16)));
    if (want_reads.size() != r.reads.size())
        return std::to_string(r.reads.size()) + " reads, reference " + std::to_string(want_reads.size());
    for (size_t i = 0; i < want_reads.size(); i++)
        if (want_reads[i] != r.reads[i])
            return "read " + std::to_string(i + 1) + ": " + std::to_string(r.reads[i]) + ", reference " +
                   std::to_string(want_reads[i]);
    return "";
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fputs("usage: ym2610-reference DIR\n", stderr);
        return 2;
    }
    std::string dir = argv[1];
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string f = e->d_name;
            // Only names ending in ".txt" with a stem are taken, and the ".reads." files are
            // skipped so "x.reads.txt" is not run as a script.
            if (f.size() > 4 && f.compare(f.size() - 4, 4, ".txt") == 0 && f.find(".reads.") == std::string::npos)
                names.push_back(f.substr(0, f.size() - 4));
        }
        closedir(d);
    }
    // Sorting gives a fixed output order whatever order readdir returns.
    std::sort(names.begin(), names.end());
    int passed = 0, failed = 0;
    for (const std::string &name : names) {
        std::string why = check(dir, name);
        if (why.empty()) {
            passed++;
            std::printf("%s: exact\n", name.c_str());
        } else {
            failed++;
            std::printf("%s: FAILED: %s\n", name.c_str(), why.c_str());
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    // Exit 0 needs every script to pass and at least one to have run. A directory that cannot be
    // opened or holds no scripts therefore exits 1, and the usage error exits 2.
    return failed == 0 && passed > 0 ? 0 : 1;
}

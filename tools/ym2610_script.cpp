// Script lines: `# comment`, `rom FILE`, `w OFFSET HEX`, `s FRAMES`, `r OFFSET`.
#include "tools/ym2610_script.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "sound/ym_adapter.h"

namespace {

// Replaces out with the whole file; returns false only when the file cannot be opened.
bool read_file(const std::string &path, std::vector<uint8_t> &out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// Exactly two hex digits in either case, e.g. "2A" or "ff"; "A" and "0x2A" are rejected.
bool is_hex_byte(const std::string &s) {
    return s.size() == 2 && std::isxdigit(static_cast<unsigned char>(s[0])) &&
           std::isxdigit(static_cast<unsigned char>(s[1]));
}

}  // namespace

// The first bad line stops the run, with error naming path:line, while the frames and reads
// gathered so far stay in the result.
ym2610_script_result ym2610_run_script(const std::string &path) {
    ym2610_script_result result;
    std::ifstream script(path);
    if (!script) {
        result.error = "cannot read " + path;
        return result;
    }
    // rom names are resolved against the script's folder, or "." when the path has no '/'.
    std::string dir = path.find('/') == std::string::npos ? std::string(".") : path.substr(0, path.rfind('/'));

    // A fresh chip per script, with an empty sample space until a `rom` line.
    orvane_ym ym;
    std::vector<uint8_t> rom;
    const uint8_t *ptrs[1] = {nullptr};
    uint64_t sizes[1] = {0};
    ym_setup(ym, ptrs, sizes, 0);

    std::string line;
    int lineno = 0;
    while (std::getline(script, line)) {
        lineno++;
        std::istringstream in(line);
        std::string cmd;
        // Blank lines and lines whose first word starts with '#' are skipped.
        if (!(in >> cmd) || cmd[0] == '#') continue;
        std::string where = path + ":" + std::to_string(lineno) + ": ";
        if (cmd == "rom") {
            std::string name;
            if (!(in >> name) || !read_file(dir + "/" + name, rom)) {
                result.error = where + "cannot read the sample ROM";
                return result;
            }
            // rom lives outside the loop so the pointer handed to ym_setup stays valid; a later
            // rom line reloads it and calls ym_setup again.
            ptrs[0] = rom.data();
            sizes[0] = rom.size();
            ym_setup(ym, ptrs, sizes, 1);
        } else if (cmd == "w") {
            unsigned offset = 0;
            std::string value;
            // Register offsets are 0 to 3, and the value must be two hex digits.
            if (!(in >> offset >> value) || offset > 3 || !is_hex_byte(value)) {
                result.error = where + "bad write";
                return result;
            }
            ym2610_write(ym.chip, offset, uint8_t(std::strtoul(value.c_str(), nullptr, 16)));
        } else if (cmd == "s") {
            long n = 0;
            if (!(in >> n) || n < 1) {
                result.error = where + "bad frame count";
                return result;
            }
            // Each frame takes three int32 slots, filled one frame at a time; "s 2" on an empty
            // result grows frames to 6.
            size_t at = result.frames.size();
            result.frames.resize(at + size_t(n) * 3);
            for (long i = 0; i < n; i++) ym2610_generate(ym.chip, &result.frames[at + size_t(i) * 3], 1);
        } else if (cmd == "r") {
            unsigned offset = 0;
            if (!(in >> offset) || offset > 3) {
                result.error = where + "bad read";
                return result;
            }
            // Each read appends one byte, in script order.
            result.reads.push_back(ym2610_read(ym.chip, offset));
        } else {
            result.error = where + "unknown command " + cmd;
            return result;
        }
    }
    return result;
}

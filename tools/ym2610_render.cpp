// ym2610-render: runs a YM2610 register script through the chip model.
//
// Usage: ym2610-render SCRIPT OUT.raw [--wav OUT.wav]
// Writes one record of three little-endian int32 (left, right, SSG) per generated
// frame; the results of the script's `r` lines go to OUT.reads.txt when there are
// any; --wav also writes the 16-bit stereo mix at 55,555 frames a second.
//
// Script lines: `# comment`, `rom FILE`, `w OFFSET HEX`, `s FRAMES`, `r OFFSET`.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sound/ym_adapter.h"

namespace {

const char usage[] = "usage: ym2610-render SCRIPT OUT.raw [--wav OUT.wav]\n";

bool read_file(const std::string &path, std::vector<uint8_t> &out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

void put_le32(std::FILE *f, uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void put_le16(std::FILE *f, uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

void write_wav_header(std::FILE *f, uint32_t frames) {
    const uint32_t rate = 55555, data_bytes = frames * 4;
    std::fwrite("RIFF", 1, 4, f);
    put_le32(f, 36 + data_bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put_le32(f, 16);
    put_le16(f, 1);
    put_le16(f, 2);
    put_le32(f, rate);
    put_le32(f, rate * 4);
    put_le16(f, 4);
    put_le16(f, 16);
    std::fwrite("data", 1, 4, f);
    put_le32(f, data_bytes);
}

int fail(const std::string &msg) {
    std::fprintf(stderr, "ym2610-render: %s\n", msg.c_str());
    return 1;
}

}  // namespace

int main(int argc, char **argv) {
    std::string script_path, raw_path, wav_path;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--wav") == 0 && i + 1 < argc) wav_path = argv[++i];
        else if (script_path.empty()) script_path = argv[i];
        else if (raw_path.empty()) raw_path = argv[i];
        else return std::fputs(usage, stderr), 2;
    }
    if (raw_path.empty()) return std::fputs(usage, stderr), 2;

    std::ifstream script(script_path);
    if (!script) return fail("cannot read " + script_path);
    std::string dir = script_path.find('/') == std::string::npos
                          ? std::string(".")
                          : script_path.substr(0, script_path.rfind('/'));

    std::FILE *raw = std::fopen(raw_path.c_str(), "wb");
    if (!raw) return fail("cannot write " + raw_path);
    std::FILE *wav = nullptr;
    if (!wav_path.empty()) {
        wav = std::fopen(wav_path.c_str(), "wb");
        if (!wav) return fail("cannot write " + wav_path);
        write_wav_header(wav, 0);
    }

    static orvane_ym ym;
    std::vector<uint8_t> rom;
    const uint8_t *ptrs[1] = {nullptr};
    uint64_t sizes[1] = {0};
    ym_setup(ym, ptrs, sizes, 0);

    std::vector<std::string> reads;
    uint32_t frames = 0;
    std::string line;
    int lineno = 0;
    while (std::getline(script, line)) {
        lineno++;
        std::istringstream in(line);
        std::string cmd;
        if (!(in >> cmd) || cmd[0] == '#') continue;
        std::string where = script_path + ":" + std::to_string(lineno) + ": ";
        if (cmd == "rom") {
            std::string name;
            in >> name;
            if (!read_file(dir + "/" + name, rom)) return fail(where + "cannot read " + name);
            ptrs[0] = rom.data();
            sizes[0] = rom.size();
            ym_setup(ym, ptrs, sizes, 1);
        } else if (cmd == "w") {
            unsigned offset = 0;
            std::string value;
            if (!(in >> offset >> value) || offset > 3 || value.size() != 2 || !std::isxdigit(value[0]) ||
                !std::isxdigit(value[1]))
                return fail(where + "bad write");
            ym2610_write(ym.chip, offset, uint8_t(std::strtoul(value.c_str(), nullptr, 16)));
        } else if (cmd == "s") {
            long n = 0;
            if (!(in >> n) || n < 1) return fail(where + "bad frame count");
            int32_t out[3];
            for (long i = 0; i < n; i++) {
                ym2610_generate(ym.chip, out, 1);
                for (int k = 0; k < 3; k++) put_le32(raw, uint32_t(out[k]));
                if (wav) {
                    put_le16(wav, uint16_t(ym_mix(out[0], out[2])));
                    put_le16(wav, uint16_t(ym_mix(out[1], out[2])));
                }
            }
            frames += uint32_t(n);
        } else if (cmd == "r") {
            unsigned offset = 0;
            if (!(in >> offset) || offset > 3) return fail(where + "bad read");
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", ym2610_read(ym.chip, offset));
            reads.push_back(hex);
        } else {
            return fail(where + "unknown command " + cmd);
        }
    }
    std::fclose(raw);
    if (wav) {
        std::fseek(wav, 0, SEEK_SET);
        write_wav_header(wav, frames);
        std::fclose(wav);
    }
    if (!reads.empty()) {
        std::string reads_path = raw_path.size() > 4 && raw_path.compare(raw_path.size() - 4, 4, ".raw") == 0
                                     ? raw_path.substr(0, raw_path.size() - 4) + ".reads.txt"
                                     : raw_path + ".reads.txt";
        std::FILE *r = std::fopen(reads_path.c_str(), "w");
        if (!r) return fail("cannot write " + reads_path);
        for (const std::string &s : reads) std::fprintf(r, "%s\n", s.c_str());
        std::fclose(r);
    }
    return 0;
}

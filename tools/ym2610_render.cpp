// ym2610-render: runs a YM2610 register script through the chip model.
//
// Usage: ym2610-render SCRIPT OUT.raw [--wav OUT.wav]
// Writes one record of three little-endian int32 (left, right, SSG) per generated
// frame. The results of the script's `r` lines, if any, go to OUT.reads.txt, one
// byte a line in upper-case hex. --wav also writes the 16-bit stereo mix.
#include <cstdio>
#include <cstring>
#include <string>

#include "sound/ym_adapter.h"
#include "tools/ym2610_script.h"

namespace {

const char usage[] = "usage: ym2610-render SCRIPT OUT.raw [--wav OUT.wav]\n";

void put_le32(std::FILE *f, uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void put_le16(std::FILE *f, uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

// RIFF/WAVE, PCM, two channels, 16 bits, 55,555 frames a second.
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

    ym2610_script_result r = ym2610_run_script(script_path);
    if (!r.error.empty()) return fail(r.error);
    const size_t frames = r.frames.size() / 3;

    std::FILE *raw = std::fopen(raw_path.c_str(), "wb");
    if (!raw) return fail("cannot write " + raw_path);
    for (int32_t v : r.frames) put_le32(raw, uint32_t(v));
    if (std::fclose(raw) != 0) return fail("cannot write " + raw_path);

    if (!wav_path.empty()) {
        std::FILE *wav = std::fopen(wav_path.c_str(), "wb");
        if (!wav) return fail("cannot write " + wav_path);
        write_wav_header(wav, uint32_t(frames));
        for (size_t i = 0; i < frames; i++) {
            const int32_t *f = &r.frames[i * 3];
            put_le16(wav, uint16_t(ym_mix(f[0], f[2])));
            put_le16(wav, uint16_t(ym_mix(f[1], f[2])));
        }
        if (std::fclose(wav) != 0) return fail("cannot write " + wav_path);
    }

    if (!r.reads.empty()) {
        bool has_raw_suffix = raw_path.size() > 4 && raw_path.compare(raw_path.size() - 4, 4, ".raw") == 0;
        std::string reads_path = (has_raw_suffix ? raw_path.substr(0, raw_path.size() - 4) : raw_path) + ".reads.txt";
        std::FILE *f = std::fopen(reads_path.c_str(), "w");
        if (!f) return fail("cannot write " + reads_path);
        for (uint8_t b : r.reads) std::fprintf(f, "%02X\n", b);
        std::fclose(f);
    }
    return 0;
}

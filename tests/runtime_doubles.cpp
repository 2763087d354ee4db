/*
 * Defines the globals declared in runtime_doubles.h and replaces the video, palette, sound,
 * execution-core and host functions the runtime calls; each one appends a single "name args" line
 * to doubles::calls, with addresses and values in hex, so tests can compare whole call sequences.
 * Reads return what tests preset or what earlier writes stored: video_regs and palette keep the
 * words written to them, while sound_reply, audio_count and the three result codes are plain
 * settings. run_until advances the shared cycle_count, and the calls that record that count show
 * where in a frame they happened. All state is global and carries over between runs, so reset must
 * come before every run that is checked.
 */
#include "tests/runtime_doubles.h"

#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "runtime/cpu.h"
#include "runtime/exec.h"
#include "sound/sound.h"
#include "video/palette.h"
#include "video/video.h"

namespace doubles {

std::vector<std::string> calls;
uint16_t video_regs[8];
uint16_t palette[4096];
uint32_t sound_reply;
int quit_at_frame = -1;
int host_open_result;
int wav_open_result;
int png_write_result;
uint64_t audio_count;
// Number of host_frame calls so far; it is compared with quit_at_frame before it is incremented.
int host_frames;

void reset() {
    calls.clear();
    std::memset(video_regs, 0, sizeof video_regs);
    std::memset(palette, 0, sizeof palette);
    sound_reply = 0;
    quit_at_frame = -1;
    // Zero results make host_open, wav_open and png_write report success until a test sets a
    // failure.
    host_open_result = wav_open_result = png_write_result = 0;
    audio_count = 0;
    host_frames = 0;
}

std::vector<std::string> calls_starting(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    return found;
}

void note(const std::string& call) { calls.push_back(call); }

// Upper-case hex with no prefix or padding: 0x3A000B gives "3A000B" and 0x12 gives "12"; 16 bytes
// hold the 8 digits of any uint32_t plus the terminator.
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

}  // namespace doubles

using doubles::hex;
using doubles::note;

// Video and palette: registers and palette words kept so that reads see writes.
int video_init(const uint8_t*, uint64_t sprite_size, const uint8_t*, uint64_t fix_size,
               const uint8_t*, const uint8_t*, uint32_t kind) {
    note("video_init " + std::to_string(sprite_size) + " " + std::to_string(fix_size) + " " +
         std::to_string(kind));
    return 0;
}
void video_reset() { note("video_reset"); }
uint16_t video_reg_read(uint32_t address) {
    note("video_reg_read " + hex(address));
    // Registers are 16-bit words, so the address is halved and masked to eight slots that repeat
    // every 16 bytes: addresses 0x0E and 0x1E both reach slot 7.
    return doubles::video_regs[(address >> 1) & 7];
}
void video_reg_write(uint32_t address, uint16_t value) {
    note("video_reg_write " + hex(address) + " " + hex(value));
    doubles::video_regs[(address >> 1) & 7] = value;
}
// The cycle recorded is wherever run_until last left cycle_count, which is how tests see the
// vblank's position within the frame.
void video_vblank() { note("video_vblank @" + std::to_string(cycle_count)); }
void video_select_fix(int n) { note("video_select_fix " + std::to_string(n)); }
void video_render_line(int k, uint32_t* row) {
    note("render " + std::to_string(k) + " @" + std::to_string(cycle_count));
    // Every pixel of row k is 0xFF000000 | k, so the low byte of a row names its line; png_write
    // reads row 223 back to show that a screenshot holds the last line drawn.
    for (int x = 0; x < 320; ++x) row[x] = 0xFF000000u | uint32_t(k);
}
void video_free() { note("video_free"); }
// Reads are not recorded, so palette polling never shows up in calls; the mask gives 4096 words,
// so addresses wrap every 8 KB.
uint16_t palette_read(uint32_t address) { return doubles::palette[(address >> 1) & 0xFFF]; }
void palette_write(uint32_t address, uint16_t value) {
    note("palette_write " + hex(address) + " " + hex(value));
    doubles::palette[(address >> 1) & 0xFFF] = value;
}
void palette_select_bank(int n) { note("palette_select_bank " + std::to_string(n)); }

// Sound.
int sound_init(const uint8_t*, uint64_t size, const uint8_t*, const uint8_t* const*,
               const uint64_t*, int count) {
    note("sound_init " + std::to_string(size) + " " + std::to_string(count));
    return 0;
}
void sound_reset() { note("sound_reset"); }
void sound_select_rom(int select) { note("sound_select_rom " + std::to_string(select)); }
void sound_catch_up() { note("sound_catch_up @" + std::to_string(cycle_count)); }
uint64_t sound_fetch_audio(int16_t*, uint64_t max) {
    note("sound_fetch_audio " + std::to_string(max));
    return doubles::audio_count;
}
void sound_shutdown() { note("sound_shutdown"); }
void sound_write_command(uint32_t byte) { note("sound_write_command " + hex(byte)); }
uint32_t sound_read_reply() {
    note("sound_read_reply");
    return doubles::sound_reply;
}

// Execution core: the clock jumps to each target.
void install_entry_points(const entry_point*, uint64_t count, uint32_t interp_only) {
    note("install_entry_points " + std::to_string(count) + " " + std::to_string(interp_only));
}
void set_verify(uint32_t flag) { note("set_verify " + std::to_string(flag)); }
void run_until(int64_t target) {
    // frame_start_cycle is recorded with each target so tests see when the driver moves it; the
    // clock jumps straight to the target and never moves back when the target has already passed.
    note("run_until " + std::to_string(target) + " fs=" + std::to_string(frame_start_cycle));
    if (cycle_count < target) cycle_count = target;
}
void watchdog_kick() { note("watchdog_kick"); }
void print_exec_stats() { note("print_exec_stats"); }
int dump_misses(const char* path) {
    note(std::string("dump_misses ") + path);
    return 0;
}

// Host.
void host_startup() { note("host_startup"); }
int host_open(const char* title, int scale, int fullscreen, int headless, const char* record) {
    // A null record path is written as "-".
    note(std::string("host_open ") + title + " " + std::to_string(scale) + " " +
         std::to_string(fullscreen) + " " + std::to_string(headless) + " " +
         (record ? record : "-"));
    return doubles::host_open_result;
}
void host_set_mute() { note("host_set_mute"); }
int host_frame(const uint32_t* pixels, uint8_t* input) {
    std::string bytes;
    // One character per input byte, 1 for any non-zero byte, so tests see which of the ten bytes
    // the driver handed over were set.
    for (int i = 0; i < 10; ++i) bytes += input[i] ? '1' : '0';
    note(std::string("host_frame ") + (pixels ? "pixels" : "null") + " " + bytes);
    // Returns 0 (quit) only on the call whose 0-based index equals quit_at_frame; with -1 no index
    // matches, and the counter advances on every call.
    return doubles::host_frames++ == doubles::quit_at_frame ? 0 : 1;
}
void host_audio(const int16_t*, unsigned count) { note("host_audio " + std::to_string(count)); }
void host_close() { note("host_close"); }
int wav_open(const char* path) {
    note(std::string("wav_open ") + path);
    return doubles::wav_open_result;
}
int png_write(const char* path, const uint32_t* pixels, int width, int height) {
    // Reads the first pixel of row 223 assuming rows 320 pixels wide, whatever width is passed,
    // and keeps its low byte.
    note(std::string("png_write ") + path + " " + std::to_string(width) + "x" +
         std::to_string(height) + " row223=" + std::to_string(pixels[223 * 320] & 0xFF));
    return doubles::png_write_result;
}

// The command line: options are compared whole and case-sensitively; a value option
// takes the next argument, whatever it looks like, when there is one.
#include "runtime/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The comparison is whole-string, so a prefix such as "--frame" or a joined form such as
// "--frames=10" matches no option.
bool is(const char* argument, const char* name) { return std::strcmp(argument, name) == 0; }

void set_defaults(run_options* options) {
    *options = run_options{};
    // Value-initializing first zeroes every flag, count and path, so only options with a non-zero
    // default need setting here.
    options->rom_path = "roms";
    options->bios_path = nullptr;
    options->bios = "kr-a2.sp1";
    // A value of -1 means no frame limit.
    options->frames = -1;
    options->scale = 3;
}

// Flags: 1 when the argument was one.
bool take_flag(const char* argument, run_options* options) {
    if (is(argument, "--headless")) options->headless = 1;
    else if (is(argument, "--interp")) options->interp = 1;
    else if (is(argument, "--verify")) options->verify = 1;
    else if (is(argument, "--fullscreen")) options->fullscreen = 1;
    else if (is(argument, "--mute")) options->mute = 1;
    else return false;
    return true;
}

// A result of wrong stops the parse with the usage text. A result of not_an_option lets
// parse_options treat the argument as unmatched.
enum class value_result { not_an_option, taken, wrong };

value_result take_value(const char* argument, char* value, run_options* options) {
    if (is(argument, "--rom-path")) options->rom_path = value;
    else if (is(argument, "--bios-path")) options->bios_path = value;
    else if (is(argument, "--bios")) options->bios = value;
    else if (is(argument, "--record")) options->record_path = value;
    else if (is(argument, "--frames")) options->frames = std::strtol(value, nullptr, 10);
    else if (is(argument, "--input")) options->input_path = value;
    else if (is(argument, "--dump-misses")) options->dump_misses_path = value;
    else if (is(argument, "--scale")) options->scale = int32_t(std::strtol(value, nullptr, 10));
    else if (is(argument, "--wav")) options->wav_path = value;
    else if (is(argument, "--screenshot")) {
        // The value has the form "N:FILE". strtol reads N and stops at the colon, and the path is
        // everything after the first colon, pointing into the argument itself. For example,
        // "120:shot.png" gives frame 120 and path "shot.png".
        const char* colon = std::strchr(value, ':');
        // A value without a colon makes the whole command line wrong, and so does a 65th request
        // once all 64 slots are taken.
        if (!colon || options->screenshot_count == max_screenshots) return value_result::wrong;
        screenshot_request& request = options->screenshots[options->screenshot_count++];
        request.frame = std::strtol(value, nullptr, 10);
        request.path = colon + 1;
    } else {
        return value_result::not_an_option;
    }
    return value_result::taken;
}

}  // namespace

void print_usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [options]\n"
                 "  --rom-path DIR        game ROM files (default: roms)\n"
                 "  --bios-path DIR       system ROM files (default: the ROM path)\n"
                 "  --bios FILE           system ROM (default: kr-a2.sp1, ORS Asia/Europe)\n"
                 "  --headless            no window; run as fast as possible\n"
                 "  --record FILE.mp4     pipe frames to ffmpeg\n"
                 "  --frames N            stop after N frames\n"
                 "  --screenshot N:FILE   save frame N as PNG (repeatable)\n"
                 "  --input FILE          scripted input (see docs/running.md)\n"
                 "  --interp              run everything in the interpreter\n"
                 "  --verify              re-run every recompiled block in the interpreter and compare\n"
                 "  --dump-misses FILE    write interpreted entry points for the recompiler\n"
                 "  --scale N             window scale (default 3)\n"
                 "  --fullscreen          fullscreen, 4:3 letterboxed\n"
                 "  --wav FILE            write the audio to a WAV file\n"
                 "  --mute                no sound from the window\n",
                 program);
}

int parse_options(int argc, char** argv, run_options* options) {
    // The usage text falls back to this name when the argument vector has no program name.
    const char* program = argc > 0 && argv[0] ? argv[0] : "tessmark";
    set_defaults(options);
    int i = 1;
    while (i < argc) {
        const char* argument = argv[i];
        if (take_flag(argument, options)) {
            i += 1;
            continue;
        }
        // A value option is tried only when a next argument exists, so a value option given last
        // falls through to the usage text.
        if (i + 1 < argc) {
            value_result result = take_value(argument, argv[i + 1], options);
            if (result == value_result::wrong) {
                print_usage(program);
                return 2;
            }
            if (result == value_result::taken) {
                i += 2;
                continue;
            }
        }
        // The first argument that matches nothing decides.
        print_usage(program);
        // Help is handled as an unmatched argument: the usage text is printed first, and then only
        // these two arguments exit with success. Any other unmatched argument returns 2.
        if (is(argument, "--help") || is(argument, "-h")) std::exit(0);
        return 2;
    }
    // This is done after the loop, so --bios-path defaults to the final --rom-path wherever the
    // two options appear.
    if (!options->bios_path) options->bios_path = options->rom_path;
    return 0;
}

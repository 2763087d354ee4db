// The command line: the run's options and the usage text.
#pragma once

#include <cstdint>

constexpr int max_screenshots = 64;

struct screenshot_request {
    int64_t frame;
    const char* path;
};

// Strings point into the argument vector; nothing is copied.
struct run_options {
    const char* rom_path;
    const char* bios_path;
    const char* bios;
    int headless;
    const char* record_path;
    int64_t frames;  // -1: no limit
    screenshot_request screenshots[max_screenshots];
    int screenshot_count;
    const char* input_path;
    int interp;
    int verify;
    const char* dump_misses_path;
    int32_t scale;
    int fullscreen;
    const char* wav_path;
    int mute;
};

void print_usage(const char* program);
// Fills options from the arguments; 0, or 2 after the usage text for a wrong
// command line. --help and -h print the usage text and exit the process with 0.
int parse_options(int argc, char** argv, run_options* options);

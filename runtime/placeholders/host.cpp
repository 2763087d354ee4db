// Placeholder host shell until the real one is in the tree: no window, no sound, no
// capture files; the run goes on headless.
#include <cstdio>

#include "host/host.h"

void host_startup() {}
int host_open(const char*, int, int, int headless, const char* record_path) {
    if (!headless) std::fputs("warning: no window in this build; running headless\n", stderr);
    if (record_path) std::fprintf(stderr, "warning: no recording in this build; %s not written\n", record_path);
    return 0;
}
void host_set_mute() {}
int host_frame(const uint32_t*, uint8_t*) { return 1; }
void host_audio(const int16_t*, unsigned) {}
void host_close() {}
int wav_open(const char* path) {
    std::fprintf(stderr, "warning: no WAV writer in this build; %s not written\n", path);
    return 0;
}
int png_write(const char*, const uint32_t*, int, int) { return -1; }

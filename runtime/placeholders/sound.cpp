// Placeholder sound system until the real one is in the tree: silent latches.
#include "sound/sound.h"

int sound_init(const uint8_t*, uint64_t, const uint8_t*, const uint8_t* const*, const uint64_t*, int) {
    return 0;
}
void sound_reset() {}
void sound_select_rom(int) {}
void sound_catch_up() {}
uint64_t sound_fetch_audio(int16_t*, uint64_t) { return 0; }
void sound_shutdown() {}
void sound_write_command(uint32_t) {}
uint32_t sound_read_reply() { return 0; }

// The reset of the board's parts, shared by power-on and the watchdog reset.
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/driver.h"
#include "sound/sound.h"
#include "video/palette.h"
#include "video/video.h"

void board_reset() {
    pending_irq = 4;
    bus_reset();
    video_reset();
    palette_select_bank(0);
    video_select_fix(1);
    sound_select_rom(1);
    sound_reset();
    cpu_reset();
    watchdog_deadline = cycle_count + watchdog_period;
}

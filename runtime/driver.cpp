// The runtime driver: command line, start-up in a fixed order, power-on, the frame
// loop and the shutdown.
#include "runtime/driver.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/io.h"
#include "runtime/options.h"
#include "runtime/script.h"
#include "sound/sound.h"
#include "video/palette.h"
#include "video/video.h"

uint32_t frame_pixels[frame_width * frame_height];

namespace {

// Lines are numbered -16 to 247; 0-223 are visible; the vertical blank comes 574
// cycles into line 224.
constexpr int first_line = -16;
constexpr int last_line = 247;
constexpr int vblank_line = 224;
constexpr int vblank_delay = 574;

run_options options;
rom_set roms;  // held for the whole run; the subsystems keep pointers into it
input_state frame_input;  // this frame's input, zeroed before host_frame fills it
int16_t audio_frames[max_audio_frames * 2];

int64_t line_start(int64_t frame_start, int line) {
    return frame_start + int64_t(line - first_line) * line_cycles;
}

void run_one_frame(int64_t frame) {
    int64_t start = frame_start_cycle;
    for (int line = first_line; line <= last_line; ++line) {
        run_until(line_start(start, line));
        if (line >= 0 && line < frame_height) {
            video_render_line(line, frame_pixels + line * frame_width);
        } else if (line == vblank_line) {
            run_until(line_start(start, vblank_line) + vblank_delay);
            video_vblank();
        }
    }
    // Line 247 runs with the next frame's start already in place, so the video's
    // line counter reads it as the last line of this frame.
    frame_start_cycle = start + cycles_per_frame;
    run_until(start + cycles_per_frame);

    sound_catch_up();
    uint64_t count = sound_fetch_audio(audio_frames, max_audio_frames);
    host_audio(audio_frames, unsigned(count));

    for (int i = 0; i < options.screenshot_count; ++i) {
        const screenshot_request& request = options.screenshots[i];
        if (request.frame != frame) continue;
        if (png_write(request.path, frame_pixels, frame_width, frame_height) != 0)
            std::fprintf(stderr, "error: cannot write %s\n", request.path);
        else
            std::fprintf(stderr, "[tessmark] frame %" PRId64 " -> %s\n", frame, request.path);
    }
}

void shut_down() {
    std::memset(frame_input, 0, sizeof frame_input);
    host_frame(frame_pixels, frame_input);
    print_exec_stats();
    if (options.dump_misses_path) dump_misses(options.dump_misses_path);
    host_close();
    video_free();
    sound_shutdown();
}

}  // namespace

void power_on() {
    cycle_count = 0;
    frame_start_cycle = 0;
    bus_reset();
    video_reset();
    palette_select_bank(0);
    video_select_fix(1);
    sound_select_rom(1);
    sound_reset();
    cpu_reset();
    pending_irq = 4;
    watchdog_deadline = cycle_count + watchdog_period;
}

int run_frames(const run_options& run) {
    if (&run != &options) options = run;  // runtime_main hands in its own copy
    std::memset(frame_input, 0, sizeof frame_input);
    if (options.frames != 0) {
        for (int64_t frame = 0;; ++frame) {
            if (!host_frame(frame == 0 ? nullptr : frame_pixels, frame_input)) break;
            merge_script_events(frame, frame_input);
            io_set_input(frame_input);
            run_one_frame(frame);
            if (frame + 1 == options.frames) break;
            std::memset(frame_input, 0, sizeof frame_input);
        }
    }
    shut_down();
    return 0;
}

int runtime_main(int argc, char** argv, const rom_layout& layout, const entry_point* table,
                 uint64_t count) {
    host_startup();
    int status = parse_options(argc, argv, &options);
    if (status != 0) return status;

    if (options.input_path && read_input_script(options.input_path) != 0) return 1;
    if (load_rom_set(layout, options.rom_path, options.bios_path, options.bios, &roms) != 0)
        return 1;

    bus_init(bus_config{roms.program_rom, layout.program_rom_size, roms.system_rom, 1});
    io_init(1);
    int video_status = video_init(roms.sprite_rom, layout.sprite_rom_size, roms.fix_rom,
                                  roms.fix_size, roms.system_fix, roms.zoom_table,
                                  layout.fix_bank_kind);
    std::free(roms.sprite_rom);
    roms.sprite_rom = nullptr;
    if (video_status != 0) return 1;
    if (sound_init(roms.sound_rom, roms.sound_size, roms.system_sound, roms.sample_roms,
                   roms.sample_sizes, roms.sample_count) != 0)
        return 1;
    // Routines are valid only for the images they were made from: those of another
    // program or system ROM stay out of the slot tables.
    if (table == entry_table) {
        size_t usable = 0;
        table = usable_entry_points(roms.program_rom, layout.program_rom_size, roms.system_rom,
                                    &usable);
        count = usable;
    }
    int interp_only = options.interp || count == 0;
    install_entry_points(table, count, interp_only);
    set_verify(options.verify);
    if (host_open(layout.title, options.scale, options.fullscreen, options.headless,
                  options.record_path) != 0)
        return 1;
    if (options.mute) host_set_mute();
    if (options.wav_path && wav_open(options.wav_path) != 0) return 1;
    std::fprintf(stderr, "[tessmark] %s: %zu recompiled entry points%s\n", layout.short_name,
                 size_t(count), interp_only ? ", interpreter only" : "");

    power_on();
    return run_frames(options);
}

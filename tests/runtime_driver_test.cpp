// Start-up order, power-on, the frame loop's timing, screenshots and the shutdown,
// with recording stand-ins for the other subsystems.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/driver.h"
#include "runtime/io.h"
#include "tests/runtime_doubles.h"
#include "tests/runtime_fixtures.h"

namespace {

// Two entry points sharing an empty routine; the count passed to runtime_main decides how many of
// them the driver is told about, and it is 0 by default.
void noop_routine() {}
const entry_point two_entries[2] = {{0x000100, noop_routine}, {0x000200, noop_routine}};

struct run_result {
    int status;
    std::string messages;
};

class DriverTest : public ::testing::Test {
protected:
    // One complete ROM set is written once for the whole suite and reused by every test; it is
    // freed after the last test.
    static void SetUpTestSuite() {
        roms = new fixtures::temp_dir;
        fixtures::write_rom_set(roms->path(), fixtures::rom_set_sizes());
    }
    static void TearDownTestSuite() {
        delete roms;
        roms = nullptr;
    }
    // Clears every recording before each test; tests that run the program several times call
    // doubles::reset themselves between runs.
    void SetUp() override { doubles::reset(); }

    // Prepends the program name and the shared ROM folder; kept is static so the strings the argv
    // pointers point into outlive the call, and standard error is captured so its exact text can
    // be compared.
    run_result run(std::vector<std::string> arguments, uint64_t count = 0) {
        arguments.insert(arguments.begin(), {"tessmark", "--rom-path", roms->path()});
        static std::vector<std::string> kept;
        kept = arguments;
        std::vector<char*> argv;
        for (std::string& argument : kept) argv.push_back(argument.data());
        testing::internal::CaptureStderr();
        int status = runtime_main(int(argv.size()), argv.data(), game_layout, two_entries, count);
        return {status, testing::internal::GetCapturedStderr()};
    }

    // The calls from the first host_frame on.
    static std::vector<std::string> loop_calls() {
        // rfind(..., 0) == 0 is a starts-with test; with no host_frame at all the result is empty.
        for (size_t i = 0; i < doubles::calls.size(); ++i)
            if (doubles::calls[i].rfind("host_frame", 0) == 0)
                return {doubles::calls.begin() + long(i), doubles::calls.end()};
        return {};
    }

    static fixtures::temp_dir* roms;
};

fixtures::temp_dir* DriverTest::roms;

// How every run that reaches the frame loop ends: one last host_frame with pixels and a zeroed
// input record, then the statistics, then the host, video and sound closed in that order.
const std::vector<std::string> shutdown_calls = {
    "host_frame pixels 0000000000", "print_exec_stats", "host_close", "video_free",
    "sound_shutdown"};

TEST_F(DriverTest, StartsUpInOrderAndPowersOn) {
    // --frames 0 runs no frame, so the only host_frame is the last one in shutdown_calls.
    run_result result = run({"--headless", "--frames", "0", "--mute", "--wav", "w.wav",
                             "--scale", "2"});
    ASSERT_EQ(result.status, 0) << result.messages;
    EXPECT_EQ(result.messages, "[tessmark] kzdr1: 0 recompiled entry points, interpreter only\n");
    // 4096 is the size of 417-s1.s1 and 65536 that of 417-m1.m1 in rom_set_sizes; install gets
    // count 0 with interp_only 1, and host_open gets scale 2, no fullscreen, headless, and no
    // record file; mute and WAV follow host_open, and the power-on resets come last.
    std::vector<std::string> expected = {
        "host_startup", "video_init 29360128 4096 0", "sound_init 65536 3",
        "install_entry_points 0 1", "set_verify 0", "host_open Iron Lantern Brawl 2 0 1 -",
        "host_set_mute", "wav_open w.wav", "video_reset", "palette_select_bank 0",
        "video_select_fix 1", "sound_select_rom 1", "sound_reset"};
    expected.insert(expected.end(), shutdown_calls.begin(), shutdown_calls.end());
    EXPECT_EQ(doubles::calls, expected);

    // The CPU came out of reset through the system vectors, byte-swapped at loading.
    auto swapped_long = [](uint64_t offset) {
        uint32_t value = 0;
        for (uint64_t i = 0; i < 4; ++i)
            value = value << 8 | fixtures::fill_byte("kr-a2.sp1", offset + (i ^ 1));
        return value;
    };
    EXPECT_EQ(cpu.a[7], swapped_long(0));
    EXPECT_EQ(cpu.pc, swapped_long(4));
    EXPECT_EQ(cpu.s, 1);
    EXPECT_EQ(cpu.ipl, 7);
    EXPECT_EQ(pending_irq, 4);
    EXPECT_EQ(cycle_count, 0);
    EXPECT_EQ(frame_start_cycle, 0);
    // The watchdog deadline lies one period after cycle 0.
    EXPECT_EQ(watchdog_deadline, watchdog_period);
}

TEST_F(DriverTest, StartupLineFollowsTheTableAndTheOptions) {
    struct line_case { std::vector<std::string> arguments; uint64_t count; std::string line; std::string install; };
    // Without --interp a count of 2 installs with interp_only 0, while the empty table earlier
    // gave 1, so interp_only is set either by --interp or by a count of 0.
    const line_case cases[] = {
        {{}, 2, "[tessmark] kzdr1: 2 recompiled entry points\n", "install_entry_points 2 0"},
        {{"--interp"}, 2, "[tessmark] kzdr1: 2 recompiled entry points, interpreter only\n",
         "install_entry_points 2 1"},
        {{"--verify", "--record", "r.mp4", "--fullscreen"}, 2,
         "[tessmark] kzdr1: 2 recompiled entry points\n", "install_entry_points 2 0"},
    };
    for (const line_case& c : cases) {
        doubles::reset();
        std::vector<std::string> arguments = c.arguments;
        // --dump-misses is added to every case and must give exactly one dump_misses call per run.
        arguments.insert(arguments.end(), {"--frames", "0", "--dump-misses", "m.txt"});
        run_result result = run(arguments, c.count);
        ASSERT_EQ(result.status, 0);
        EXPECT_EQ(result.messages, c.line);
        EXPECT_EQ(doubles::calls_starting("install").at(0), c.install);
        EXPECT_EQ(doubles::calls_starting("dump_misses"), std::vector<std::string>{"dump_misses m.txt"});
    }
    // These two checks see only the last case because calls are not cleared after the loop:
    // --verify sets set_verify 1, and host_open gets the default scale 3, fullscreen 1, a window
    // rather than headless, and r.mp4.
    EXPECT_EQ(doubles::calls_starting("set_verify"), std::vector<std::string>{"set_verify 1"});
    EXPECT_EQ(doubles::calls_starting("host_open"),
              std::vector<std::string>{"host_open Iron Lantern Brawl 3 1 0 r.mp4"});
}

// When host_open fails, the run ends with status 1 and no message, before any power-on reset.
TEST_F(DriverTest, HostAndWavFailuresEndBeforeTheStartupLine) {
    doubles::host_open_result = -1;
    run_result result = run({"--frames", "1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.messages, "");
    EXPECT_TRUE(doubles::calls_starting("video_reset").empty());

    doubles::reset();
    // A failed WAV open also ends with 1, after host_open, without closing the host or printing
    // statistics.
    doubles::wav_open_result = -1;
    result = run({"--frames", "1", "--wav", "/nonexistent/w.wav"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.messages, "");
    EXPECT_TRUE(doubles::calls_starting("host_close").empty());
    EXPECT_TRUE(doubles::calls_starting("print_exec_stats").empty());
}

TEST_F(DriverTest, FramesRunLineByLineAtFixedCycles) {
    doubles::audio_count = 938;
    run_result result = run({"--headless", "--frames", "2"});
    ASSERT_EQ(result.status, 0);

    std::vector<std::string> expected;
    for (int64_t frame = 0; frame < 2; ++frame) {
        int64_t start = frame * cycles_per_frame;
        // The first host_frame has no picture yet, so its pixels are null.
        expected.push_back(std::string("host_frame ") + (frame ? "pixels" : "null") + " 0000000000");
        auto until = [&](int64_t cycle, int64_t frame_start) {
            return "run_until " + std::to_string(cycle) + " fs=" + std::to_string(frame_start);
        };
        for (int line = -16; line <= 247; ++line) {
            int64_t line_cycle = start + (line + 16) * 768;
            expected.push_back(until(line_cycle, start));
            if (line >= 0 && line < 224)
                expected.push_back("render " + std::to_string(line) + " @" + std::to_string(line_cycle));
            if (line == 224) {
                expected.push_back(until(start + 240 * 768 + 574, start));
                expected.push_back("video_vblank @" + std::to_string(start + 184894));
            }
        }
        // The frame's last run already sees frame_start_cycle moved to the next frame's start;
        // then sound catches up, at most 4096 samples are fetched, and the 938 reported are handed
        // to the host.
        expected.push_back(until(start + 202752, start + 202752));
        expected.push_back("sound_catch_up @" + std::to_string(start + 202752));
        expected.push_back("sound_fetch_audio 4096");
        expected.push_back("host_audio 938");
    }
    expected.insert(expected.end(), shutdown_calls.begin(), shutdown_calls.end());
    EXPECT_EQ(loop_calls(), expected);
    EXPECT_EQ(frame_start_cycle, 2 * cycles_per_frame);
}

TEST_F(DriverTest, QuitEndsTheLoopAndTheLastFrameIsHandedOnceMore) {
    struct quit_case { int quit_call; int64_t frames; size_t host_frames; size_t renders; };
    // Worked counts: quitting on call 3 means three frames ran, giving 3 × 224 = 672 renders, and
    // the quit call plus the last one make 5 host_frames; a limit of 4 gives four calls inside the
    // loop, none once the limit is reached, plus the last one; -1 sets no limit here, so only the
    // quit ends the run.
    const quit_case cases[] = {
        {0, -1, 2, 0},      // quit in the first pass: nothing drawn
        {3, -1, 5, 672},    // three whole frames, then the quit
        {-1, 4, 5, 896},    // the frame limit
        {2, 5, 4, 448},
    };
    for (const quit_case& c : cases) {
        doubles::reset();
        doubles::quit_at_frame = c.quit_call;
        run_result result = run({"--headless", "--frames", std::to_string(c.frames)});
        ASSERT_EQ(result.status, 0);
        EXPECT_EQ(doubles::calls_starting("host_frame").size(), c.host_frames) << c.quit_call;
        EXPECT_EQ(doubles::calls_starting("render").size(), c.renders) << c.quit_call;
        // The last host_frame carries pixels even when nothing was drawn, and sound_shutdown is
        // always the final call.
        EXPECT_EQ(doubles::calls_starting("host_frame").back(), "host_frame pixels 0000000000");
        EXPECT_EQ(doubles::calls.back(), "sound_shutdown");
    }
}

TEST_F(DriverTest, ScreenshotsAreWrittenAfterTheirFrame) {
    // Screenshots come out by frame and, within one frame, in option order, so b.png comes before
    // c.png; frame 9 is never reached, so it writes nothing and gives no message.
    run_result result = run({"--headless", "--frames", "2", "--screenshot", "1:b.png",
                             "--screenshot", "0:a.png", "--screenshot", "1:c.png",
                             "--screenshot", "9:never.png"});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.messages,
              "[tessmark] kzdr1: 0 recompiled entry points, interpreter only\n"
              "[tessmark] frame 0 -> a.png\n"
              "[tessmark] frame 1 -> b.png\n"
              "[tessmark] frame 1 -> c.png\n");
    EXPECT_EQ(doubles::calls_starting("png_write"),
              (std::vector<std::string>{"png_write a.png 320x224 row223=223",
                                        "png_write b.png 320x224 row223=223",
                                        "png_write c.png 320x224 row223=223"}));
    std::vector<std::string> calls = loop_calls();
    auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    // host_audio 0 (audio_count is 0 after reset) comes before the first png_write, so a
    // screenshot is taken after its frame's audio has been handed on.
    EXPECT_LT(at("host_audio 0"), at("png_write a.png 320x224 row223=223"));

    doubles::reset();
    // A failed PNG write is reported for each file but neither ends the run nor changes its
    // status.
    doubles::png_write_result = -1;
    result = run({"--headless", "--frames", "2", "--screenshot", "0:/x/a.png", "--screenshot",
                  "1:/x/b.png"});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.messages,
              "[tessmark] kzdr1: 0 recompiled entry points, interpreter only\n"
              "error: cannot write /x/a.png\n"
              "error: cannot write /x/b.png\n");
}

TEST_F(DriverTest, ScriptInputReachesThePortsEachFrame) {
    fixtures::temp_dir dir;
    fixtures::write_text(dir.file("script.txt"), "1 a\n3-3 coin\n");
    struct frame_case { int frames; uint32_t player1; uint32_t coins; };
    // After N frames the ports hold what the last frame set: a (bit 4) reads low from two frames
    // up to seven and clears at eight, and coin bit 0 is low only after four frames, matching the
    // single frame of 3-3.
    const frame_case cases[] = {{1, 0xFF, 0x07}, {2, 0xEF, 0x07}, {4, 0xEF, 0x06},
                                {7, 0xEF, 0x07}, {8, 0xFF, 0x07}};
    for (const frame_case& c : cases) {
        doubles::reset();
        run_result result = run({"--headless", "--frames", std::to_string(c.frames), "--input",
                                 dir.file("script.txt")});
        ASSERT_EQ(result.status, 0) << result.messages;
        EXPECT_EQ(io_read8(0x300000), c.player1) << c.frames;
        EXPECT_EQ(io_read8(0x320001) & 0x07, c.coins) << c.frames;
        // The host always gets a zeroed record; the script is merged after it.
        for (const std::string& call : doubles::calls_starting("host_frame"))
            EXPECT_EQ(call.substr(call.size() - 10), "0000000000");
    }

    doubles::reset();
    fixtures::write_text(dir.file("bad.txt"), "1 a\n2 jump\n");
    // A bad script stops the run right after host_startup, before any ROM or subsystem is touched,
    // and the message gives the file and line.
    run_result result = run({"--input", dir.file("bad.txt")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.messages, dir.file("bad.txt") + ":2: unknown button 'jump'\n");
    EXPECT_EQ(doubles::calls, std::vector<std::string>{"host_startup"});
}

}  // namespace

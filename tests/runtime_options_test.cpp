// The command line and the input script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/options.h"
#include "runtime/script.h"
#include "tests/runtime_fixtures.h"

namespace {

struct parsed {
    int status;
    run_options options;
    std::string messages;
};

// Prepends the program name as argv[0] and keeps the strings in a static vector so pointers stored
// in the options outlive this call; each call reassigns kept, so string pointers from an earlier
// result must be read before the next parse.
parsed parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "tessmark");
    static std::vector<std::string> kept;  // the options point into the arguments
    kept = arguments;
    std::vector<char*> argv;
    // std::string::data() gives a writable char* here, matching the char** that parse_options
    // takes.
    for (std::string& argument : kept) argv.push_back(argument.data());
    parsed result{};
    // Capturing stderr keeps usage and error text out of the test log and lets the tests check it.
    testing::internal::CaptureStderr();
    result.status = parse_options(int(argv.size()), argv.data(), &result.options);
    result.messages = testing::internal::GetCapturedStderr();
    return result;
}

// Maps a null option string to "(none)" so unset paths compare as text; building a std::string
// from a null pointer is undefined.
std::string text(const char* value) { return value ? value : "(none)"; }

// With no arguments both search paths are "roms", the BIOS is "kr-a2.sp1", frames is -1, scale is
// 3, every flag and the screenshot count are zero, and every output path is null.
TEST(OptionsTest, DefaultsAndValues) {
    parsed none = parse({});
    ASSERT_EQ(none.status, 0);
    EXPECT_EQ(text(none.options.rom_path), "roms");
    EXPECT_EQ(text(none.options.bios_path), "roms");
    EXPECT_EQ(text(none.options.bios), "kr-a2.sp1");
    EXPECT_EQ(none.options.frames, -1);
    EXPECT_EQ(none.options.scale, 3);
    // The flags are summed as integers so one check proves all of them zero.
    EXPECT_EQ(none.options.headless + none.options.interp + none.options.verify +
                  none.options.fullscreen + none.options.mute + none.options.screenshot_count, 0);
    EXPECT_EQ(text(none.options.record_path) + text(none.options.input_path) +
                  text(none.options.dump_misses_path) + text(none.options.wav_path),
              "(none)(none)(none)(none)");

    // Every option is given once, with --bios-path before --rom-path, so a later --rom-path must
    // not overwrite an explicit BIOS path.
    parsed all = parse({"--headless", "--bios", "b.sp1", "--frames", "120", "--record", "r.mp4",
                        "--input", "s.txt", "--interp", "--verify", "--dump-misses", "m.txt",
                        "--scale", "2", "--fullscreen", "--wav", "w.wav", "--mute",
                        "--bios-path", "sys", "--rom-path", "game"});
    ASSERT_EQ(all.status, 0) << all.messages;
    const run_options& o = all.options;
    EXPECT_EQ(text(o.rom_path) + " " + text(o.bios_path) + " " + text(o.bios), "game sys b.sp1");
    EXPECT_EQ(text(o.record_path) + " " + text(o.input_path) + " " + text(o.dump_misses_path) +
                  " " + text(o.wav_path),
              "r.mp4 s.txt m.txt w.wav");
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.scale, 2);
    EXPECT_EQ(o.headless + o.interp + o.verify + o.fullscreen + o.mute, 5);
}

// An option's value is the next argument taken verbatim, even when it looks like an option.
// --frames reads leading digits only, so "abc" and "--headless" give 0 and "12x" gives 12. A
// repeated option keeps its last value, and bios_path follows rom_path unless --bios-path appears
// anywhere.
TEST(OptionsTest, ValuesAreTakenAsTheyCome) {
    struct value_case { std::vector<std::string> arguments; int64_t frames; int headless; std::string rom, bios_path; };
    const value_case cases[] = {
        {{"--frames", "--headless"}, 0, 0, "roms", "roms"},
        {{"--frames", "abc"}, 0, 0, "roms", "roms"},
        {{"--frames", "12x"}, 12, 0, "roms", "roms"},
        {{"--frames", "5", "--frames", "7"}, 7, 0, "roms", "roms"},
        {{"--rom-path", "--bios-path"}, -1, 0, "--bios-path", "--bios-path"},
        {{"--bios-path", "s", "--rom-path", "g"}, -1, 0, "g", "s"},
        {{"--headless", "--rom-path", "dir"}, -1, 1, "dir", "dir"},
    };
    for (const value_case& c : cases) {
        parsed result = parse(c.arguments);
        // Non-numeric frame values are not errors: the status stays 0.
        ASSERT_EQ(result.status, 0) << c.arguments[0];
        EXPECT_EQ(result.options.frames, c.frames);
        EXPECT_EQ(result.options.headless, c.headless);
        EXPECT_EQ(text(result.options.rom_path), c.rom);
        EXPECT_EQ(text(result.options.bios_path), c.bios_path);
    }
}

// Each --screenshot value splits at its first colon: "120:a:b.png" gives frame 120 and path
// "a:b.png", "x.png:5" gives frame 0 and path "5" because its prefix has no digits, and
// "-3:neg.png" keeps the negative frame; entries stay in command-line order.
TEST(OptionsTest, ScreenshotsKeepOrderAndSplitAtTheFirstColon) {
    parsed result = parse({"--screenshot", "120:a:b.png", "--screenshot", "x.png:5",
                           "--screenshot", "-3:neg.png"});
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.options.screenshot_count, 3);
    EXPECT_EQ(result.options.screenshots[0].frame, 120);
    EXPECT_EQ(text(result.options.screenshots[0].path), "a:b.png");
    EXPECT_EQ(result.options.screenshots[1].frame, 0);
    EXPECT_EQ(text(result.options.screenshots[1].path), "5");
    EXPECT_EQ(result.options.screenshots[2].frame, -3);

    // Sixty-four screenshots are accepted and a sixty-fifth makes parsing fail with 2, so the
    // table holds 64 entries.
    std::vector<std::string> many;
    for (int i = 0; i < 64; ++i) {
        many.push_back("--screenshot");
        many.push_back(std::to_string(i) + ":f" + std::to_string(i));
    }
    // Parse runs anew for each check because every call reuses the same kept strings.
    EXPECT_EQ(parse(many).status, 0);
    EXPECT_EQ(parse(many).options.screenshots[63].frame, 63);
    many.push_back("--screenshot");
    many.push_back("64:f");
    EXPECT_EQ(parse(many).status, 2);
}

// Each case is refused with 2: a value missing at the end, a screenshot without a colon, bundled
// short flags, wrong case, an unfinished long name (no prefix matching), a positional argument, a
// lone "-", and an unknown option met before --help.
TEST(OptionsTest, WrongCommandLinesPrintUsageAndGiveTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--frames"}, {"--headless", "--frames"}, {"--screenshot", "nocolon.png"},
        {"-hx"}, {"--HELP"}, {"--headles"}, {"roms"}, {"--bogus", "--help"}, {"-"},
    };
    for (const auto& arguments : cases) {
        parsed result = parse(arguments);
        EXPECT_EQ(result.status, 2) << arguments.back();
        // rfind from position 0 only matches at the start, so this checks that the usage line
        // comes first.
        EXPECT_EQ(result.messages.rfind("usage: tessmark [options]\n", 0), 0u) << arguments.back();
    }
}

// Help is acted on when reached: --headless before it is accepted, the --bogus after it is never
// looked at, and the process exits with 0 and prints the usage on stderr.
TEST(OptionsDeathTest, HelpExitsWithZero) {
    for (const char* help : {"-h", "--help"}) {
        // Writable char arrays are used because argv entries are char*; the help text is a
        // literal, hence the const_cast.
        char program[] = "tessmark", headless[] = "--headless", bogus[] = "--bogus";
        char* argv[] = {program, headless, const_cast<char*>(help), bogus};
        run_options options;
        // EXPECT_EXIT runs the call in a child process and matches a regex against its stderr, so
        // the brackets are escaped.
        EXPECT_EXIT(parse_options(4, argv, &options), testing::ExitedWithCode(0),
                    "usage: tessmark \\[options\\]");
    }
}

struct script_result {
    int status;
    std::string messages;
};

// Writes the text to script.txt in the test's folder, replacing earlier content, and loads it
// while capturing stderr.
script_result read_script(const fixtures::temp_dir& dir, const std::string& text) {
    std::string path = dir.file("script.txt");
    fixtures::write_text(path, text);
    testing::internal::CaptureStderr();
    int status = read_input_script(path.c_str());
    return {status, testing::internal::GetCapturedStderr()};
}

// Starts from ten zero bytes so the result shows only what the script events for that frame add.
std::vector<uint8_t> input_at(int64_t frame) {
    std::vector<uint8_t> input(10, 0);
    merge_script_events(frame, input.data());
    return input;
}

// A numbered line holds "first[-last] buttons", with + joining button names and # starting a
// comment; blank lines and lines that do not start with a number are skipped without a message.
TEST(ScriptTest, LinesBecomeEventsOverTheirFrames) {
    fixtures::temp_dir dir;
    script_result result = read_script(dir,
        "# a comment line\n"
        "100 start\n"
        "300-300 a+b   # trailing comment\n"
        "   \n"
        "0-59 coin\n"
        "10 a b\n"
        "20 a++b\n"
        "30 +\n"
        "50 up\n"
        "48-52 p2a+p2down+select+start2+coin2+service+test+d\n"
        "-5--1 right\n"
        "70-60 left\n"
        "nothing here\n");
    ASSERT_EQ(result.status, 0) << result.messages;
    EXPECT_EQ(result.messages, "");
    // Ten events: one for each numbered line, including "30 +", which presses nothing, and the
    // reversed 70-60 range, while "nothing here" adds none.
    EXPECT_EQ(script_event_count(), 10u);

    struct expectation { int64_t frame; std::vector<uint8_t> input; };
    // A single frame number lasts six frames ("100 start" holds from 100 to 105, not at 106),
    // while an explicit range is exact (300-300). From these rows, a sets 0x10 and b sets 0x20 in
    // byte 0, start is byte 2, coin is byte 6 and right is 0x08 in byte 0. An empty name between
    // "++" is ignored, and text after a space is not read as another button.
    const expectation cases[] = {
        {99, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {100, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {105, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {106, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {300, {0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {301, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {59, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {12, {0x10, 0, 0, 0, 0, 0, 1, 0, 0, 0}},   // "10 a b": only a
        {22, {0x30, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {33, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},      // "30 +" presses nothing
        {50, {0x81, 0x12, 0, 1, 1, 0, 1, 1, 1, 1}},
        {-3, {0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {65, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},      // last below first: never
    };
    for (const expectation& c : cases) EXPECT_EQ(input_at(c.frame), c.input) << c.frame;

    // Merged on top of live input; byte 5 stays as it was.
    std::vector<uint8_t> live = {0x01, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    // Events are ORed in: 0x01 | 0x30 gives 0x31.
    merge_script_events(300, live.data());
    EXPECT_EQ(live, (std::vector<uint8_t>{0x31, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
}

// A bad line gives status 1 and one message "path:line: unknown button 'name'". Names are
// case-sensitive, line numbers count comment and blank lines, only the failing part of a + list is
// named, and "100-200" with no button list reports '-200'.
TEST(ScriptTest, UnknownButtonsNameTheLine) {
    fixtures::temp_dir dir;
    struct bad { std::string text; std::string message; };
    const bad cases[] = {
        {"10 Start\n", ":1: unknown button 'Start'\n"},
        {"# first\n\n100-200\n", ":3: unknown button '-200'\n"},
        {"1 a\n2 a+select2\n", ":2: unknown button 'select2'\n"},
        {std::string(300, ' ') + "5 up\n" + "7 p3a\n", ":3: unknown button 'p3a'\n"},
    };
    for (const bad& c : cases) {
        script_result result = read_script(dir, c.text);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.messages, dir.file("script.txt") + c.message);
    }

    // A script that cannot be opened also gives 1, with a "cannot open" message naming its path.
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_input_script(dir.file("absent.txt").c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error: cannot open " + dir.file("absent.txt") + "\n");
}

}  // namespace

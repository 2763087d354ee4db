// The tessmark program as a user runs it: usage text, exit codes and the messages of
// a ROM set that cannot be used.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "recompiled/entry_table.h"
#include "tests/runtime_fixtures.h"

namespace {

// What one run of the program left behind; status is -1 when it did not exit normally, for example
// when a signal ended it.
struct outcome {
    int status;
    std::string messages;  // standard error
    std::string output;    // standard output
};

// Runs the program with the arguments (already shell-quoted where needed) in dir.
outcome run_program(const std::string& arguments, const std::string& dir = ".") {
    // Holds the out and err capture files; the folder and both files are removed when run_program
    // returns, after they have been read.
    fixtures::temp_dir capture;
    // The command changes into dir first so relative defaults such as roms resolve there, and
    // takes standard input from /dev/null so the program can never wait on the terminal; arguments
    // are pasted in as given, so callers quote paths themselves.
    std::string command = "cd '" + dir + "' && '" TESSMARK_BINARY "' " + arguments + " >'" +
                          capture.file("out") + "' 2>'" + capture.file("err") + "' </dev/null";
    // std::system returns a wait status rather than the exit code, so WEXITSTATUS extracts it;
    // every expected status is 0 to 2, so a run ended by a signal never matches.
    int raw = std::system(command.c_str());
    int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return {status, fixtures::read_text(capture.file("err")), fixtures::read_text(capture.file("out"))};
}

// The exact standard error text every usage case must produce, compared byte for byte, so any
// change to the program's option help has to be repeated here.
std::string usage() {
    return "usage: " TESSMARK_BINARY " [options]\n"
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
           "  --mute                no sound from the window\n";
}

// Options are read left to right until one ends the run: --help before --bogus gives 0, --bogus
// before --help gives 2, an option missing its value or a --screenshot without N: gives 2, and
// neither -hx nor --HELP counts as help; each case writes the usage text to standard error and
// nothing to standard output.
TEST(CliTest, UsageTextAndExitCodes) {
    struct usage_case { std::string arguments; int status; };
    const usage_case cases[] = {
        {"--help", 0}, {"-h", 0}, {"--headless --help --bogus", 0}, {"--frames", 2},
        {"--headless --frames", 2}, {"-hx", 2}, {"--HELP", 2}, {"--bogus --help", 2},
        {"--screenshot nocolon.png", 2},
    };
    for (const usage_case& c : cases) {
        outcome result = run_program(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments;
        EXPECT_EQ(result.messages, usage()) << c.arguments;
        EXPECT_EQ(result.output, "") << c.arguments;
    }
}

// The run starts in the empty folder, so the default roms path is relative and every name keeps
// its roms/ prefix; the system ROM is listed there too because the BIOS path defaults to the ROM
// path, and the nine names must come in exactly this order, before one summary line.
TEST(CliTest, EmptyRomFolderNamesEveryMissingFile) {
    fixtures::temp_dir dir;
    outcome result = run_program("--headless", dir.path() + "/.");
    std::string expected;
    for (const char* name : {"417-p1.p1", "kr-a2.sp1", "qfix.qfix", "qm1.qm1", "900-lz.lz",
                             "233-c1.c1", "233-c2.c2", "417-s1.s1", "417-m1.m1"})
        expected += std::string("error: cannot open roms/") + name + "\n";
    expected += "error: missing ROM files; see docs/running.md for the expected set\n";
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.messages, expected);

    // find is used rather than equality because only the two paths matter: the system ROM is
    // looked for under --bios-path while the program ROM stays under --rom-path.
    result = run_program("--rom-path '" + dir.path() + "' --bios-path /nonexistent-bios");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.messages.find("error: cannot open /nonexistent-bios/kr-a2.sp1\n"),
              std::string::npos);
    EXPECT_NE(result.messages.find("error: cannot open " + dir.path() + "/417-p1.p1\n"),
              std::string::npos);
}

TEST(CliTest, StartupFailuresBeforeAnyRomIsRead) {
    fixtures::temp_dir dir;
    fixtures::write_text(dir.file("bad.txt"), "# warm-up\n10 Start\n");
    outcome result = run_program("--input '" + dir.file("bad.txt") + "' --rom-path /nonexistent");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.messages, dir.file("bad.txt") + ":2: unknown button 'Start'\n");

    // A missing script gets the same cannot-open form as a missing ROM, and it is the only message
    // even though the working folder has no roms folder.
    result = run_program("--input /nonexistent/script.txt");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.messages, "error: cannot open /nonexistent/script.txt\n");
}

TEST(CliTest, ShortSystemRomIsRefusedByItsName) {
    fixtures::temp_dir dir;
    auto sizes = fixtures::rom_set_sizes();
    // 0x1FFFF is one byte under 0x20000, the 128 KB the message names, so a single missing byte is
    // enough for the file to be refused.
    sizes["kr-a2.sp1"] = 0x1FFFF;
    fixtures::write_rom_set(dir.path(), sizes);
    outcome result = run_program("--rom-path '" + dir.path() + "' --headless --frames 1");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.messages, "error: kr-a2.sp1 is not a 128 KB system ROM\n");
}

TEST(CliTest, HeadlessRunWithACompleteSetEndsNormally) {
    fixtures::temp_dir dir;
    fixtures::write_rom_set(dir.path(), fixtures::rom_set_sizes());
    outcome result = run_program("--rom-path '" + dir.path() + "' --headless --interp --frames 3");
    EXPECT_EQ(result.status, 0) << result.messages;
    // Routines made from another ROM set (the demo's, say) are kept out, each source
    // with its warning, and the zero-filled set runs in the interpreter.
    std::string start;
    // The expected warnings are built from the same entry table that is linked into the program,
    // so the check holds whether that table is empty or records its sources.
    if (entry_table_count > 0 && entry_table_program_rom.present)
        start += "warning: the recompiled routines were made from another program ROM; it runs in the interpreter\n";
    if (entry_table_count > 0 && entry_table_system_rom.present)
        start += "warning: the recompiled routines were made from another system ROM; it runs in the interpreter\n";
    // The count is expected to be 0 whatever entry_table_count holds.
    start += "[tessmark] kzdr1: 0 recompiled entry points, interpreter only\n";
    // Only the start is compared because what follows depends on the frames run; the next check
    // still rules out an error line anywhere.
    EXPECT_EQ(result.messages.substr(0, start.size()), start) << result.messages;
    EXPECT_EQ(result.messages.find("error: "), std::string::npos) << result.messages;
}

}  // namespace

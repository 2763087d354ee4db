// The option parser on random argument vectors: the input split at NUL bytes gives
// the arguments after the program name. The parser must return 0 or 2, and every
// string it keeps must be one of the arguments (or a tail of one, for a screenshot
// path) or a default.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "runtime/options.h"

namespace {

// True when text is an argument itself (or, with tail set, lies inside one).
bool from_arguments(const char* text, const std::vector<char*>& argv, bool tail) {
    for (char* argument : argv) {
        if (text == argument) return true;
        if (tail && text > argument && text <= argument + std::strlen(argument)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words{"tessmark"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += char(data[i]);
        }
    }
    if (size) words.push_back(word);
    // --help and -h end the process with status 0 by design; the CLI tests cover them.
    for (std::string& w : words)
        if (w == "--help" || w == "-h") w = "-x";

    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    std::vector<char*> arguments = argv;
    argv.push_back(nullptr);

    run_options options;
    int result = parse_options(int(arguments.size()), argv.data(), &options);
    FUZZ_CHECK(result == 0 || result == 2);
    if (result != 0) return 0;

    FUZZ_CHECK(options.rom_path && options.bios_path && options.bios);
    FUZZ_CHECK(std::strcmp(options.rom_path, "roms") == 0 || from_arguments(options.rom_path, arguments, false));
    FUZZ_CHECK(options.bios_path == options.rom_path || from_arguments(options.bios_path, arguments, false));
    FUZZ_CHECK(std::strcmp(options.bios, "kr-a2.sp1") == 0 || from_arguments(options.bios, arguments, false));
    for (const char* value : {options.record_path, options.input_path, options.dump_misses_path, options.wav_path})
        FUZZ_CHECK(!value || from_arguments(value, arguments, false));
    FUZZ_CHECK(options.screenshot_count >= 0 && options.screenshot_count <= max_screenshots);
    for (int i = 0; i < options.screenshot_count; ++i) {
        const char* path = options.screenshots[i].path;
        FUZZ_CHECK(from_arguments(path, arguments, true) && path[-1] == ':');
    }
    for (int flag : {options.headless, options.interp, options.verify, options.fullscreen, options.mute})
        FUZZ_CHECK(flag == 0 || flag == 1);
    return 0;
}

// The input-script reader on random files. Reading must end with 0 or 1; after a
// successful read no event may press player 2's select (byte 5), and merging the
// events into a frame's input never clears a bit or touches byte 5.
#include <string>

#include "fuzz/fuzz_common.h"
#include "runtime/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = scratch_dir() + "/script.txt";
    write_file(path, data, size);
    int result = read_input_script(path.c_str());
    FUZZ_CHECK(result == 0 || result == 1);
    if (result != 0) return 0;

    const script_event* events = script_events();
    size_t count = script_event_count();
    FUZZ_CHECK(count == 0 || events);
    // One event at most per piece of 255 characters read.
    FUZZ_CHECK(count <= size / 2 + 1);
    for (size_t i = 0; i < count; ++i) {
        FUZZ_CHECK(events[i].input[5] == 0);
        for (int64_t frame : {events[i].first_frame, events[i].last_frame}) {
            uint8_t input[10] = {0, 0, 0, 0, 0, 0xA5, 0, 0, 0, 0x01};
            merge_script_events(frame, input);
            FUZZ_CHECK(input[5] == 0xA5 && (input[9] & 1));
        }
    }
    return 0;
}

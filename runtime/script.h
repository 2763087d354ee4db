// The input script: button presses on chosen frames, read once and merged into
// every frame's input.
#pragma once

#include <cstddef>
#include <cstdint>

struct script_event {
    int64_t first_frame;
    int64_t last_frame;  // included
    uint8_t input[10];   // laid out like the frame's input; byte 5 is always 0
};

// Reads the script at path, replacing any events read before; 0, or 1 after its message.
int read_input_script(const char* path);
// ORs every event that covers frame into input (bytes 0-4 and 6-9).
void merge_script_events(int64_t frame, uint8_t* input);
size_t script_event_count();
const script_event* script_events();

// The input script. One event a line, "#" starting a comment:
//   FIRST-LAST BUTTONS   the frames FIRST to LAST, both included
//   N BUTTONS            the six frames N to N + 5
// BUTTONS are names of button_table joined by "+"; a line in neither form is skipped.
#include "runtime/script.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// What a button sets in an event: kind 1 ORs the value into byte 0 (player 1),
// kind 2 into byte 1 (player 2); kinds 3-9 set bytes 2, 3, 4, 6, 7, 8, 9 to 1.
struct button {
    const char* name;
    uint32_t kind;
    uint32_t value;
};

const button button_table[] = {
    {"up", 1, 0x01},     {"down", 1, 0x02},     {"left", 1, 0x04},   {"right", 1, 0x08},
    {"a", 1, 0x10},      {"b", 1, 0x20},        {"c", 1, 0x40},      {"d", 1, 0x80},
    {"p2up", 2, 0x01},   {"p2down", 2, 0x02},   {"p2left", 2, 0x04}, {"p2right", 2, 0x08},
    {"p2a", 2, 0x10},    {"p2b", 2, 0x20},      {"p2c", 2, 0x40},    {"p2d", 2, 0x80},
    {"start", 3, 0},     {"start2", 4, 0},      {"select", 5, 0},    {"coin", 6, 0},
    {"coin2", 7, 0},     {"service", 8, 0},     {"test", 9, 0},
};

// The input byte that each kind sets, by kind 1-9.
const int kind_byte[10] = {-1, 0, 1, 2, 3, 4, 6, 7, 8, 9};

script_event* events;
size_t event_count;

const button* find_button(const char* name) {
    for (const button& entry : button_table)
        if (std::strcmp(entry.name, name) == 0) return &entry;
    return nullptr;
}

// Grows the list by one record; it lives for the whole run.
void append_event(const script_event& event) {
    void* grown = std::realloc(events, (event_count + 1) * sizeof(script_event));
    if (!grown) std::abort();
    events = static_cast<script_event*>(grown);
    events[event_count++] = event;
}

}  // namespace

int read_input_script(const char* path) {
    std::free(events);
    events = nullptr;
    event_count = 0;

    std::FILE* file = std::fopen(path, "r");
    if (!file) {
        std::fprintf(stderr, "error: cannot open %s\n", path);
        return 1;
    }
    char line[256];
    int line_number = 0;
    while (std::fgets(line, sizeof line, file)) {
        ++line_number;
        if (char* comment = std::strchr(line, '#')) *comment = '\0';

        script_event event{};
        long first = 0, last = 0, frame = 0;
        char word[200];
        if (std::sscanf(line, "%ld-%ld %199s", &first, &last, word) == 3) {
            event.first_frame = first;
            event.last_frame = last;
        } else if (std::sscanf(line, "%ld %199s", &frame, word) == 2) {
            event.first_frame = frame;
            // Saturates rather than overflow for a frame number near the top of the range.
            event.last_frame = frame > INT64_MAX - 5 ? INT64_MAX : frame + 5;
        } else {
            continue;
        }

        for (char* name = std::strtok(word, "+"); name; name = std::strtok(nullptr, "+")) {
            const button* entry = find_button(name);
            if (!entry) {
                std::fprintf(stderr, "%s:%d: unknown button '%s'\n", path, line_number, name);
                std::fclose(file);
                return 1;
            }
            int byte = kind_byte[entry->kind];
            if (entry->kind <= 2)
                event.input[byte] |= uint8_t(entry->value);
            else
                event.input[byte] = 1;
        }
        append_event(event);
    }
    // A folder opens like a file but cannot be read: it is no script.
    if (std::ferror(file)) {
        std::fprintf(stderr, "error: cannot open %s\n", path);
        std::fclose(file);
        return 1;
    }
    std::fclose(file);
    return 0;
}

void merge_script_events(int64_t frame, uint8_t* input) {
    for (size_t i = 0; i < event_count; ++i) {
        const script_event& event = events[i];
        if (frame < event.first_frame || frame > event.last_frame) continue;
        for (int byte = 0; byte < 10; ++byte)
            if (byte != 5) input[byte] |= event.input[byte];
    }
}

size_t script_event_count() { return event_count; }

const script_event* script_events() { return events; }

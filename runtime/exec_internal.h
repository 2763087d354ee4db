// State shared by the execution core's own files (slot tables, dispatcher, miss list).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t miss_bitmap_bytes = 0x22000;  // one bit per slot of the three tables
extern uint8_t* miss_bitmap;

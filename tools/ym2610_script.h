// Runs a YM2610 register script (the format of the reference renders) through the
// chip model, driven as the sound system drives it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ym2610_script_result {
    std::vector<int32_t> frames;     // left, right, SSG per frame
    std::vector<uint8_t> reads;      // one byte per `r` line
    std::string error;               // empty on success
};

// Reads the script at path (and its `rom` file beside it) and renders it.
ym2610_script_result ym2610_run_script(const std::string &path);

// The calendar chip, timed by cycle_count with the 68000 at 12 MHz.
//
// Pin write: data := bit 0; on a clock rising edge the data bit enters the command
// register at bit 3 (and, in mode 1, the time register at bit 47); on a strobe rising
// edge the command becomes the mode:
//   3        load the time register with the present time
//   4-7      time pulse at 64, 256, 2048, 4096 Hz
//   8-11     time pulse every 1, 10, 30, 60 seconds
//   others   nothing (the time cannot be set)
// Outputs: bit 6 the time pulse, (cycle_count / half period) & 1; bit 7 in mode 1 the
// time register's bit 0, otherwise a 1 Hz square wave.
#include "runtime/calendar.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "runtime/cpu.h"

namespace {

constexpr int64_t cpu_hz = 12000000;
constexpr int64_t reset_half_period = 93750;  // 64 Hz
constexpr uint8_t mode_shift = 1;
constexpr uint8_t mode_load = 3;

struct rtc_state {
    uint32_t data_pin;
    uint32_t previous_clock;
    uint32_t previous_strobe;
    uint8_t command;
    uint8_t mode;
    uint64_t shift_register;
    int64_t half_period;
};

rtc_state rtc = {0, 0, 0, 0, 0, 0, reset_half_period};

// Two decimal digits, cut to 8 bits (unsigned arithmetic: odd inputs stay defined).
uint64_t bcd(int value) { return (uint32_t(value / 10) << 4 | uint32_t(value % 10)) & 0xFF; }

uint64_t pack_time(int year, int month, int day, int weekday, int hour, int minute, int second) {
    return bcd(second) | bcd(minute) << 8 | bcd(hour) << 16 | bcd(day) << 24 |
           uint64_t(weekday & 0xF) << 32 | uint64_t(month & 0xF) << 36 | bcd(year % 100) << 40;
}

// 0 = Sunday. In 64 bits: OV_RTC may give any int as the year, and the sum of its
// parts must not overflow.
int day_of_week(int year, int month, int day) {
    static const int month_offset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    int64_t y = month < 3 ? int64_t(year) - 1 : year;
    return int((y + y / 4 - y / 100 + y / 400 + month_offset[month - 1] + day) % 7);
}

void set_pulse_for_mode(uint8_t mode) {
    static const int64_t pulse_hz[4] = {64, 256, 2048, 4096};
    static const int64_t pulse_seconds[4] = {1, 10, 30, 60};
    if (mode >= 4 && mode <= 7) rtc.half_period = (cpu_hz / pulse_hz[mode - 4]) / 2;
    if (mode >= 8 && mode <= 11) rtc.half_period = pulse_seconds[mode - 8] * (cpu_hz / 2);
}

}  // namespace

uint64_t rtc_now() {
    const char* fixed = std::getenv("OV_RTC");
    if (fixed && *fixed) {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        int fields = std::sscanf(fixed, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute,
                                 &second);
        if (fields >= 3 && month >= 1 && month <= 12 && day >= 1 && day <= 31)
            return pack_time(year, month, day, day_of_week(year, month, day), hour, minute,
                             second);
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return pack_time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
                     local.tm_hour, local.tm_min, local.tm_sec);
}

void rtc_reset() {
    rtc.data_pin = 0;
    rtc.previous_clock = 0;
    rtc.previous_strobe = 0;
    rtc.command = 0;
    rtc.mode = 0;
    rtc.half_period = reset_half_period;
    rtc.shift_register = rtc_now();
}

void rtc_write_pins(uint32_t pins) {
    uint32_t clock = (pins >> 1) & 1;
    uint32_t strobe = (pins >> 2) & 1;
    rtc.data_pin = pins & 1;
    if (clock && !rtc.previous_clock) {
        rtc.command = uint8_t((rtc.command >> 1) | (rtc.data_pin << 3));
        if (rtc.mode == mode_shift)
            rtc.shift_register = (rtc.shift_register >> 1) | uint64_t(rtc.data_pin) << 47;
    }
    if (strobe && !rtc.previous_strobe) {
        rtc.mode = rtc.command & 0xF;
        if (rtc.mode == mode_load) rtc.shift_register = rtc_now();
        set_pulse_for_mode(rtc.mode);
    }
    rtc.previous_clock = clock;
    rtc.previous_strobe = strobe;
}

uint32_t rtc_output_bits() {
    uint32_t pulse = uint32_t((cycle_count / rtc.half_period) & 1);
    uint32_t data = rtc.mode == mode_shift ? uint32_t(rtc.shift_register & 1)
                                           : uint32_t((cycle_count / (cpu_hz / 2)) & 1);
    return pulse << 6 | data << 7;
}

// The serial calendar chip behind the I/O unit: a 4-bit command shifted in on the
// clock pin, a mode taken on the strobe pin, a 48-bit time register and a time pulse.
#pragma once

#include <cstdint>

// The 48-bit time value: seconds, minutes, hours, day (BCD, bits 0-31), weekday
// (bits 32-35), month (bits 36-39), year mod 100 (BCD, bits 40-47). From OV_RTC when
// it holds a valid "year-month-day hour:minute:second", else the local time.
uint64_t rtc_now();
void rtc_reset();
// One write of the calendar port: bit 0 data, bit 1 clock, bit 2 strobe.
void rtc_write_pins(uint32_t pins);
// Bit 6 the time pulse, bit 7 the data output, at the present cycle_count.
uint32_t rtc_output_bits();

/* Reads the date and time from the serial calendar chip.
 *
 * Pins (0x380051): bit 0 data, bit 1 clock, bit 2 strobe. A command is four bits
 * clocked in lowest first and taken on the strobe's rising edge: 3 loads the
 * time into the 48-bit register, 1 selects shift mode, in which each clock pulse
 * moves the register one bit down. The register's bit 0 reads as bit 7 of 0x320001. */
#include "hw.h"

static void calendar_command(int command)
{
    for (int i = 0; i < 4; i++) {
        uint8_t data = (command >> i) & 1;
        PORT_CALENDAR = data;
        PORT_CALENDAR = data | 2;
        PORT_CALENDAR = data;
    }
    PORT_CALENDAR = 4;
    PORT_CALENDAR = 0;
}

static uint8_t from_bcd(uint8_t v)
{
    return (uint8_t)((v >> 4) * 10 + (v & 15));
}

void calendar_read(struct date_time *out)
{
    uint8_t bytes[6];
    calendar_command(3);
    calendar_command(1);
    for (int i = 0; i < 6; i++) {
        uint8_t b = 0;
        for (int bit = 0; bit < 8; bit++) {
            b |= (uint8_t)(((PORT_COIN >> 7) & 1) << bit);
            PORT_CALENDAR = 2;
            PORT_CALENDAR = 0;
        }
        bytes[i] = b;
    }
    calendar_command(0);
    out->second = from_bcd(bytes[0]);
    out->minute = from_bcd(bytes[1]);
    out->hour = from_bcd(bytes[2]);
    out->day = from_bcd(bytes[3]);
    out->weekday = bytes[4] & 15;
    out->month = bytes[4] >> 4;
    out->year = from_bcd(bytes[5]);
}

static char *put2(char *p, int v)
{
    p[0] = (char)('0' + v / 10 % 10);
    p[1] = (char)('0' + v % 10);
    return p + 2;
}

void format_date(const struct date_time *d, char *out)
{
    out[0] = '2';
    out[1] = '0';
    char *p = put2(out + 2, d->year);
    *p++ = '-';
    p = put2(p, d->month);
    *p++ = '-';
    p = put2(p, d->day);
    *p++ = ' ';
    p = put2(p, d->hour);
    *p++ = ':';
    p = put2(p, d->minute);
    *p = 0;
}

/* The command handshake with the sound CPU: write the command, then wait until
 * the sound program echoes it in the reply latch (each read lets it catch up). */
#include "hw.h"

int sound_send(uint8_t command)
{
    PORT_SOUND = command;
    for (int tries = 0; tries < 400; tries++)
        if (PORT_SOUND == command)
            return 1;
    return 0;
}

/* Bank 1 of the window: the attract-mode messages and the function that
 * picks one. The caller selects bank 1 first; the strings themselves sit in
 * the fixed ROM. */
#include "game.h"

IN_BANK1_DATA static const char *const messages[] = {
    "DEMO PLAY",
    "GUIDE THE IRON LANTERN",
    "SHOOT THE MOTH ORBS",
    "INSERT COIN",
};

IN_BANK1 const char *attract_message(int index)
{
    return messages[index & 3];
}

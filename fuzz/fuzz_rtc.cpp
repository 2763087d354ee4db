// The calendar's reading of OV_RTC on random values: the input, up to its first NUL
// byte, becomes the variable. Reading it must stay defined (UBSan watches the date
// arithmetic) and the time must fit the chip's 48-bit register.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_common.h"
#include "runtime/calendar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string value(reinterpret_cast<const char*>(data), size);
    value = value.c_str();  // an environment variable ends at its first NUL
    setenv("OV_RTC", value.c_str(), 1);
    uint64_t time = rtc_now();
    FUZZ_CHECK(time >> 48 == 0);
    return 0;
}

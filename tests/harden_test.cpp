// Bad input that the fuzz targets cannot produce: an input script path that names a
// folder, which opens like a file on Linux but cannot be read.
#include <gtest/gtest.h>

#include <string>

#include "runtime/script.h"

TEST(HardenScript, FolderIsRefusedWithTheCannotOpenMessage) {
    const std::string folder = TESSMARK_SOURCE_DIR "/fuzz";
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_input_script(folder.c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: cannot open " + folder + "\n");
    EXPECT_EQ(script_event_count(), 0u);
}

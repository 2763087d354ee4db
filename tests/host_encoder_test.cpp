// The encoder pipe of the host facade, driven through stand-in "ffmpeg" scripts put
// first on the search path: the exact argument list, the bytes of the frames, a
// missing encoder and an encoder that quits early.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/host.h"

namespace {

class EncoderPipe : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tessmark_encoder_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir_ + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  // Puts an executable "ffmpeg" with this shell body into the test folder.
  void fake_encoder(const std::string& body) {
    const std::string path = dir_ + "/ffmpeg";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
  }
  std::string dir_, old_path_;
};

std::vector<uint32_t> frame(int seed) {
  std::vector<uint32_t> pixels(320 * 224);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u + seed) >> 8;
  return pixels;
}

TEST_F(EncoderPipe, ArgumentsAndFramesArriveUnchanged) {
  fake_encoder("cd \"$(dirname \"$0\")\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n"
               "cat > frames.raw");
  const std::string record = dir_ + "/my \"best\" run; it's 'here'.mp4";
  uint8_t input[10] = {};
  host_startup();
  ASSERT_EQ(host_open("Title", 3, 0, 1, record.c_str()), 0);
  EXPECT_EQ(host_frame(nullptr, input), 1);  // no frame yet: nothing goes to the encoder
  std::vector<uint32_t> frames[3] = {frame(1), frame(2), frame(3)};
  for (auto& f : frames) EXPECT_EQ(host_frame(f.data(), input), 1);
  host_close();

  std::ifstream args_file(dir_ + "/args.txt");
  std::vector<std::string> args;
  for (std::string line; std::getline(args_file, line);) args.push_back(line);
  const std::vector<std::string> expected = {
      "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "320x224",
      "-r", "59.185606", "-i", "-", "-vf", "scale=640:448:flags=neighbor", "-c:v",
      "libx264", "-pix_fmt", "yuv420p", "-crf", "18", record};
  EXPECT_EQ(args, expected);

  std::ifstream raw(dir_ + "/frames.raw", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), {});
  ASSERT_EQ(bytes.size(), 3u * 286720);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(0, std::memcmp(bytes.data() + i * 286720, frames[i].data(), 286720)) << "frame " << i;
}

// A path that the encoder would read as an option or as a protocol still names a file.
TEST_F(EncoderPipe, OptionAndProtocolLookalikesStayFileNames) {
  fake_encoder("cd \"$(dirname \"$0\")\"\nfor a in \"$@\"; do last=\"$a\"; done\n"
               "printf '%s\\n' \"$last\" > last.txt\ncat > /dev/null");
  const struct {
    const char* path;
    const char* argument;
  } rows[] = {
      {"-report.mp4", "./-report.mp4"},
      {"rtp:127.0.0.1:5004", "file:rtp:127.0.0.1:5004"},
      {"/tmp/a:b.mp4", "/tmp/a:b.mp4"},
      {"plain.mp4", "plain.mp4"},
  };
  for (const auto& row : rows) {
    host_startup();
    ASSERT_EQ(host_open("Title", 3, 0, 1, row.path), 0);
    host_close();
    std::ifstream last(dir_ + "/last.txt");
    std::string argument;
    std::getline(last, argument);
    EXPECT_EQ(argument, row.argument) << row.path;
  }
}

// Headless with a recording and a WAV file: no window, every frame returns 1, and the
// samples still reach the file.
TEST_F(EncoderPipe, HeadlessRunStillRecordsFramesAndSamples) {
  fake_encoder("cat > \"$(dirname \"$0\")/frames.raw\"");
  const std::string wav = dir_ + "/out.wav";
  uint8_t input[10] = {};
  ASSERT_EQ(host_open("Title", 3, 0, 1, (dir_ + "/out.mp4").c_str()), 0);
  host_set_mute();
  ASSERT_EQ(wav_open(wav.c_str()), 0);
  std::vector<uint32_t> f = frame(5);
  std::vector<int16_t> samples(2 * 939, -2);
  EXPECT_EQ(host_frame(nullptr, input), 1);
  for (int i = 0; i < 4; ++i) {
    host_audio(samples.data(), 939);
    EXPECT_EQ(host_frame(f.data(), input), 1);
  }
  host_close();
  std::ifstream raw(dir_ + "/frames.raw", std::ios::binary | std::ios::ate);
  EXPECT_EQ(raw.tellg(), 4 * 286720);
  std::ifstream wav_file(wav, std::ios::binary | std::ios::ate);
  EXPECT_EQ(wav_file.tellg(), 44 + 4 * 939 * 4);
}

TEST_F(EncoderPipe, MissingEncoderIsAnError) {
  setenv("PATH", dir_.c_str(), 1);  // a folder without any ffmpeg
  testing::internal::CaptureStderr();
  EXPECT_EQ(host_open("Title", 3, 0, 1, (dir_ + "/out.mp4").c_str()), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: cannot start ffmpeg for --record\n");
}

// An encoder that exits at once: the frames that follow fail to write, the process
// lives on, says so once, and the run goes on to its end.
TEST_F(EncoderPipe, EncoderQuittingEarlyDoesNotEndTheRun) {
  fake_encoder("exit 3");
  uint8_t input[10] = {};
  ASSERT_EQ(host_open("Title", 3, 0, 1, (dir_ + "/out.mp4").c_str()), 0);
  std::vector<uint32_t> f = frame(7);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(host_frame(f.data(), input), 1);
  host_close();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "warning: ffmpeg stopped reading; the recording ends here\n");
}

}  // namespace

// The capture files: PNG screenshots and the WAV recording, read back byte for byte
// and by outside decoders.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/host.h"
#include "host/wav.h"

namespace {

// The process id in the name keeps two test processes running at once from writing the same file;
// TMPDIR is used when set, else /tmp.
std::string temp_path(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/tessmark_host_" + std::to_string(getpid()) + "_" +
         name;
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty vector, so the size
// checks that follow fail instead of crashing.
std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Big-endian, as PNG chunk lengths are stored: bytes 00 03 48 FA give 215290.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Little-endian, as the WAV header fields are stored: bytes 24 00 00 00 give 36.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// Runs a command and returns its standard output; the exit status goes to *status.
std::string run(const std::string& command, int* status) {
  std::string out;
  // The command runs through the shell, so quoting in the caller's string matters; only standard
  // output is read, in 4096-byte pieces until end of file.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // pclose returns a wait status; a command killed by a signal is reported as -1 rather than an
  // exit code.
  int rc = pclose(pipe);
  *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

bool have_tool(const char* name) {
  int status;
  // command -v exits 0 only when the shell finds the program; its output is thrown away.
  run(std::string("command -v ") + name + " >/dev/null 2>&1", &status);
  return status == 0;
}

// A frame with every pixel different, so a mixed-up row or channel shows.
std::vector<uint32_t> pattern(int width, int height) {
  std::vector<uint32_t> pixels(size_t(width) * height);
  // Pixel (1,2) becomes 0xFF090603: red x*7+y = 9, green y*3 = 6, blue x^y = 3, and alpha is
  // always 0xFF.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[size_t(y) * width + x] = 0xFF000000u | uint32_t(x * 7 + y) << 16 |
                                      uint32_t(y * 3) << 8 | uint32_t(x ^ y);
  return pixels;
}

TEST(Png, OnePixelImageByteForByte) {
  const std::string path = temp_path("one.png");
  const uint32_t pixel = 0xFF123456;
  ASSERT_EQ(png_write(path.c_str(), &pixel, 1, 1), 0);
  // Alpha is dropped and RGB kept in order. IHDR holds 1x1, depth 8, colour type 2. The zlib
  // stream is header 78 01, then a stored block with final flag 1, LEN 4, NLEN 0xFFFB, filter byte
  // 0 and 12 34 56. The Adler-32 works out as a = 1+0+0x12+0x34+0x56 = 0x9D and b = 1+19+71+157 =
  // 0xF8. That gives 8 + 25 + 27 + 12 = 72 bytes.
  const std::vector<uint8_t> expected = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,                    // signature
      0x00, 0x00, 0x00, 0x0D, 'I',  'H',  'D',  'R',                     // IHDR
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00,
      0x90, 0x77, 0x53, 0xDE,                                            // CRC
      0x00, 0x00, 0x00, 0x0F, 'I',  'D',  'A',  'T',                     // IDAT, 15 bytes
      0x78, 0x01, 0x01, 0x04, 0x00, 0xFB, 0xFF, 0x00, 0x12, 0x34, 0x56,  // one final block
      0x00, 0xF8, 0x00, 0x9D,                                            // Adler-32
      0xF8, 0xD7, 0x64, 0x8C,                                            // CRC
      0x00, 0x00, 0x00, 0x00, 'I',  'E',  'N',  'D',  0xAE, 0x42, 0x60, 0x82};
  std::vector<uint8_t> file = read_file(path);
  ASSERT_EQ(file.size(), 72u);
  EXPECT_EQ(file, expected);
  std::remove(path.c_str());
}

// Parses the stored blocks of the IDAT stream and returns (final flag, length) pairs.
std::vector<std::pair<int, int>> stored_blocks(const std::vector<uint8_t>& png) {
  std::vector<std::pair<int, int>> blocks;
  // 33 is the 8-byte signature plus the 12-byte chunk frame and 13 data bytes of IHDR.
  size_t at = 33;  // after signature and IHDR
  EXPECT_EQ(std::string(png.begin() + at + 4, png.begin() + at + 8), "IDAT");
  // Skips the IDAT length and type, then the two-byte zlib header; each stored block then starts
  // with a flag byte and LEN and NLEN, little-endian.
  size_t p = at + 8 + 2;
  for (;;) {
    int final_flag = png[p];
    int length = png[p + 1] | png[p + 2] << 8;
    int complement = png[p + 3] | png[p + 4] << 8;
    EXPECT_EQ(length ^ 0xFFFF, complement);
    blocks.push_back({final_flag, length});
    p += 5 + length;
    if (final_flag) break;
  }
  return blocks;
}

TEST(Png, StoredBlocksSplitAt65535Bytes) {
  // Each row is a filter byte plus 3 bytes a pixel. With 28 wide, rows are 85 bytes, and 85*771 is
  // exactly 65535. With 1 wide, rows are 4 bytes, and 4*16384 is 65536. With 320 wide, rows are
  // 961 bytes, and 961*224 = 215264, which is 3*65535 + 18659.
  struct Case {
    int width, height;
    std::vector<std::pair<int, int>> blocks;
  } cases[] = {
      {28, 771, {{1, 65535}}},                  // exactly one full block
      {1, 16384, {{0, 65535}, {1, 1}}},         // one byte more
      {320, 224, {{0, 65535}, {0, 65535}, {0, 65535}, {1, 18659}}},
  };
  for (const Case& c : cases) {
    const std::string path = temp_path("blocks.png");
    std::vector<uint32_t> pixels = pattern(c.width, c.height);
    ASSERT_EQ(png_write(path.c_str(), pixels.data(), c.width, c.height), 0);
    std::vector<uint8_t> file = read_file(path);
    EXPECT_EQ(stored_blocks(file), c.blocks) << c.width << "x" << c.height;
    std::remove(path.c_str());
  }
}

TEST(Png, FrameSizesAndIhdr) {
  const std::string path = temp_path("frame.png");
  std::vector<uint32_t> pixels = pattern(320, 224);
  ASSERT_EQ(png_write(path.c_str(), pixels.data(), 320, 224), 0);
  std::vector<uint8_t> file = read_file(path);
  // 215264 raw bytes plus 4 block headers of 5, zlib header 2 and Adler 4 give 215290. Adding the
  // signature, IHDR, IDAT frame and IEND gives 8+25+12+215290+12.
  EXPECT_EQ(file.size(), 215347u);
  EXPECT_EQ(be32(file, 33), 215290u);  // zlib stream length
  // IHDR data starts at 16, after the signature and its length and type fields; 0x140 is 320 and
  // 0xE0 is 224.
  const std::vector<uint8_t> ihdr_data(file.begin() + 16, file.begin() + 29);
  EXPECT_EQ(ihdr_data, (std::vector<uint8_t>{0, 0, 1, 0x40, 0, 0, 0, 0xE0, 8, 2, 0, 0, 0}));
  std::remove(path.c_str());
}

// Python's zlib inflates the stream, checks every chunk CRC and the pixels.
TEST(Png, ReadBackByZlibAndPngcheck) {
  if (!have_tool("python3") || !have_tool("pngcheck"))
    GTEST_SKIP() << "python3 or pngcheck is not installed";
  const std::string path = temp_path("decode.png");
  std::vector<uint32_t> pixels = pattern(320, 224);
  ASSERT_EQ(png_write(path.c_str(), pixels.data(), 320, 224), 0);

  int status;
  std::string out = run("pngcheck -v '" + path + "'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("320 x 224 image, 24-bit RGB, non-interlaced"), std::string::npos) << out;

  // The script checks every chunk CRC over type plus body and inflates only the first IDAT body,
  // so it passes only when the whole stream sits in one chunk. It then checks that each row's
  // filter byte is 0 and prints the RGB bytes without filter bytes.
  const char* script = R"PY(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, chunks = 8, {}
while pos < len(data):
    (length,) = struct.unpack('>I', data[pos:pos + 4])
    kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
    (crc,) = struct.unpack('>I', data[pos + 8 + length:pos + 12 + length])
    assert zlib.crc32(kind + body) == crc, kind
    chunks.setdefault(kind, []).append(body)
    pos += 12 + length
w, h = struct.unpack('>II', chunks[b'IHDR'][0][:8])
raw = zlib.decompress(chunks[b'IDAT'][0])
rows = [raw[y * (3 * w + 1):(y + 1) * (3 * w + 1)] for y in range(h)]
assert all(r[0] == 0 for r in rows)
sys.stdout.buffer.write(b''.join(r[1:] for r in rows))
)PY";
  // The quoted 'EOF' heredoc stops the shell from expanding $ or backslashes inside the script.
  std::string rgb = run("python3 -c \"$(cat <<'EOF'\n" + std::string(script) + "\nEOF\n)\" '" +
                            path + "'",
                        &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(rgb.size(), size_t(320 * 224 * 3));
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Rebuilds 0xRRGGBB from the three decoded bytes to compare against the source with alpha
    // masked off.
    const uint32_t got = uint32_t(uint8_t(rgb[3 * i])) << 16 |
                         uint32_t(uint8_t(rgb[3 * i + 1])) << 8 | uint8_t(rgb[3 * i + 2]);
    ASSERT_EQ(got, pixels[i] & 0xFFFFFF) << "pixel " << i;
  }
  std::remove(path.c_str());
}

TEST(Png, UncreatableFileFails) {
  const uint32_t pixel = 0;
  // The folder does not exist, so the file cannot be created.
  EXPECT_EQ(png_write("/nonexistent-dir/x.png", &pixel, 1, 1), -1);
}

TEST(Wav, HeaderSizesAndSoxAgree) {
  const std::string empty = temp_path("empty.wav");
  const std::string full = temp_path("full.wav");
  wav_output a, b;
  // A file finished with no samples is just the 44-byte header with RIFF size 36 and data size 0.
  // The byte rate is 55555 * 2 channels * 2 bytes = 222220.
  ASSERT_EQ(wav_create(a, empty.c_str()), 0);
  wav_finish(a);
  std::vector<uint8_t> header = read_file(empty);
  ASSERT_EQ(header.size(), 44u);
  EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "RIFF");
  EXPECT_EQ(le32(header, 4), 36u);
  EXPECT_EQ(le32(header, 24), 55555u);
  EXPECT_EQ(le32(header, 28), 222220u);
  EXPECT_EQ(le32(header, 40), 0u);

  ASSERT_EQ(wav_create(b, full.c_str()), 0);
  // 938 stereo frames of 16-bit samples are 3752 bytes a call, so 60 calls give 225120 data bytes.
  std::vector<int16_t> frames(2 * 938);
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = int16_t(i * 37 - 30000);
  for (int call = 0; call < 60; ++call) {
    wav_append(b, frames.data(), 938);
    EXPECT_EQ(b.data_bytes, uint32_t(3752 * (call + 1)));
  }
  wav_finish(b);
  std::vector<uint8_t> file = read_file(full);
  ASSERT_EQ(file.size(), 44u + 60 * 3752);
  EXPECT_EQ(le32(file, 4), 36u + 60 * 3752);
  EXPECT_EQ(le32(file, 40), 60u * 3752);
  // Samples little-endian, left then right, as handed over.
  EXPECT_EQ(file[44] | file[45] << 8, uint16_t(frames[0]));
  EXPECT_EQ(file[46] | file[47] << 8, uint16_t(frames[1]));

  if (!have_tool("sox")) GTEST_SKIP() << "sox is not installed";
  int status;
  std::string info = run("sox --i '" + full + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << info;
  EXPECT_NE(info.find("Channels       : 2"), std::string::npos) << info;
  EXPECT_NE(info.find("Sample Rate    : 55555"), std::string::npos) << info;
  EXPECT_NE(info.find("Precision      : 16-bit"), std::string::npos) << info;
  // sox counts samples per channel, so this is frames: 60 * 938.
  EXPECT_NE(info.find("56280 samples"), std::string::npos) << info;  // 60 x 938
  info = run("sox --i '" + empty + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << info;
  EXPECT_NE(info.find("Sample Rate    : 55555"), std::string::npos) << info;
  std::remove(empty.c_str());
  std::remove(full.c_str());
}

// The 32-bit size fields end at 4 GiB less 36 bytes: the data stops growing there and
// says so once. Counted from just below the limit, so only a few bytes are written.
TEST(Wav, StopsAtFourGibAndSaysSoOnce) {
  const std::string path = temp_path("cap.wav");
  wav_output wav;
  ASSERT_EQ(wav_create(wav, path.c_str()), 0);
  // At 4 bytes a frame, only two of the six offered frames fit before the limit.
  wav.data_bytes = wav_data_limit - 8;  // room for two frames
  const int16_t frames[6] = {1, 2, 3, 4, 5, 6};

  testing::internal::CaptureStderr();
  wav_append(wav, frames, 3);
  wav_append(wav, frames, 3);
  // Across both calls only 8 bytes reach the file, and the warning appears once.
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "warning: WAV file reached its 4 GiB limit; later audio is not written\n");
  EXPECT_EQ(wav.data_bytes, wav_data_limit);
  // The RIFF size field is data plus 36 and must still fit in 32 bits.
  EXPECT_LE(36ull + wav.data_bytes, 0xFFFFFFFFull);
  wav_finish(wav);
  std::vector<uint8_t> file = read_file(path);
  EXPECT_EQ(file.size(), 44u + 8);
  EXPECT_EQ(le32(file, 40), wav_data_limit);
  EXPECT_EQ(le32(file, 4), wav_data_limit + 36);
  std::remove(path.c_str());
}

TEST(Wav, OpenFailureSaysWhich) {
  testing::internal::CaptureStderr();
  // Unlike png_write, wav_open prints which path it could not write.
  EXPECT_EQ(wav_open("/nonexistent-dir/out.wav"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "error: cannot write /nonexistent-dir/out.wav\n");
}

}  // namespace

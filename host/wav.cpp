/*
 * Writes 16-bit stereo PCM WAV files. wav_create writes a header that claims zero data bytes.
 * wav_append converts each sample to little-endian, counts the bytes and stops at wav_data_limit.
 * wav_finish seeks back, rewrites the header with the real count and closes the file. The calls
 * must come in that order, since only wav_finish makes the header's sizes true.
 */
#include "host/wav.h"

#include <cstring>

namespace {

constexpr uint32_t wav_rate = 55555;
constexpr uint32_t wav_frame_bytes = 4;  // two 16-bit samples

void put_u16_le(uint8_t* out, uint32_t value) {
  out[0] = uint8_t(value);
  out[1] = uint8_t(value >> 8);
}

void put_u32_le(uint8_t* out, uint32_t value) {
  put_u16_le(out, value);
  put_u16_le(out + 2, value >> 16);
}

// The 44-byte header:
//   0 "RIFF"   4 36 + data   8 "WAVE"  12 "fmt "  16 16 (format block size)
//  20 1 (PCM) 22 2 channels 24 rate   28 bytes a second  32 4 (bytes a frame)
//  34 16 bits 36 "data"     40 data bytes
void build_header(uint8_t* h, uint32_t data_bytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus the
  // data.
  put_u32_le(h + 4, 36 + data_bytes);
  std::memcpy(h + 8, "WAVE", 4);
  std::memcpy(h + 12, "fmt ", 4);
  put_u32_le(h + 16, 16);
  put_u16_le(h + 20, 1);
  put_u16_le(h + 22, 2);
  put_u32_le(h + 24, wav_rate);
  put_u32_le(h + 28, wav_rate * wav_frame_bytes);
  put_u16_le(h + 32, wav_frame_bytes);
  put_u16_le(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put_u32_le(h + 40, data_bytes);
}

}  // namespace

int wav_create(wav_output& wav, const char* path) {
  FILE* file = std::fopen(path, "wb");
  if (!file) {
    std::fprintf(stderr, "error: cannot write %s\n", path);
    return -1;
  }
  uint8_t header[44];
  build_header(header, 0);
  std::fwrite(header, 1, sizeof header, file);
  wav.file = file;
  wav.data_bytes = 0;
  wav.full = 0;
  return 0;
}

void wav_append(wav_output& wav, const int16_t* frames, unsigned count) {
  if (!wav.file || wav.full) return;
  // Room is counted in whole frames. The limit is a multiple of 4, so at the limit room is exactly
  // 0 and the next call writes nothing and marks the file full.
  uint32_t room = (wav_data_limit - wav.data_bytes) / wav_frame_bytes;
  if (count > room) {
    count = room;
    wav.full = 1;
    std::fprintf(stderr, "warning: WAV file reached its 4 GiB limit; later audio is not written\n");
  }
  // Samples go out little-endian whatever the host order; 4096 frames at most a call.
  uint8_t bytes[4096 * wav_frame_bytes];
  while (count > 0) {
    unsigned n = count < 4096 ? count : 4096;
    // Frames are interleaved left and right, so n frames hold 2n samples.
    for (unsigned i = 0; i < 2 * n; ++i) put_u16_le(bytes + 2 * i, uint16_t(frames[i]));
    std::fwrite(bytes, wav_frame_bytes, n, wav.file);
    wav.data_bytes += n * wav_frame_bytes;
    frames += 2 * n;
    count -= n;
  }
}

void wav_finish(wav_output& wav) {
  if (!wav.file) return;
  uint8_t header[44];
  build_header(header, wav.data_bytes);
  // The header is rewritten in place over the provisional one from wav_create.
  std::fseek(wav.file, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, wav.file);
  std::fclose(wav.file);
  wav.file = nullptr;
}

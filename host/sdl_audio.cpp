// The audio output queue: the sound system's 55,555 Hz stereo frames are converted by
// an SDL audio stream into the device's preferred format and pushed into SDL's device
// queue, which is steered between 8 ms and 250 ms around a target of 60 ms.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/sdl_host.h"

namespace {

constexpr int source_rate = 55555;
constexpr int source_frame_bytes = 4;
constexpr int move_chunk = 16384;
constexpr int silence_chunk = 4096;

uint8_t move_buffer[move_chunk];
const uint8_t silence[silence_chunk] = {};

// The newest bytes put into the device queue, so that a queue cut back to the target
// can be cleared and refilled with exactly its newest part (SDL cannot drop the oldest
// bytes of a playback queue). Sized at open time to the target.
uint8_t* recent = nullptr;
int recent_size = 0;  // capacity
int recent_head = 0;  // where the next byte goes
int recent_fill = 0;  // bytes held, up to recent_size

void remember(const uint8_t* data, int length) {
  if (recent_size == 0) return;
  if (length >= recent_size) {
    std::memcpy(recent, data + length - recent_size, size_t(recent_size));
    recent_head = 0;
    recent_fill = recent_size;
    return;
  }
  int first = recent_size - recent_head < length ? recent_size - recent_head : length;
  std::memcpy(recent + recent_head, data, size_t(first));
  std::memcpy(recent, data + first, size_t(length - first));
  recent_head = (recent_head + length) % recent_size;
  recent_fill = recent_fill + length < recent_size ? recent_fill + length : recent_size;
}

int queue_bytes(const uint8_t* data, int length) {
  int rc = SDL_QueueAudio(sdl.audio_device, data, Uint32(length));
  if (rc >= 0) remember(data, length);
  return rc;
}

// Empties the device queue and queues again the newest `keep` bytes put into it.
void keep_newest(int keep) {
  if (keep > recent_fill) keep = recent_fill;
  SDL_ClearQueuedAudio(sdl.audio_device);
  int start = (recent_head - keep + recent_size) % recent_size;
  int first = recent_size - start < keep ? recent_size - start : keep;
  // Queue straight from the ring; these bytes are already remembered.
  if (SDL_QueueAudio(sdl.audio_device, recent + start, Uint32(first)) == 0 && keep > first)
    SDL_QueueAudio(sdl.audio_device, recent, Uint32(keep - first));
}

}  // namespace

audio_thresholds audio_thresholds_for(const SDL_AudioSpec& spec) {
  audio_thresholds t{};
  t.frame_bytes = int(SDL_AUDIO_BITSIZE(spec.format)) / 8 * spec.channels;
  if (t.frame_bytes <= 0 || spec.freq <= 0) return t;
  const double bytes_per_second = double(spec.freq) * t.frame_bytes;
  t.maximum = int(0.25 * bytes_per_second);
  t.target = int(0.06 * bytes_per_second);
  t.target -= t.target % t.frame_bytes;
  t.low = int(0.008 * bytes_per_second);
  return t;
}

void sdl_audio_open() {
  SDL_AudioSpec desired{};
  desired.freq = source_rate;
  desired.format = AUDIO_S16LSB;
  desired.channels = 2;
  desired.samples = 1024;
  desired.callback = nullptr;
  SDL_AudioSpec obtained{};
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
      (sdl.audio_device = SDL_OpenAudioDevice(
           nullptr, 0, &desired, &obtained,
           SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE |
               SDL_AUDIO_ALLOW_CHANNELS_CHANGE)) == 0) {
    std::fprintf(stderr, "warning: no sound: %s\n", SDL_GetError());
    sdl.audio_device = 0;
  } else {
    sdl.device_spec = obtained;
    sdl.audio_stream = SDL_NewAudioStream(AUDIO_S16LSB, 2, source_rate, obtained.format,
                                          obtained.channels, obtained.freq);
    const audio_thresholds t = audio_thresholds_for(obtained);
    if (sdl.audio_stream && t.target > 0) {
      recent = static_cast<uint8_t*>(std::malloc(size_t(t.target)));
      if (recent) recent_size = t.target;
    }
    if (!sdl.audio_stream || !recent) {
      std::fprintf(stderr, "warning: no sound: %s\n",
                   sdl.audio_stream ? "out of memory" : SDL_GetError());
      if (sdl.audio_stream) SDL_FreeAudioStream(sdl.audio_stream);
      sdl.audio_stream = nullptr;
      SDL_CloseAudioDevice(sdl.audio_device);
      sdl.audio_device = 0;
    }
  }
  sdl.audio_trace_sdl = std::getenv("OV_AUDIO_TRACE") != nullptr;
  if (sdl.audio_trace_sdl && sdl.audio_device) {
    std::fprintf(stderr,
                 "[audio-sdl] device %d Hz, %d ch, %d-bit, %u-sample chunks; source %d Hz "
                 "stereo\n",
                 obtained.freq, obtained.channels, int(SDL_AUDIO_BITSIZE(obtained.format)),
                 unsigned(obtained.samples), source_rate);
    std::fflush(stderr);
  }
}

void sdl_audio(const int16_t* frames, unsigned count) {
  if (!sdl.audio_device || count == 0 || !sdl.audio_stream) return;
  if (SDL_AudioStreamPut(sdl.audio_stream, frames, int(count) * source_frame_bytes) < 0) return;
  sdl.frames_fed += count;

  const audio_thresholds t = audio_thresholds_for(sdl.device_spec);
  if (t.frame_bytes == 0 || sdl.device_spec.freq <= 0) return;

  // Only whole device frames enter the queue.
  while (SDL_AudioStreamAvailable(sdl.audio_stream) >= t.frame_bytes) {
    int k = SDL_AudioStreamAvailable(sdl.audio_stream);
    if (k > move_chunk) k = move_chunk;
    k -= k % t.frame_bytes;
    if (k <= 0) break;
    const int got = SDL_AudioStreamGet(sdl.audio_stream, move_buffer, k);
    if (got <= 0) break;
    if (queue_bytes(move_buffer, got) < 0) break;
  }

  int64_t q = SDL_GetQueuedAudioSize(sdl.audio_device);
  if (q > t.maximum) {
    keep_newest(t.target);
    sdl.stalls += 1;
    q = SDL_GetQueuedAudioSize(sdl.audio_device);
  }
  if (q < t.low && sdl.queue_started) {
    int64_t missing = t.target - q;
    while (missing > 0) {
      const int n = missing < silence_chunk ? int(missing) : silence_chunk;
      if (queue_bytes(silence, n) < 0) break;
      missing -= n;
    }
    sdl.underruns += 1;
    q = SDL_GetQueuedAudioSize(sdl.audio_device);
  }
  if (q >= t.target && !sdl.queue_started) {
    SDL_PauseAudioDevice(sdl.audio_device, 0);
    sdl.queue_started = 1;
  }

  if (sdl.audio_trace_sdl) {
    const int64_t q2 = SDL_GetQueuedAudioSize(sdl.audio_device);
    if (q2 > sdl.max_queued) sdl.max_queued = q2;
    if (sdl.frames_fed % source_rate < int64_t(count)) {
      const double bytes_per_second = double(sdl.device_spec.freq) * t.frame_bytes;
      std::fprintf(stderr,
                   "[audio-sdl] fed %lld frames, queued %.1f ms, max %.1f ms, stalls %d, "
                   "underruns %d\n",
                   static_cast<long long>(sdl.frames_fed), double(q2) * 1000 / bytes_per_second,
                   double(sdl.max_queued) * 1000 / bytes_per_second, sdl.stalls, sdl.underruns);
    }
  }
}

void sdl_audio_close() {
  if (sdl.audio_stream) SDL_FreeAudioStream(sdl.audio_stream);
  if (sdl.audio_device) SDL_CloseAudioDevice(sdl.audio_device);
  sdl.audio_stream = nullptr;
  sdl.audio_device = 0;
  std::free(recent);
  recent = nullptr;
  recent_size = recent_head = recent_fill = 0;
}

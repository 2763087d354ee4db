// The host facade: decides which of window, audio device, encoder and WAV file run,
// and feeds the encoder process through a pipe.
#include "host/host.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/sdl_host.h"
#include "host/wav.h"

extern char** environ;

namespace {

constexpr size_t frame_bytes = size_t(frame_width) * frame_height * 4;

struct host_state {
  int headless = 0;
  int mute = 0;
  int encoder_pipe = -1;  // writing end of the pipe to the encoder, or -1
  pid_t encoder_pid = -1;
  wav_output wav;
};

host_state host;

// Set by the SIGINT and SIGTERM handler; host_frame turns it into a quit.
volatile sig_atomic_t quit_signalled = 0;

void note_quit_signal(int) { quit_signalled = 1; }

// The first SIGINT or SIGTERM asks for a quit, as closing the window does, so that the
// shutdown still finishes the recording, the WAV file and the miss list. The handler
// only sets the flag; SA_RESETHAND gives the signal its default action back at once, so
// that a second one ends a shutdown that hangs.
void catch_quit_signals() {
  struct sigaction action {};
  action.sa_handler = note_quit_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Once the quit is under way, either signal ends the process, not only the one that
// came first.
void release_quit_signals() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

// The output argument for a record path. The path goes to the encoder as one argument
// (no shell), but the encoder reads a leading "-" as an option and "name:" as a protocol
// (a network address, say): such a path is handed over as a plain file, "./-x.mp4" or
// "file:rtp:x.mp4", so that it always names the local file the user gave.
std::string encoder_output(const char* record_path) {
  std::string path = record_path;
  if (!path.empty() && path[0] == '-') return "./" + path;
  size_t colon = path.find(':');
  if (colon != std::string::npos && path.find('/') > colon) return "file:" + path;
  return path;
}

// Starts the encoder with its standard input on a new pipe. Every argument is passed
// as it stands (no shell), the output path last.
int start_encoder(const char* record_path) {
  const std::string output = encoder_output(record_path);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);

  char size[32], scale[64];
  std::snprintf(size, sizeof size, "%dx%d", frame_width, frame_height);
  std::snprintf(scale, sizeof scale, "scale=%d:%d:flags=neighbor", 2 * frame_width,
                2 * frame_height);
  const char* argv[] = {"ffmpeg", "-loglevel", "error", "-y",
                        "-f", "rawvideo", "-pix_fmt", "bgra",
                        "-s", size, "-r", "59.185606",
                        "-i", "-", "-vf", scale,
                        "-c:v", "libx264", "-pix_fmt", "yuv420p", "-crf", "18",
                        output.c_str(), nullptr};
  // A process group of its own keeps a Ctrl-C in the terminal away from the encoder: it
  // stops when tessmark closes the pipe, after the last frame, and finishes the file.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);

  pid_t pid = -1;
  int rc = posix_spawnp(&pid, "ffmpeg", &actions, &attributes, const_cast<char* const*>(argv),
                        environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    return -1;
  }
  host.encoder_pipe = fds[1];
  host.encoder_pid = pid;
  return 0;
}

// Writes all of data to fd with SIGPIPE held back, so an encoder that has gone away
// gives EPIPE here instead of killing the process. Returns false when the write failed.
bool write_without_sigpipe(int fd, const uint8_t* data, size_t length) {
  sigset_t pipe_only, old_mask;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old_mask);

  bool ok = true;
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    data += n;
    length -= size_t(n);
  }
  if (!ok && errno == EPIPE && !was_pending) {
    // Take the SIGPIPE this write raised before the mask is restored.
    const timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_only, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  return ok;
}

// Closes the pipe so the encoder sees the end of its input. Returns at once.
void close_encoder_pipe() {
  if (host.encoder_pipe >= 0) close(host.encoder_pipe);
  host.encoder_pipe = -1;
}

}  // namespace

void host_startup() {}

int host_open(const char* title, int scale, int fullscreen, int headless,
              const char* record_path) {
  host.headless = headless;
  catch_quit_signals();
  if (record_path && start_encoder(record_path) != 0) {
    std::fprintf(stderr, "error: cannot start ffmpeg for --record\n");
    return -1;
  }
  if (headless) return 0;
  return sdl_open(title, scale, fullscreen);
}

void host_set_mute() { host.mute = 1; }

int host_frame(const uint32_t* pixels, uint8_t* input) {
  if (pixels && host.encoder_pipe >= 0 &&
      !write_without_sigpipe(host.encoder_pipe, reinterpret_cast<const uint8_t*>(pixels),
                             frame_bytes)) {
    // The encoder stopped reading: the recording ends here, the run goes on.
    std::fprintf(stderr, "warning: ffmpeg stopped reading; the recording ends here\n");
    close_encoder_pipe();
  }
  if (quit_signalled) {
    release_quit_signals();
    return 0;
  }
  if (host.headless) return 1;
  return sdl_frame(pixels, input);
}

void host_audio(const int16_t* frames, unsigned count) {
  wav_append(host.wav, frames, count);
  if (!host.headless && !host.mute) sdl_audio(frames, count);
}

void host_close() {
  if (host.encoder_pid > 0) {
    close_encoder_pipe();
    int status;
    while (waitpid(host.encoder_pid, &status, 0) < 0 && errno == EINTR) {
    }
    host.encoder_pid = -1;
  }
  wav_finish(host.wav);
  if (!host.headless) sdl_close();
}

int wav_open(const char* path) { return wav_create(host.wav, path); }

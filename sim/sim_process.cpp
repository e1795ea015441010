/*
 * Runs kbsim as a child process for tests and talks to it through `control_`. `start` makes a
 * temporary folder once, reuses it on later starts, and the destructor alone removes it. It then
 * forks and execs kbsim with its standard output on a pipe, and reads that pipe until a "ready"
 * line arrives or 10 s pass. `stop` asks kbsim to end over the control socket, waits, kills it if
 * it has not ended, and treats a non-zero exit as a failure. The transcript methods read the
 * transcript through the same `control_`, so they need a started process.
 */
#include "sim/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/clock.h"
#include "platform/paths.h"

namespace sim {

namespace {

// `kStartTimeoutMs` bounds the ready wait in `start`. `stop` waits up to `kStopTimeoutMs` twice,
// so a stop that has to kill can take about 10 s.
constexpr unsigned kStartTimeoutMs = 10000;
constexpr unsigned kStopTimeoutMs = 5000;

// `mkdtemp` fills in the X's of `tmpl` in place; on failure the empty result makes `start` fail
// with "cannot make a temporary folder".
std::string makeFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kbsim-XXXXXX").string();
  return ::mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// True when the child ended in time; `status` is its wait status.
bool waitExit(pid_t pid, unsigned timeoutMs, int& status) {
  // Polls every 10 ms rather than blocking, so the deadline can be kept. ECHILD (no such child
  // left to wait for) also counts as ended; `status` then keeps the caller's value.
  const std::uint64_t deadline = platform::tickCount() + timeoutMs;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    if (platform::tickCount() >= deadline) return false;
    platform::sleepMs(10);
  }
}

}  // namespace

SimProcess::SimProcess() = default;

// Stops first so kbsim is no longer using the socket and transcript when the folder goes; the
// `error_code` overload keeps `remove_all` from throwing in a destructor.
SimProcess::~SimProcess() {
  stop();
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
}

bool SimProcess::start(const std::vector<std::string>& keyboards, const std::string& kbsimPath,
                       const std::string& socketPath) {
  // A running process is left as it is: the new keyboards, path and socket are ignored.
  if (running()) return true;
  std::string program = kbsimPath;
  if (program.empty()) {
    const char* env = std::getenv("KAVRO_KBSIM");
    program = env && *env ? env : platform::joinPath(platform::programFolder(), "kbsim");
  }
  if (folder_.empty()) folder_ = makeFolder();
  if (folder_.empty()) {
    error_ = "cannot make a temporary folder";
    return false;
  }
  socket_ = socketPath.empty() ? platform::joinPath(folder_, "kbsim.sock") : socketPath;
  transcriptFile_ = platform::joinPath(folder_, "transcript.txt");
  // Rebuilt on every start so the control channel points at this start's socket.
  control_ = Control(socket_);

  std::vector<std::string> args = {program, "--socket", socket_, "--transcript", transcriptFile_};
  for (const std::string& k : keyboards) {
    args.push_back("--keyboard");
    args.push_back(k);
  }
  // Only set when `useUmockdev` was called before this start.
  if (!umockdevMode_.empty()) {
    args.push_back("--umockdev");
    args.push_back("--node-mode");
    args.push_back(umockdevMode_);
  }
  // `argv` points into the strings of `args`, which stay alive until `execv`.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  // With O_CLOEXEC both pipe ends close at exec; the `dup2` copy on stdout does not carry the
  // flag, so it alone stays open in kbsim.
  if (::pipe2(out, O_CLOEXEC) != 0) {
    error_ = std::strerror(errno);
    return false;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    error_ = std::strerror(errno);
    ::close(out[0]);
    ::close(out[1]);
    return false;
  }
  // Child: 127 is its exit status when `execv` fails; the parent then sees end of file before
  // "ready".
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The parent's copy of the write end was closed just above, so `read` returns 0 once kbsim
  // exits.
  pid_ = pid;

  // Wait for the "ready" line.
  std::string text;
  const std::uint64_t deadline = platform::tickCount() + kStartTimeoutMs;
  bool ready = false;
  while (!ready) {
    const std::uint64_t now = platform::tickCount();
    if (now >= deadline) break;
    pollfd p{out[0], POLLIN, 0};
    // A timeout or an interrupted poll just loops; the deadline check above ends the wait.
    if (::poll(&p, 1, static_cast<int>(deadline - now)) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(out[0], buf, sizeof(buf));
    if (n <= 0) break;  // it ended before it was ready
    text.append(buf, static_cast<std::size_t>(n));
    // Searches everything read so far, so a "ready\n" split across two reads is still found.
    ready = text.find("ready\n") != std::string::npos;
  }
  ::close(out[0]);
  const std::string key = "UMOCKDEV_DIR=";
  // For "UMOCKDEV_DIR=/tmp/x\nready\n": at 0, key size 13, newline at 19, so substr(13, 6) gives
  // "/tmp/x". Only text read before "ready" is searched.
  if (const std::size_t at = text.find(key); at != std::string::npos)
    umockdevDir_ = text.substr(at + key.size(), text.find('\n', at) - at - key.size());
  if (ready && !umockdevMode_.empty() && umockdevDir_.empty()) {
    error_ = "kbsim (" + program + ") gave no UMOCKDEV_DIR";
    ready = false;
  }
  if (!ready) {
    error_ = "kbsim (" + program + ") did not get ready";
    // Reaps the child and resets `pid_`, so `running()` is false after a failed start.
    stop();
    return false;
  }
  return true;
}

bool SimProcess::stop() {
  // Not started, or already stopped: nothing to do, and that counts as clean.
  if (pid_ <= 0) return true;
  control_.stop();
  int status = 0;
  bool clean = waitExit(pid_, kStopTimeoutMs, status);
  if (!clean) {
    error_ = "kbsim did not stop";
    ::kill(pid_, SIGKILL);
    // Reaps the killed child; its status is not checked, and the result stays false.
    waitExit(pid_, kStopTimeoutMs, status);
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // A sanitizer report in the simulator ends up here too.
    error_ = "kbsim ended with status " + std::to_string(status);
    clean = false;
  }
  // Reset on every path, including after a kill.
  pid_ = -1;
  return clean;
}

// Lines that `parseTranscriptLine` rejects are dropped, so result indices need not match
// transcript line numbers. The result is empty when the control query fails.
std::vector<TranscriptLine> SimProcess::transcript(std::size_t from) {
  std::vector<TranscriptLine> parsed;
  std::vector<std::string> lines;
  if (!control_.transcript(lines, from)) return parsed;
  for (const std::string& line : lines) {
    TranscriptLine t;
    if (parseTranscriptLine(line, t)) parsed.push_back(std::move(t));
  }
  return parsed;
}

std::size_t SimProcess::transcriptSize() {
  std::size_t total = 0;
  std::vector<std::string> none;
  // Starting at SIZE_MAX asks for no lines, only the total; a failed query also gives 0, the same
  // as an empty transcript.
  return control_.transcript(none, SIZE_MAX, &total) ? total : 0;
}

}  // namespace sim

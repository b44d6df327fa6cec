// Starts the game's window and a bare Qt window alternately, many times, and
// prints the median time from process start to the first painted frame and
// the median peak memory of each, with the game's ratios to the bare window.
// When valgrind is installed, it then counts the instructions of each to the
// first frame (instructions.sh) and prints that ratio too.
//
//   bench_startup [ROUNDS] [--windows WINDOWS_BUILD]
//
// With --windows, the same pair of a Windows build (made on Linux) is also
// started under Wine, through that build's wine-run.sh, and reported beside:
// a figure for the record, of Wine on this machine rather than of Windows.
// That needs an X display (run it in tests/windows/wine-session.sh).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
  double milliseconds;
  long long peakKilobytes;
};

struct Pair {
  const char* title;
  std::vector<std::string> game;  // the command that starts each
  std::vector<std::string> bare;
  bool targets;  // whether the game's own targets apply
};

long long nowMicros() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

// Runs a command until it exits. The time is taken when its one line (the
// peak memory) arrives, right after its first frame.
bool runOnce(const std::vector<std::string>& command, Sample& sample) {
  int out[2];
  if (pipe(out) != 0) {
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // The windows' own warnings would drown the figures.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& argument : command) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  pid_t child = 0;
  const long long started = nowMicros();
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return false;
  }
  // Read up to the line only: a program may leave the pipe to processes of
  // its own that outlive it (Wine's services, started by the first Windows
  // program).
  std::string text;
  long long painted = 0;
  char buffer[256];
  for (ssize_t n; painted == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.find('\n') != std::string::npos) {
      painted = nowMicros();
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  long long peak = 0;
  if (painted == 0 || std::sscanf(text.c_str(), "%lld", &peak) != 1 || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return false;
  }
  sample = {static_cast<double>(painted - started) / 1000.0, peak};
  return true;
}

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool measure(const Pair& pair, int rounds) {
  std::vector<double> gameTimes, bareTimes;
  std::vector<long long> gameMemory, bareMemory;
  for (int i = 0; i < rounds + 1; ++i) {
    Sample g{}, b{};
    if (!runOnce(pair.game, g) || !runOnce(pair.bare, b)) {
      std::fprintf(stderr, "a start-up run failed (%s)\n", pair.title);
      return false;
    }
    if (i == 0) {
      continue;  // the first pair warms the file cache
    }
    gameTimes.push_back(g.milliseconds);
    bareTimes.push_back(b.milliseconds);
    gameMemory.push_back(g.peakKilobytes);
    bareMemory.push_back(b.peakKilobytes);
  }
  const double gameTime = median(gameTimes), bareTime = median(bareTimes);
  const long long gameMem = median(gameMemory), bareMem = median(bareMemory);
  std::printf("start-up to first frame, median of %d runs each (%s)\n", rounds, pair.title);
  std::printf("  game window   %8.1f ms  %8lld kB peak\n", gameTime, gameMem);
  std::printf("  bare window   %8.1f ms  %8lld kB peak\n", bareTime, bareMem);
  const char* target = pair.targets ? "   (target <= 1.25)" : "";
  std::printf("  ratio time    %8.2f%s\n", gameTime / bareTime, target);
  std::printf("  ratio memory  %8.2f%s\n",
              static_cast<double>(gameMem) / static_cast<double>(bareMem), target);
  std::fflush(stdout);
  return true;
}

// Runs instructions.sh on this build's pair, when valgrind is there to run it.
bool countInstructions() {
  const char* script = INSTRUCTIONS_SCRIPT;
  std::vector<char*> argv = {const_cast<char*>(script), const_cast<char*>(BENCH_DIR), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, script, nullptr, nullptr, argv.data(), environ) != 0) {
    return false;
  }
  int status = 0;
  waitpid(child, &status, 0);
  // 3: no valgrind, which is no failure of the benchmark.
  return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
}

}  // namespace

int main(int argc, char* argv[]) {
  int rounds = 15;
  std::string windowsBuild;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--windows") == 0 && i + 1 < argc) {
      windowsBuild = argv[++i];
    } else {
      rounds = std::max(1, std::atoi(argv[i]));
    }
  }
  const std::string dir = BENCH_DIR;
  const char* display = getenv("DISPLAY");
  setenv("QT_QPA_PLATFORM", display ? "xcb" : "offscreen", 0);
  const std::string platform = std::string("platform ") + getenv("QT_QPA_PLATFORM");
  if (!measure(
          {platform.c_str(), {dir + "/bench_startup_game"}, {dir + "/bench_startup_bare"}, true},
          rounds)) {
    return 1;
  }
  if (!countInstructions()) {
    std::fprintf(stderr, "the instruction count failed\n");
    return 1;
  }
  if (windowsBuild.empty()) {
    return 0;
  }
  if (!display) {
    std::fprintf(stderr, "--windows needs an X display (tests/windows/wine-session.sh)\n");
    return 1;
  }
  // The Windows programs use their own platform plugin.
  unsetenv("QT_QPA_PLATFORM");
  const std::string wineRun = windowsBuild + "/wine-run.sh";
  const std::string programs = windowsBuild + "/bench/startup/";
  return measure({"the Windows build under Wine, platform windows",
                  {wineRun, programs + "bench_startup_game.exe"},
                  {wineRun, programs + "bench_startup_bare.exe"},
                  false},
                 rounds)
             ? 0
             : 1;
}

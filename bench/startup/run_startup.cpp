// Starts the game's window and a bare Qt window alternately, many times, and
// prints the median time from process start to the first painted frame and
// the median peak memory of each, with the game's ratios to the bare window.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
  double milliseconds;
  long long peakKilobytes;
};

long long nowMicros() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

bool runOnce(const std::string& program, Sample& sample) {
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
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
  pid_t child = 0;
  const long long started = nowMicros();
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return false;
  }
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  long long painted = 0;
  long long peak = 0;
  if (std::sscanf(text.c_str(), "%lld %lld", &painted, &peak) != 2 || !WIFEXITED(status) ||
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

}  // namespace

int main(int argc, char* argv[]) {
  const std::string dir = BENCH_DIR;
  const std::string game = dir + "/bench_startup_game";
  const std::string bare = dir + "/bench_startup_bare";
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  setenv("QT_QPA_PLATFORM", getenv("DISPLAY") ? "xcb" : "offscreen", 0);

  std::vector<double> gameTimes, bareTimes;
  std::vector<long long> gameMemory, bareMemory;
  for (int i = 0; i < rounds + 1; ++i) {
    Sample g{}, b{};
    if (!runOnce(game, g) || !runOnce(bare, b)) {
      std::fprintf(stderr, "a start-up run failed\n");
      return 1;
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
  std::printf("start-up to first frame, median of %d runs each (platform %s)\n", rounds,
              getenv("QT_QPA_PLATFORM"));
  std::printf("  game window   %8.1f ms  %8lld kB peak\n", gameTime, gameMem);
  std::printf("  bare window   %8.1f ms  %8lld kB peak\n", bareTime, bareMem);
  std::printf("  ratio time    %8.2f   (target <= 1.25)\n", gameTime / bareTime);
  std::printf("  ratio memory  %8.2f   (target <= 1.25)\n",
              static_cast<double>(gameMem) / static_cast<double>(bareMem));
  return 0;
}

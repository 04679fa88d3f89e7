// Times whole processes from start to end, as a user waits for them.
//
//   process_timer BLOCKS ROUNDS NAME INPUT PROGRAM [ARGUMENT...] [-- NAME INPUT PROGRAM ...]...
//
// Each job is a program with its arguments, run with the file INPUT as its
// standard input and its output thrown away.  A round runs every job once,
// in an order drawn anew for each round, so that a drift in the machine's
// speed falls on all jobs alike.  For each block of ROUNDS rounds it prints
// one line per job, "block,name,nanoseconds", with the median time of the
// job's runs in that block.  A job that fails ends the program with status 1.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Job {
  std::string name;
  std::string input;
  std::vector<char*> arguments;  // the program first, ended by a null pointer
};

// The jobs in "words" (NAME INPUT PROGRAM [ARGUMENT...], separated by "--");
// none when a job lacks its program.
std::vector<Job> parseJobs(int count, char** words) {
  std::vector<Job> jobs;
  for (int at = 0; at < count; ++at) {
    if (count - at < 3) return {};
    Job job{words[at], words[at + 1], {}};
    for (at += 2; at < count && std::string(words[at]) != "--"; ++at) job.arguments.push_back(words[at]);
    job.arguments.push_back(nullptr);
    jobs.push_back(std::move(job));
  }
  return jobs;
}

// Runs "job" once; its time from the spawn to the end of its wait in
// nanoseconds, or -1 when it could not start or did not end with status 0.
double timeOnce(const Job& job) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, job.input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  int failed = posix_spawnp(&child, job.arguments[0], &files, nullptr, job.arguments.data(), environ);
  int status = 0;
  if (!failed && waitpid(child, &status, 0) != child) failed = 1;
  auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&files);
  if (failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::nano>(end - start).count();
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  size_t middle = times.size() / 2;
  return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int blocks = argc > 2 ? std::atoi(argv[1]) : 0;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 0;
  std::vector<Job> jobs = parseJobs(argc - 3, argv + 3);
  if (blocks < 1 || rounds < 1 || jobs.empty()) {
    std::fprintf(stderr, "usage: process_timer BLOCKS ROUNDS NAME INPUT PROGRAM [ARGUMENT...] [-- ...]\n");
    return 2;
  }
  std::mt19937 random{std::random_device{}()};
  std::vector<size_t> order(jobs.size());
  for (size_t j = 0; j < order.size(); ++j) order[j] = j;
  for (int block = 1; block <= blocks; ++block) {
    std::vector<std::vector<double>> times(jobs.size());
    for (int round = 0; round < rounds; ++round) {
      std::shuffle(order.begin(), order.end(), random);
      for (size_t j : order) {
        double time = timeOnce(jobs[j]);
        if (time < 0) {
          std::fprintf(stderr, "process_timer: %s failed\n", jobs[j].name.c_str());
          return 1;
        }
        times[j].push_back(time);
      }
    }
    for (size_t j = 0; j < jobs.size(); ++j) std::printf("%d,%s,%.0f\n", block, jobs[j].name.c_str(), median(times[j]));
  }
  return 0;
}

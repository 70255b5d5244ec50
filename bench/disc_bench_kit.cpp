/*
 * Supports the disc benchmarks. BuildBenchDisc makes a folder under /tmp, records it in s_folders,
 * registers RemoveFolders with atexit on the first folder, and writes the builder disc there with
 * standard error muted by Quietly. RunTimed spawns an outside program with redirected streams,
 * waits for it, and reports wall time from a Stopwatch and CPU time from the child's rusage.
 * RemoveFolders deletes the folders by running rm through RunTimed.
 */
#include "bench/disc_bench_kit.h"

#include "tesk/src/tesk/tesk_log.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace zvbench {

namespace {

// The nanoseconds are scaled by 1e-9, so 2 s and 500000000 ns give 2.5.
double Seconds(clockid_t clock)
{
    timespec now = {};
    clock_gettime(clock, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

double TimevalSeconds(const timeval &value)
{
    return (double)value.tv_sec + (double)value.tv_usec * 1e-6;
}

// Lists the folders made by BuildBenchDisc in this run; RemoveFolders walks them at exit.
std::vector<std::string> s_folders;

void RemoveFolders(void)
{
    for (const std::string &folder : s_folders) {
        Times ignored;
        // The "--" keeps a folder name that starts with '-' from being read as an option. The
        // result and the time are discarded.
        RunTimed({"rm", "-rf", "--", folder}, "", &ignored);
    }
}

} // namespace

int RunTimed(const std::vector<std::string> &arguments, const std::string &stdoutPath, Times *times)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments) {
        // The pointers stay valid only while arguments lives unchanged, and exec needs the nullptr
        // terminator pushed next.
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.empty() ? "/dev/null" : stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The watch starts before the spawn, so the wall time includes creating the process.
    Stopwatch watch;
    pid_t pid = 0;
    // Any nonzero return means nothing ran; times is then left untouched.
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) {
        return 0;
    }
    int status = -1;
    rusage usage = {};
    pid_t waited = -1;
    // The wait is retried when a signal interrupts it, and it also fills usage with the child's
    // CPU time.
    do {
        waited = wait4(pid, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    times->wall = watch.elapsed().wall;
    times->cpu = TimevalSeconds(usage.ru_utime) + TimevalSeconds(usage.ru_stime);
    // Returns 0 when the child was killed by a signal or exited nonzero.
    return waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Stopwatch::Stopwatch() : m_wall(Seconds(CLOCK_MONOTONIC)), m_cpu(Seconds(CLOCK_PROCESS_CPUTIME_ID)) {}

Times Stopwatch::elapsed() const
{
    Times times;
    times.wall = Seconds(CLOCK_MONOTONIC) - m_wall;
    times.cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - m_cpu;
    return times;
}

int Quietly(int (*step)(void *user), void *user)
{
    fflush(stderr);
    // stderr is flushed first so pending output reaches the real stream, not /dev/null.
    int saved = dup(2);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, 2);
        close(null);
    }
    int result = step(user);
    fflush(stderr);
    if (saved >= 0) {
        dup2(saved, 2);
        close(saved);
    }
    return result;
}

void BuildBenchDisc(const DiscBuilderOptions &options, BenchDisc *disc)
{
    tesk_logLevel = kTeskLogError;
    char pattern[] = "/tmp/zorv-bench-XXXXXX";
    // On failure, disc stays unfilled and ready stays false.
    const char *made = mkdtemp(pattern);
    if (made == nullptr) {
        return;
    }
    disc->directory = made;
    if (s_folders.empty()) {
        atexit(RemoveFolders);
    }
    s_folders.push_back(disc->directory);
    const std::string path = disc->directory + "/disc";
    // ready is set only when DiscBuilderWrite returns exactly 1.
    disc->ready = Quietly([&] { return DiscBuilderWrite(&options, path.c_str(), &disc->manifest); }) == 1;
}

} // namespace zvbench

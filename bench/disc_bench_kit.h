// Shared by the disc benchmarks: builder discs in a temporary folder for the
// run, outside programs timed by wall and CPU time, and steps run with
// standard error thrown away.
#pragma once

#include "tools/disc_builder/disc_builder.h"

#include <string>
#include <vector>

namespace zvbench {

struct Times {
    double wall = 0.0; // seconds
    double cpu = 0.0;  // user and system seconds
    Times &operator+=(const Times &other)
    {
        wall += other.wall;
        cpu += other.cpu;
        return *this;
    }
};

// A builder disc written once per run into its own temporary folder, which
// is removed when the program ends.
struct BenchDisc {
    std::string directory;
    DiscBuilderManifest manifest;
    bool ready = false;
};
void BuildBenchDisc(const DiscBuilderOptions &options, BenchDisc *disc);

// Runs a program found on PATH, standard output to stdoutPath (or thrown
// away when empty) and standard error thrown away, and times it. 0 when it
// cannot run or does not exit with status 0.
int RunTimed(const std::vector<std::string> &arguments, const std::string &stdoutPath, Times *times);

// Times a step of this process the way RunTimed times a program.
class Stopwatch {
public:
    Stopwatch();
    Times elapsed() const;

private:
    double m_wall;
    double m_cpu;
};

// Runs step with standard error thrown away (the builder and the image
// openers report on it).
int Quietly(int (*step)(void *user), void *user);

template <typename Step>
int Quietly(Step step)
{
    return Quietly([](void *user) -> int { return (*(Step *)user)(); }, &step);
}

} // namespace zvbench

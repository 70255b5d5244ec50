// Runs a program in a child process with exactly the environment given and
// collects its exit status and output.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zvtest {

struct ChildResult {
    int status;      // exit status, or 128 + signal number
    std::string out; // standard output
    std::string err; // standard error
};

// Starts a program as RunChild does, without waiting for it: standard
// output and standard error go to the files named. The process id, or -1.
int StartChild(const std::string &program, const std::vector<std::string> &arguments,
               const std::vector<std::string> &environment, const std::string &directory,
               const std::string &outPath, const std::string &errPath);

ChildResult RunChild(const std::string &program, const std::vector<std::string> &arguments,
                     const std::vector<std::string> &environment, const std::string &directory);

// Runs a function in a forked copy of this process, with standard output and
// standard error going to files, for code that changes process-wide state
// such as where standard error goes. The function's result is the status.
ChildResult RunFunctionInChild(const std::function<int()> &function);

// The sanitizer settings of this process, to hand on to a child, and the
// audio driver the suite picked (SDL's dummy one): the game opens the audio
// device at start, and no child may reach for the machine's sound card.
std::vector<std::string> SanitizerVariables(void);

} // namespace zvtest

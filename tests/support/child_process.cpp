/*
 * Launches test programs and test functions in forked children, sends their standard output and
 * standard error to files, and collects the exit status and the output. StartChild builds
 * null-terminated argv and envp arrays from the caller's strings before forking, so the child only
 * opens files, changes directory and calls execve. RunChild runs StartChild with files in a fresh
 * TempDir, waits for the child, and reads both files back. RunFunctionInChild forks without exec
 * and runs a callable in the copy. Status follows the shell convention: the exit code, 128 plus
 * the signal number, or -1 when fork or wait fails.
 */
#include "tests/support/child_process.h"

#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <stdio.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zvtest {

// Only variables set in this process are passed on, each as NAME=value, in the order of the list;
// an unset one is left out rather than passed empty.
std::vector<std::string> SanitizerVariables(void)
{
    std::vector<std::string> variables;
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "SDL_AUDIO_DRIVER"}) {
        const char *value = getenv(name);
        if (value != nullptr) {
            variables.push_back(std::string(name) + "=" + value);
        }
    }
    return variables;
}

int StartChild(const std::string &program, const std::vector<std::string> &arguments,
               const std::vector<std::string> &environment, const std::string &directory,
               const std::string &outPath, const std::string &errPath)
{
    // The pointers borrow the strings' storage and stay valid in the child because fork copies the
    // whole address space; argv[0] is the program path itself.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // Only the listed variables reach the program, because execve does not inherit this process's
    // environment.
    std::vector<char *> envp;
    for (const std::string &variable : environment) {
        envp.push_back(const_cast<char *>(variable.c_str()));
    }
    envp.push_back(nullptr);

    // Flushing before fork keeps buffered output from being written twice, once by each process.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        // A test that dies (a failed assertion's exit, a crash) takes its
        // program with it instead of leaving it running.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Standard input is /dev/null, so a program that reads it sees end of file at once.
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Any setup failure exits with 126, which tells it apart from an exec failure's 127; _exit
        // skips the exit handlers and stdio buffers copied from the parent.
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        // execve returns only on failure.
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return pid > 0 ? (int)pid : -1;
}

ChildResult RunChild(const std::string &program, const std::vector<std::string> &arguments,
                     const std::vector<std::string> &environment, const std::string &directory)
{
    TempDir output;
    std::string outPath = output.sub("stdout");
    std::string errPath = output.sub("stderr");
    const int pid = StartChild(program, arguments, environment, directory, outPath, errPath);
    ChildResult result{-1, "", ""};
    int status = 0;
    // Status stays -1 when the child could not be started or waited for; the files are still read
    // and may be empty.
    if (pid > 0 && waitpid((pid_t)pid, &status, 0) == (pid_t)pid) {
        // Example: a child killed by SIGKILL (9) gives 137, and one exiting with 3 gives 3.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

ChildResult RunFunctionInChild(const std::function<int()> &function)
{
    TempDir output;
    std::string outPath = output.sub("stdout");
    std::string errPath = output.sub("stderr");
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            _exit(126);
        }
        // The function runs in the copy, so changes it makes to globals, descriptors or memory
        // never reach the test process.
        int status = function();
        // _exit does not flush stdio, so the function's buffered output is flushed here to reach
        // the files.
        fflush(stdout);
        fflush(stderr);
        // Only the low 8 bits of the status survive the exit; a function returning 256 reads back
        // as 0.
        _exit(status);
    }
    ChildResult result{-1, "", ""};
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

} // namespace zvtest

// CHD images through the real chdman, run with an argument vector.
#include "tools/disc_builder/disc_builder_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const char kChdman[] = "chdman";

// Runs a program found on PATH; its output is collected and shown only when
// it fails. 1 when it exits with status 0.
int RunQuietly(const std::vector<std::string> &arguments)
{
    // The pipe carries the child's stdout and stderr back for the error report. O_CLOEXEC keeps
    // both ends out of the child except through the dup2 copies, which do not keep the flag.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        fprintf(stderr, "zorv-disc-builder: pipe: %s\n", strerror(errno));
        return 0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin comes from /dev/null, so a prompt from chdman cannot block waiting for input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    std::vector<char *> argv;
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end at once. Without this, read would never see end of file
    // after the child exits.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        fprintf(stderr, "zorv-disc-builder: cannot run %s: %s\n", argv[0], strerror(spawned));
        return 0;
    }
    std::string output;
    char buffer[4096];
    // All output is drained before waitpid. A child that fills the pipe would otherwise block
    // forever while the parent waits for it.
    for (;;) {
        ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        output.append(buffer, (size_t)got);
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            fprintf(stderr, "zorv-disc-builder: waitpid: %s\n", strerror(errno));
            return 0;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return 1;
    }
    std::string command;
    for (const std::string &argument : arguments) {
        command += (command.empty() ? "" : " ") + argument;
    }
    // status is the raw wait status, not the exit code.
    fprintf(stderr, "zorv-disc-builder: %s failed (status %d):\n%s\n", command.c_str(), status,
            output.c_str());
    return 0;
}

} // namespace

int DiscBuilderWriteChd(const char *cuePath, const char *chdPath, const char *codec,
                        int hunkBytes)
{
    if (cuePath == nullptr || chdPath == nullptr || codec == nullptr || codec[0] == '\0' ||
        hunkBytes < 0) {
        return 0;
    }
    // -f lets chdman overwrite an existing CHD.
    std::vector<std::string> arguments = {kChdman, "createcd", "-f", "-i", cuePath, "-o", chdPath,
                                          "-c", codec};
    if (hunkBytes > 0) {
        arguments.push_back("-hs");
        arguments.push_back(std::to_string(hunkBytes));
    }
    if (!RunQuietly(arguments)) {
        // A failed run may leave a partial image; it is removed so no stale file is mistaken for
        // output.
        unlink(chdPath);
        return 0;
    }
    return 1;
}

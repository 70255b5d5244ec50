// Each process of the window suite on an X server of its own: CTest runs
// every test in a process of its own, so the windows, their key presses and
// the grabs of their pixels never meet those of a test beside them, and the
// tests run side by side. The server is started once a display was given
// (DISPLAY set, as scripts/test does), with Xvfb choosing a free display
// number itself; a test process that dies takes its server with it.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

const int kStartMilliseconds = 30000;

class OwnDisplay : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char *given = getenv("DISPLAY");
        if (given == nullptr || given[0] == '\0') {
            return; // the tests that need a display fail on their own
        }
        std::string error;
        const std::string display = Start(&error);
        ASSERT_FALSE(display.empty()) << "could not start an X server of this test's own: " << error;
        setenv("DISPLAY", display.c_str(), 1);
    }

    void TearDown() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    // ":N" once the server is ready, else "" with the reason.
    std::string Start(std::string *error)
    {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) {
            *error = strerror(errno);
            return std::string();
        }
        fflush(stdout);
        fflush(stderr);
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int quiet = open("/dev/null", O_RDWR);
            if (quiet < 0 || dup2(quiet, 0) < 0 || dup2(quiet, 1) < 0 || dup2(quiet, 2) < 0 ||
                fcntl(ready[1], F_SETFD, 0) != 0) {
                _exit(126);
            }
            char fd[16];
            snprintf(fd, sizeof fd, "%d", ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
                   (char *)nullptr);
            _exit(127);
        }
        close(ready[1]);
        if (m_pid < 0) {
            close(ready[0]);
            *error = "fork failed";
            return std::string();
        }
        // Xvfb writes the number and a newline once it takes connections.
        std::string number;
        struct pollfd wait = {ready[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && poll(&wait, 1, kStartMilliseconds) > 0) {
            char text[32];
            const ssize_t got = read(ready[0], text, sizeof text);
            if (got <= 0) {
                break;
            }
            number.append(text, (size_t)got);
        }
        close(ready[0]);
        const size_t end = number.find('\n');
        if (end == std::string::npos || end == 0) {
            *error = "Xvfb gave no display number (is it installed?)";
            TearDown();
            return std::string();
        }
        return ":" + number.substr(0, end);
    }

    pid_t m_pid = -1;
};

::testing::Environment *const s_ownDisplay = ::testing::AddGlobalTestEnvironment(new OwnDisplay);

} // namespace

/*
 * HermeticTest gives each test fresh HOME, XDG config and state directories and a working
 * directory inside its own TempDir. It saves the three variables and the old directory in SetUp,
 * restores them in TearDown, and strips ZORV_ and TESK_ variables on both sides. StderrCapture
 * wraps gtest's stderr capture so that it ends exactly once.
 */
#include "tests/support/test_environment.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern char **environ;

namespace zvtest {

static const char *const kSavedVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"};

void ClearProjectVariables(void)
{
    // Names are collected first and unset afterwards, because unsetenv changes environ during the
    // walk.
    std::vector<std::string> names;
    for (char **entry = environ; *entry != nullptr; entry++) {
        if (strncmp(*entry, "ZORV_", 5) == 0 || strncmp(*entry, "TESK_", 5) == 0) {
            const char *equals = strchr(*entry, '=');
            names.emplace_back(*entry, equals != nullptr ? (size_t)(equals - *entry) : strlen(*entry));
        }
    }
    for (const std::string &name : names) {
        unsetenv(name.c_str());
    }
}

void HermeticTest::SetUp()
{
    for (const char *name : kSavedVariables) {
        const char *value = getenv(name);
        // A lone NUL marks a variable that was unset, since no getenv value can be one; TearDown
        // unsets those instead of setting them.
        m_savedVariables.emplace_back(name, value != nullptr ? value : std::string(1, '\0'));
    }
    char cwd[4096];
    // Falls back to "/" when the directory cannot be read or is longer than the buffer.
    m_oldDirectory = getcwd(cwd, sizeof(cwd)) != nullptr ? cwd : "/";
    MakeDirectories(home());
    MakeDirectories(configHome());
    MakeDirectories(stateHome());
    MakeDirectories(work());
    setenv("HOME", home().c_str(), 1);
    setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
    setenv("XDG_STATE_HOME", stateHome().c_str(), 1);
    ClearProjectVariables();
    ASSERT_EQ(chdir(work().c_str()), 0);
}

void HermeticTest::TearDown()
{
    ClearProjectVariables();
    for (const auto &[name, value] : m_savedVariables) {
        if (value.size() == 1 && value[0] == '\0') {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    EXPECT_EQ(chdir(m_oldDirectory.c_str()), 0);
}

StderrCapture::StderrCapture() : m_active(true)
{
    // Flushing first keeps output buffered before the capture out of it.
    fflush(stderr);
    ::testing::internal::CaptureStderr();
}

StderrCapture::~StderrCapture()
{
    take();
}

std::string StderrCapture::take()
{
    // The capture ends once; later calls, and the destructor after a take, return nothing.
    if (!m_active) {
        return std::string();
    }
    m_active = false;
    fflush(stderr);
    return ::testing::internal::GetCapturedStderr();
}

int CountOf(const std::string &text, const std::string &part)
{
    int n = 0;
    // Searching again from at + 1 counts overlapping matches: "aa" in "aaa" counts 2.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        n++;
    }
    return n;
}

} // namespace zvtest

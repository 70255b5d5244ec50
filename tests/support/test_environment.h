// A hermetic environment for one test: its own HOME, XDG directories and
// working directory, and no ZORV_ or TESK_ variables from the outside.
#pragma once

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zvtest {

class HermeticTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string &root() const { return m_dir.path(); }
    std::string home() const { return m_dir.sub("home"); }
    std::string configHome() const { return m_dir.sub("config"); }
    std::string stateHome() const { return m_dir.sub("state"); }
    std::string work() const { return m_dir.sub("work"); }

private:
    TempDir m_dir;
    std::string m_oldDirectory;
    std::vector<std::pair<std::string, std::string>> m_savedVariables;
};

// Removes every variable that begins with one of the project's prefixes.
void ClearProjectVariables(void);

// Everything a function under test wrote to standard error while it ran.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    std::string take();

private:
    bool m_active;
};

// How many times part stands in text.
int CountOf(const std::string &text, const std::string &part);

} // namespace zvtest

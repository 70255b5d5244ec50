// The key map: the file's grammar, precedence of defaults, file and
// settings, and the button names.
#include "port/base/runtime_config.h"
#include "port/input_config.h"
#include "tests/port/port_test_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zvtest::PortTest;

// A run of copies of the fill character, used to build lines at and past the parser's length
// limits.
std::string Line(size_t length, char fill)
{
    return std::string(length, fill);
}

// One file text parsed over the defaults. The taken field is the number of lines the parser should
// accept, and slot is the key index checked afterwards.
struct GrammarCase {
    const char *name;
    std::string file;
    int taken;
    int slot;          // a slot to check
    const char *key;   // what it holds afterwards
};

TEST(InputMapFile, Grammar)
{
    // "CROSS = " plus a key name of 246 characters is a line of 254.
    const std::string longKey254 = "CROSS = " + Line(246, 'k');
    // The limits traced: a 31-character key fits but 32 does not. "START=" plus 249 spaces is 255
    // characters, so that line is skipped whole and CROSS=A after it is read. With 300 spaces
    // before CROSS=A, the whole over-long line is dropped, so slot 6 keeps X while START=Tab alone
    // counts. "CROSS==" splits at the first '=', so CROSS takes "=".
    const GrammarCase cases[] = {
        {"plain binding", "CROSS=Space\n", 1, 6, "Space"},
        {"white space around both sides", "  \tCROSS \t=\t Left Shift  \n", 1, 6, "Left Shift"},
        {"CRLF line ends", "CROSS=Space\r\nSTART=Tab\r\n", 2, 11, "Tab"},
        {"last line without newline", "START=Tab\nCROSS=Space", 2, 6, "Space"},
        {"comment with #", "# CROSS=Space\n", 0, 6, "X"},
        {"comment with ;", "  ; CROSS=Space\n", 0, 6, "X"},
        {"lower-case button name", "cross=Space\n", 0, 6, "X"},
        {"unknown button", "CIRCLES=Space\n", 0, 5, "D"},
        {"no equals sign", "CROSS Space\n", 0, 6, "X"},
        {"empty key name keeps the previous key", "CROSS=\n", 0, 6, "X"},
        {"duplicate binding: the later line wins", "CROSS=A\nCROSS=B\n", 2, 6, "B"},
        {"only the first = splits", "CROSS==\n", 1, 6, "="},
        {"31 characters fit", "CROSS=" + Line(31, 'a') + "\n", 1, 6, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"32 characters do not", "CROSS=" + Line(32, 'a') + "\n", 0, 6, "X"},
        {"empty file", "", 0, 6, "X"},
        {"blank lines", "\n\n  \n\r\n", 0, 6, "X"},
        // A 254-character line and its newline fit the 255-character reader;
        // its key is too long, so the next line shows it did not spill over.
        {"254 characters then a binding", longKey254 + "\nSTART=Tab\n", 1, 11, "Tab"},
        {"255 characters are skipped whole", "START=" + Line(249, ' ') + "\nCROSS=A\n", 1, 6, "A"},
        {"a long line's tail is not read as a line", Line(300, ' ') + "CROSS=A\nSTART=Tab\n", 1, 6, "X"},
        {"a last line of 255 characters without newline counts", "CROSS=" + Line(248, ' ') + "A", 1, 6, "A"},
        {"a last line of 256 characters without newline does not", "CROSS=" + Line(249, ' ') + "A", 0, 6, "X"},
        {"a NUL ends the text of its line", std::string("CROSS=A\0B\nSTART=Tab\n", 21), 2, 6, "A"},
    };
    for (const GrammarCase &c : cases) {
        InputConfig config;
        InputConfigDefaults(&config);
        // The bytes go in with their size, so the embedded NUL of the last case reaches the
        // parser. "B" after it is ignored while START=Tab still counts, giving 2.
        int taken = InputConfigParse(&config, (const uint8_t *)c.file.data(), c.file.size());
        EXPECT_EQ(taken, c.taken) << c.name;
        EXPECT_STREQ(config.keys[c.slot], c.key) << c.name;
    }
}

TEST(InputMapFile, ButtonNamesInPadOrder)
{
    // Names in pad bit order, from L2 at 0 to LEFT at 15. Matching is exact, so padded or
    // lower-case forms, an empty name and nullptr all give -1.
    const char *names[] = {"L2",     "R2", "L1", "R1",    "TRIANGLE", "CIRCLE", "CROSS", "SQUARE",
                           "SELECT", "L3", "R3", "START", "UP",       "RIGHT",  "DOWN",  "LEFT"};
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(InputButtonIndex(names[i]), i) << names[i];
    }
    for (const char *bad : {"start", "Start", " START", "START ", "", "X", "L4"}) {
        EXPECT_EQ(InputButtonIndex(bad), -1) << bad;
    }
    EXPECT_EQ(InputButtonIndex(nullptr), -1);
}

TEST(InputMapFile, DefaultsNullsAndMissingFiles)
{
    InputConfig config;
    InputConfigDefaults(&config);
    // The default key of each slot, for example X for CROSS at slot 6 and Return for START at slot
    // 11.
    const char *defaults[] = {"W", "E", "Q", "R", "S", "D", "X", "Z", "Backspace", "1", "2", "Return", "Up", "Right",
                              "Down", "Left"};
    for (int i = 0; i < 16; i++) {
        EXPECT_STREQ(config.keys[i], defaults[i]);
    }
    // Null arguments, a missing file and a directory all return 0, meaning no line taken.
    InputConfigDefaults(nullptr);
    EXPECT_EQ(InputConfigLoad(nullptr, "x"), 0);
    EXPECT_EQ(InputConfigLoad(&config, nullptr), 0);
    EXPECT_EQ(InputConfigLoad(&config, "/nonexistent/zorv-input.cfg"), 0);
    EXPECT_EQ(InputConfigLoad(&config, "/tmp"), 0) << "a directory is not a key map";
    EXPECT_EQ(InputConfigApplyRuntime(nullptr), 0);
}

class InputMapPrecedence : public PortTest {};

TEST_F(InputMapPrecedence, SettingsOverTheFileOverTheDefaults)
{
    const std::string path = root() + "/zorv-input.cfg";
    zvtest::WriteFile(path, "CROSS=Space\nSTART=Tab\nL2=A\n");
    // Each Store returns 1. The values then show which of them InputConfigApplyRuntime accepts.
    ASSERT_EQ(Store("input.start", "Escape"), 1);
    ASSERT_EQ(Store("input.l2", ""), 1);                      // empty: the file's key stays
    ASSERT_EQ(Store("input.r2", Line(32, 'a').c_str()), 1);  // too long: the default stays
    ASSERT_EQ(Store("input.left", "J"), 1);
    ASSERT_EQ(Store("input.LEFT", "K"), 1);                   // keys are lower case

    InputConfig config;
    InputConfigDefaults(&config);
    // The file gives three lines. The settings give two, input.start and input.left, because the
    // empty l2, the 32-character r2 and the upper-case LEFT are not applied. So slot 0 keeps the
    // file's A, slot 1 (R2) the default E, and slot 15 takes J.
    EXPECT_EQ(InputConfigLoad(&config, path.c_str()), 3);
    EXPECT_EQ(InputConfigApplyRuntime(&config), 2);
    EXPECT_STREQ(config.keys[6], "Space");
    EXPECT_STREQ(config.keys[11], "Escape");
    EXPECT_STREQ(config.keys[0], "A");
    EXPECT_STREQ(config.keys[1], "E");
    EXPECT_STREQ(config.keys[15], "J");
    EXPECT_STREQ(config.keys[7], "Z");
}

} // namespace

/*
 * Tests the runtime settings store, which RuntimeConfigInit builds from the command line, settings
 * and scenario files, and environment variables. They cover which source wins, how INI lines and
 * --set arguments are parsed and reported, the store's size limits, integer and switch parsing,
 * and the diagnostic log that takes over standard error. Every test starts and ends with the
 * port's caches reset through PortTest. Tests that open the log run in a child process, because
 * the log replaces the descriptor of standard error for the rest of the process.
 */
#include "port/base/diagnostic_log.h"
#include "port/base/game_diagnostics.h"
#include "port/base/runtime_config.h"
#include "port/base/runtime_parse.h"
#include "tests/port/port_test_state.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <stdlib.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using zvtest::ReadFile;
using zvtest::StderrCapture;
using zvtest::WriteFile;

// Init may run several times in one test; each call rebuilds the argument vector from scratch and
// replaces the earlier one.
class RuntimeConfigTest : public zvtest::PortTest {
protected:
    // Runs the store's initialiser over "zorv-vekan" plus the arguments.
    int Init(std::vector<std::string> arguments)
    {
        // The strings are kept in a member because m_argv points into their buffers, so they must
        // stay alive and unmoved while the store reads them.
        m_arguments = std::move(arguments);
        // The program name goes first so that the arguments under test start at argv[1], as they
        // would on a real start.
        m_arguments.insert(m_arguments.begin(), "zorv-vekan");
        // The pointers are rebuilt only after the insertion, because inserting at the front may
        // move the strings and leave earlier pointers dangling.
        m_argv.clear();
        for (std::string &argument : m_arguments) {
            m_argv.push_back(argument.data());
        }
        // The tests treat a return of 1 as a clean start and 0 as a start with at least one
        // reported error.
        return RuntimeConfigInit((int)m_argv.size(), m_argv.data());
    }

    std::vector<std::string> m_arguments;
    std::vector<char *> m_argv;
};

// Where one test row defines the key, from weakest to strongest.
struct PrecedenceCase {
    // Printed by SCOPED_TRACE so that a failing row can be identified.
    const char *name;
    // Null leaves the source out. Otherwise the value is written as "log" under "[diagnostics]" in
    // a file passed with --config.
    const char *ini;
    // Written as "diagnostics.log=" plus the value into a file passed with --scenario.
    const char *scenario;
    // Each non-null set value becomes its own --set argument, set1 before set2.
    const char *set1;
    const char *set2;
    // Value put into ZORV_PORT_LOG_PATH.
    const char *alias;
    // Value put into ZORV_PORT_DIAGNOSTICS_LOG.
    const char *generic;
    // Null means RuntimeConfigGet must return null.
    const char *expectGet;
    // Null means RuntimeConfigGetForced must return null.
    const char *expectForced;
};

// The rows show two different orders. RuntimeConfigGet prefers the store and falls back to a
// variable only when the store lacks the key: with "ini" stored and "alias" set, it returns "ini".
// RuntimeConfigGetForced prefers a variable over the store: the same row gives "alias". An empty
// alias still counts as set. Within the store, --set beats the scenario, which beats the settings
// file.
TEST_F(RuntimeConfigTest, SourcesTakePrecedenceInOrder)
{
    // "diagnostics.log" has both an alias variable and a generic variable.
    const PrecedenceCase cases[] = {
        {"nothing", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"ini only", "ini", nullptr, nullptr, nullptr, nullptr, nullptr, "ini", "ini"},
        {"scenario over ini", "ini", "scn", nullptr, nullptr, nullptr, nullptr, "scn", "scn"},
        {"set over scenario", "ini", "scn", "set", nullptr, nullptr, nullptr, "set", "set"},
        {"later set wins", nullptr, nullptr, "first", "second", nullptr, nullptr, "second", "second"},
        {"alias only", nullptr, nullptr, nullptr, nullptr, "alias", nullptr, "alias", "alias"},
        {"generic only", nullptr, nullptr, nullptr, nullptr, nullptr, "generic", "generic", "generic"},
        {"alias over generic", nullptr, nullptr, nullptr, nullptr, "alias", "generic", "alias", "alias"},
        {"store over alias", "ini", nullptr, nullptr, nullptr, "alias", nullptr, "ini", "alias"},
        {"set over generic", nullptr, nullptr, "set", nullptr, nullptr, "generic", "set", "generic"},
        {"empty alias counts", "ini", nullptr, nullptr, nullptr, "", nullptr, "ini", ""},
    };
    for (const PrecedenceCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row resets the store and clears the project's variables, so that neither a stored
        // value nor an environment variable from an earlier row carries over.
        zvtest::ResetPortState();
        zvtest::ClearProjectVariables();
        std::vector<std::string> arguments;
        if (c.ini != nullptr) {
            WriteFile("settings.ini", std::string("[diagnostics]\nlog = ") + c.ini + "\n");
            arguments.insert(arguments.end(), {"--config", "settings.ini"});
        }
        if (c.scenario != nullptr) {
            WriteFile("scenario.ini", std::string("diagnostics.log=") + c.scenario + "\n");
            arguments.insert(arguments.end(), {"--scenario", "scenario.ini"});
        }
        // Both sets name the same key, so the "later set wins" row shows that the second argument
        // overwrites the first.
        for (const char *set : {c.set1, c.set2}) {
            if (set != nullptr) {
                arguments.insert(arguments.end(), {"--set", std::string("diagnostics.log=") + set});
            }
        }
        if (c.alias != nullptr) {
            setenv("ZORV_PORT_LOG_PATH", c.alias, 1);
        }
        if (c.generic != nullptr) {
            setenv("ZORV_PORT_DIAGNOSTICS_LOG", c.generic, 1);
        }
        // ASSERT stops the whole test on a failed start, since the lookups that follow would be
        // meaningless.
        ASSERT_EQ(Init(arguments), 1);
        const char *get = RuntimeConfigGet("diagnostics.log");
        const char *forced = RuntimeConfigGetForced("diagnostics.log");
        EXPECT_STREQ(get, c.expectGet);
        EXPECT_STREQ(forced, c.expectForced);
    }
}

// A scenario file sets "race.enabled" to "true" even though the file itself never names that key.
TEST_F(RuntimeConfigTest, ScenarioForcesRaceEnabledUnlessSetOverrides)
{
    WriteFile("scenario.ini", "race.car = 3\n");
    ASSERT_EQ(Init({"--scenario", "scenario.ini"}), 1);
    EXPECT_STREQ(RuntimeConfigGet("race.enabled"), "true");

    // An explicit --set still overrides the value that the scenario implies.
    ASSERT_EQ(Init({"--scenario", "scenario.ini", "--set", "race.enabled=false"}), 1);
    EXPECT_STREQ(RuntimeConfigGet("race.enabled"), "false");

    // A scenario that cannot be opened fails the start but still enables it.
    StderrCapture capture;
    // Init reports the failure but still forces the flag, so a run that was meant as a scenario is
    // never mistaken for a normal one.
    EXPECT_EQ(Init({"--scenario", "missing.ini"}), 0);
    EXPECT_STREQ(RuntimeConfigGet("race.enabled"), "true");
    EXPECT_NE(capture.take().find("zorv-port: cannot open configuration missing.ini\n"), std::string::npos);
}

// With no file options given, ZORV_CONFIG names the settings file and ZORV_TEST_SCENARIO names the
// scenario.
TEST_F(RuntimeConfigTest, EnvironmentNamesTheFiles)
{
    WriteFile("env.ini", "[video]\nrenderer=classic\n");
    WriteFile("env-scenario.ini", "stop.scene=4\n");
    setenv("ZORV_CONFIG", "env.ini", 1);
    setenv("ZORV_TEST_SCENARIO", "env-scenario.ini", 1);
    ASSERT_EQ(Init({}), 1);
    EXPECT_STREQ(RuntimeConfigGet("video.renderer"), "classic");
    EXPECT_STREQ(RuntimeConfigGet("stop.scene"), "4");
    // A scenario named by a variable turns on "race.enabled" just as --scenario does.
    EXPECT_STREQ(RuntimeConfigGet("race.enabled"), "true");

    // A command-line file replaces the variable's.
    WriteFile("cli.ini", "[video]\nrenderer=modern\n");
    // ZORV_CONFIG is still set here, yet only the --config file is read, since its renderer wins.
    ASSERT_EQ(Init({"--config", "cli.ini"}), 1);
    EXPECT_STREQ(RuntimeConfigGet("video.renderer"), "modern");
}

// The default settings file is configHome()/zorv-vekan/zorv-port.ini. When it is absent, Init
// still returns 1 and the key stays unset.
TEST_F(RuntimeConfigTest, DefaultSettingsFileIsOptionalAndFoundInTheConfigDirectory)
{
    ASSERT_EQ(Init({}), 1);
    EXPECT_EQ(RuntimeConfigGet("video.renderer"), nullptr);

    zvtest::MakeDirectories(configHome() + "/zorv-vekan");
    WriteFile(configHome() + "/zorv-vekan/zorv-port.ini", "[video]\nrenderer=classic\n");
    ASSERT_EQ(Init({}), 1);
    EXPECT_STREQ(RuntimeConfigGet("video.renderer"), "classic");
}

struct ArgumentCase {
    std::vector<std::string> arguments;
    int result;
    // An empty message means standard error must stay completely silent for that case.
    const char *message;
};

TEST_F(RuntimeConfigTest, CommandLineErrorsAreReported)
{
    // The key limit shows in the 96-character key. The value limit shows in the 1024-character
    // value. A whole argument of 1200 characters fails earlier, with its own message. A key made
    // only of blanks counts as missing. Blanks around the key and the value are trimmed. Arguments
    // that are not options are ignored.
    const ArgumentCase cases[] = {
        {{"--set"}, 0, "zorv-port: --set requires key=value\n"},
        {{"--set", "novalue"}, 0, "zorv-port: --set expects key=value\n"},
        {{"--set", std::string(1200, 'k')}, 0, "zorv-port: --set value is too long\n"},
        {{"--set", "=value"}, 0, "zorv-port: --set expects key=value\n"},
        {{"--set", " \t=value"}, 0, "zorv-port: --set expects key=value\n"},
        {{"--set", std::string(96, 'k') + "=v"}, 0, "zorv-port: --set key or value is too long\n"},
        {{"--set", "k=" + std::string(1024, 'v')}, 0, "zorv-port: --set key or value is too long\n"},
        {{"--config"}, 0, "zorv-port: --config requires a path\n"},
        {{"--scenario"}, 0, "zorv-port: --scenario requires a path\n"},
        {{"--config", "missing.ini"}, 0, "zorv-port: cannot open configuration missing.ini\n"},
        {{"--set", "  spaced.key  =  spaced value  "}, 1, ""},
        {{"other", "--set", "k=v", "ignored"}, 1, ""},
    };
    for (const ArgumentCase &c : cases) {
        SCOPED_TRACE(c.message);
        StderrCapture capture;
        EXPECT_EQ(Init(c.arguments), c.result);
        std::string err = capture.take();
        if (c.message[0] != '\0') {
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
    // Rerun with the trimming case to check the stored result, because the loop checks only the
    // status and the messages.
    ASSERT_EQ(Init({"--set", "  spaced.key  =  spaced value  "}), 1);
    EXPECT_STREQ(RuntimeConfigGet("spaced.key"), "spaced value");
}

// A malformed --set makes Init return 0, but the settings before it and the ones after it are both
// still stored.
TEST_F(RuntimeConfigTest, SetKeepsEarlierSettingsAfterAnError)
{
    StderrCapture capture;
    EXPECT_EQ(Init({"--set", "a=1", "--set", "broken", "--set", "b=2"}), 0);
    EXPECT_STREQ(RuntimeConfigGet("a"), "1");
    EXPECT_STREQ(RuntimeConfigGet("b"), "2");
}

// The limits are 95 characters for a key and 1023 for a value. A rejected value leaves the earlier
// one in place, so "value" still holds the 1023-character string. Empty and null keys are refused.
TEST_F(RuntimeConfigTest, StoreLimits)
{
    EXPECT_EQ(Store(std::string(95, 'k').c_str(), "v"), 1);
    EXPECT_EQ(Store(std::string(96, 'k').c_str(), "v"), 0);
    EXPECT_EQ(Store("value", std::string(1023, 'v').c_str()), 1);
    EXPECT_EQ(Store("value", std::string(1024, 'v').c_str()), 0);
    EXPECT_EQ(RuntimeConfigGet("value"), std::string(1023, 'v'));
    EXPECT_EQ(Store("", "v"), 0);
    EXPECT_EQ(Store(nullptr, "v"), 0);

    RuntimeConfigReset();
    // The store is filled to capacity. Once full, a new key is refused, while an existing key can
    // still be replaced.
    for (int i = 0; i < kRuntimeConfigCapacity; i++) {
        ASSERT_EQ(Store(("key" + std::to_string(i)).c_str(), "v"), 1);
    }
    EXPECT_EQ(Store("one.too.many", "v"), 0);
    EXPECT_EQ(Store("key0", "replaced"), 1) << "an existing key is still overwritten";
    EXPECT_STREQ(RuntimeConfigGet("key0"), "replaced");
    // This check needs a capacity of at least 192, so that "key191" is one of the stored keys.
    EXPECT_STREQ(RuntimeConfigGet("key191"), "v");
}

// Parsing rules shown by the file below: "#" and ";" start comment lines. A section header is
// trimmed and any text after "]" is ignored. Values keep inline "#" text. An unclosed "[" line is
// read as a key=value line, so "[other=1" stores "video.[other". A section name of 64 characters
// is rejected, and it leaves no section in force, as does "[]". The final line needs no newline.
TEST_F(RuntimeConfigTest, IniLinesAreParsedAndReported)
{
    // The longest line that fits is 1,398 characters and a newline.
    std::string longest = "pad" + std::string(300, ' ') + "=" + std::string(1000, 'v');
    // "pad" (3) plus 300 blanks plus "=" (1) plus 1000 v's makes 1304 characters, so 94 blanks are
    // added to reach 1398. The key and the value are both trimmed, leaving "pad" and the 1000 v's.
    longest += std::string(1398 - longest.size(), ' ');
    WriteFile("rules.ini",
              "# comment\n"                           // 1
              "; comment\n"                           // 2
              "top = level\n"                         // 3
              "[ video ] trailing text\n"             // 4
              "renderer = classic # note\n"           // 5
              "empty =\n"                             // 6
              "[open section\n"                       // 7
              "[other=1\n" +                          // 8
                  longest + "\n" +                    // 9
                  std::string(1399, 'y') + "\n"       // 10
              "after = long\n"                        // 11
              "[" + std::string(64, 's') + "]\n"      // 12
              "nosection = yes\n"                     // 13
              "[]\n"                                  // 14
              "cleared = yes\n"                       // 15
              "=novalue\n" +                          // 16
                  std::string(100, 'k') + "=v\n"      // 17
              "last = no newline");                   // 18
    StderrCapture capture;
    int stored = LoadIni("rules.ini");
    std::string err = capture.take();
    EXPECT_EQ(stored, 9);
    EXPECT_STREQ(RuntimeConfigGet("top"), "level");
    EXPECT_STREQ(RuntimeConfigGet("video.renderer"), "classic # note");
    EXPECT_STREQ(RuntimeConfigGet("video.empty"), "");
    EXPECT_STREQ(RuntimeConfigGet("video.[other"), "1");
    EXPECT_EQ(RuntimeConfigGet("video.pad"), std::string(1000, 'v'));
    EXPECT_STREQ(RuntimeConfigGet("video.after"), "long");
    EXPECT_STREQ(RuntimeConfigGet("nosection"), "yes");
    EXPECT_STREQ(RuntimeConfigGet("cleared"), "yes");
    EXPECT_STREQ(RuntimeConfigGet("last"), "no newline");
    EXPECT_EQ(err, "zorv-port: rules.ini:7: expected key=value\n"
                   "zorv-port: rules.ini:10: line too long\n"
                   "zorv-port: rules.ini:12: section name too long\n"
                   "zorv-port: rules.ini:16: expected key=value\n"
                   "zorv-port: rules.ini:17: setting is too long or capacity is exhausted\n");
    // A file that cannot be opened returns -1, which is distinct from a file that stores nothing
    // (0).
    EXPECT_EQ(LoadIni("missing.ini"), -1);
}

// 2 + 1000 + 397 makes a line of exactly 1399 characters, the size the reader can hold.
TEST_F(RuntimeConfigTest, AFullLengthLineIsReadOnlyAtTheEndOfTheFile)
{
    // 1,399 characters fill the reading buffer: whole at the end of the
    // file, too long when a newline still follows.
    const std::string line = "k=" + std::string(1000, 'v') + std::string(397, ' ');
    struct Case {
        std::string text;
        int stored;
        const char *err;
    };
    // The line is accepted only when the file ends right after it. A following newline, or a
    // 1400th character, makes it "too long". Reading still resumes after an over-long line, so
    // "b=2" is stored.
    const Case cases[] = {
        {line, 1, ""},
        {"a=1\n" + line, 2, ""},
        {line + "\n", 0, "zorv-port: full.ini:1: line too long\n"},
        {line + "\nb=2", 1, "zorv-port: full.ini:1: line too long\n"},
        {line + "x", 0, "zorv-port: full.ini:1: line too long\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.size());
        RuntimeConfigReset();
        WriteFile("full.ini", c.text);
        StderrCapture capture;
        EXPECT_EQ(LoadIni("full.ini"), c.stored);
        EXPECT_EQ(capture.take(), c.err);
        // The value is checked only for rows that stored something without an error, since only
        // those must have stored "k".
        if (c.stored > 0 && c.err[0] == '\0') {
            const char *value = RuntimeConfigGet("k");
            EXPECT_EQ(value != nullptr ? value : "", std::string(1000, 'v'));
        }
    }
}

TEST_F(RuntimeConfigTest, SettingsFilesMustBeRegularFiles)
{
    zvtest::MakeDirectories("folder.ini");
    // A FIFO has no writer here, so a plain blocking read of it would wait forever. This case
    // checks that such a path is rejected rather than read.
    ASSERT_EQ(mkfifo("pipe.ini", 0600), 0);
    struct Case {
        std::vector<std::string> arguments;
        const char *variable;
        const char *value;
        const char *message;
    };
    const Case cases[] = {
        {{"--config", "folder.ini"}, nullptr, nullptr, "zorv-port: cannot open configuration folder.ini\n"},
        {{}, "ZORV_CONFIG", "folder.ini", "zorv-port: cannot open configuration folder.ini\n"},
        {{"--scenario", "folder.ini"}, nullptr, nullptr, "zorv-port: cannot open configuration folder.ini\n"},
        {{}, "ZORV_TEST_SCENARIO", "folder.ini", "zorv-port: cannot open configuration folder.ini\n"},
        {{"--config", "pipe.ini"}, nullptr, nullptr, "zorv-port: cannot open configuration pipe.ini\n"},
        {{"--scenario", "pipe.ini"}, nullptr, nullptr, "zorv-port: cannot open configuration pipe.ini\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // In a child with an alarm, so that a reader blocked on the FIFO
        // fails the case instead of hanging the suite.
        zvtest::ChildResult result = zvtest::RunFunctionInChild([&] {
            alarm(10);
            if (c.variable != nullptr) {
                setenv(c.variable, c.value, 1);
            }
            // The child exits with 0 when Init reports failure, so a status of 0 means the path
            // was refused. A child killed by the alarm gives a different status.
            return Init(c.arguments) == 0 ? 0 : 1;
        });
        EXPECT_EQ(result.status, 0) << "settings start up over a file that is no regular file";
        EXPECT_EQ(result.err, c.message);
    }
}

// The settings file fills every slot. The --set that replaces "key7" still succeeds, while the new
// "video.fps" is refused with a message naming the key, and Init returns 0.
TEST_F(RuntimeConfigTest, SetReportsAFullStore)
{
    std::string ini;
    for (int i = 0; i < kRuntimeConfigCapacity; i++) {
        ini += "key" + std::to_string(i) + " = v\n";
    }
    WriteFile("full.ini", ini);
    StderrCapture capture;
    EXPECT_EQ(Init({"--config", "full.ini", "--set", "key7=new", "--set", "video.fps=60"}), 0);
    EXPECT_EQ(capture.take(), "zorv-port: --set video.fps: settings capacity is exhausted\n");
    EXPECT_STREQ(RuntimeConfigGet("key7"), "new") << "a key already there is still replaced";
    EXPECT_EQ(RuntimeConfigGet("video.fps"), nullptr);
}

TEST_F(RuntimeConfigTest, IntegersFollowTheStrictRule)
{
    struct Case {
        const char *value;
        int32_t expected;
    };
    // Read through RuntimeConfigInt with a range of 0..100 and a default of -1. "010" gives 8 and
    // "0x10" gives 16. A leading blank and a "+" are accepted, but a trailing blank, trailing
    // letters, an empty string, a value below the minimum and a value past 32 bits all give the
    // default.
    const Case cases[] = {
        {"010", 8},   {"0x10", 16}, {"12 ", -1}, {" 12", 12},        {"", -1},
        {"abc", -1},  {"7abc", -1}, {"-5", -1},  {"2147483648", -1}, {"100", 100},
        {"+3", 3},    {"0", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        RuntimeConfigReset();
        ASSERT_EQ(Store("number", c.value), 1);
        EXPECT_EQ(RuntimeConfigInt("number", -1, 0, 100), c.expected > 100 ? -1 : c.expected);
    }
    int32_t value = 99;
    // With an explicit base of 10, "0x10" fails, and the output is left holding 99.
    EXPECT_EQ(RuntimeParseInt("0x10", 10, 0, 100, &value), 0);
    EXPECT_EQ(value, 99) << "nothing is stored on failure";
    EXPECT_EQ(RuntimeParseInt("5", 10, 6, 5, &value), 0) << "max below min";
    // The full int32 range is accepted, including its most negative value.
    EXPECT_EQ(RuntimeParseInt("-2147483648", 10, INT32_MIN, INT32_MAX, &value), 1);
    EXPECT_EQ(value, INT32_MIN);
    EXPECT_EQ(RuntimeConfigInt("absent", 42, 0, 100), 42);
}

TEST_F(RuntimeConfigTest, SwitchesFollowTheWordRule)
{
    struct Case {
        const char *value;
        int expected;
    };
    // Only "0" and the words false, off and no, in any letter case, count as off. Anything else
    // that is present is on, including an empty value, "off " with its trailing blank, and a long
    // string that merely starts with "false".
    const Case cases[] = {
        {"0", 0},    {"false", 0}, {"OFF", 0},      {"No", 0},   {"FALSE", 0},
        {"1", 1},    {"", 1},      {"2", 1},        {"yes", 1},  {"none", 1},
        {"disabled", 1}, {"off ", 1}, {"falsefalsefalsef", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        RuntimeConfigReset();
        ASSERT_EQ(Store("switch", c.value), 1);
        EXPECT_EQ(RuntimeConfigEnabled("switch"), c.expected);
    }
    RuntimeConfigReset();
    // An absent key is off. The fallback variable for "switch" is ZORV_PORT_SWITCH, and even an
    // empty value of it counts as present and on.
    EXPECT_EQ(RuntimeConfigEnabled("switch"), 0);
    setenv("ZORV_PORT_SWITCH", "", 1);
    EXPECT_EQ(RuntimeConfigEnabled("switch"), 1) << "an empty variable is present and on";
}

TEST_F(RuntimeConfigTest, EnvironmentValueNamesVariables)
{
    // The variable name is "ZORV_PORT_" plus the key in upper case, with "." turned into "_".
    setenv("ZORV_PORT_VIDEO_RENDERER", "classic", 1);
    EXPECT_STREQ(EnvironmentValue("video.renderer"), "classic");
    // When both exist, the ZORV_PORT_SMOKE_ form wins over the plain form. The plain form is used
    // once the SMOKE form is removed.
    setenv("ZORV_PORT_SMOKE_STOP_SCENE", "3", 1);
    setenv("ZORV_PORT_STOP_SCENE", "9", 1);
    EXPECT_STREQ(EnvironmentValue("stop.scene"), "3");
    unsetenv("ZORV_PORT_SMOKE_STOP_SCENE");
    EXPECT_STREQ(EnvironmentValue("stop.scene"), "9");

    // A key of 181 characters maps to a 191-character name (the prefix is 10 characters) and is
    // found. One more character makes the lookup return null.
    std::string longest(181, 'a');
    std::string variable = "ZORV_PORT_" + std::string(181, 'A');
    setenv(variable.c_str(), "found", 1);
    EXPECT_STREQ(EnvironmentValue(longest.c_str()), "found");
    EXPECT_EQ(EnvironmentValue((longest + "a").c_str()), nullptr);
    EXPECT_EQ(RuntimeConfigGet(""), nullptr);
    EXPECT_EQ(RuntimeConfigGet(nullptr), nullptr);
}

TEST_F(RuntimeConfigTest, DiagnosticsShortcuts)
{
    ASSERT_EQ(Store("diagnostics.fmv_trace", "1"), 1);
    ASSERT_EQ(Store("diagnostics.marker_every", "0x20"), 1);
    // The shortcuts put "diagnostics." in front of the name, and DiagnosticsIntValue parses "0x20"
    // as 32.
    EXPECT_STREQ(DiagnosticsValue("fmv_trace"), "1");
    EXPECT_EQ(DiagnosticsEnabled("fmv_trace"), 1);
    EXPECT_EQ(DiagnosticsEnabled("absent"), 0);
    EXPECT_EQ(DiagnosticsIntValue("marker_every", 5), 32);
    EXPECT_EQ(DiagnosticsIntValue("absent", -7), -7);
    // The full key of 128 characters is too long, so the value is null and the int lookup falls
    // back to its default.
    std::string longName(116, 'n'); // "diagnostics." + 116 = 128 characters
    EXPECT_EQ(DiagnosticsValue(longName.c_str()), nullptr);
    EXPECT_EQ(DiagnosticsIntValue(longName.c_str(), 3), 3);
}

TEST_F(RuntimeConfigTest, InitRefusesBadArgumentVectors)
{
    // A negative count, a null vector with a positive count, and a null entry inside the count are
    // all refused. A count of zero with a null vector is accepted.
    EXPECT_EQ(RuntimeConfigInit(-1, nullptr), 0);
    EXPECT_EQ(RuntimeConfigInit(1, nullptr), 0);
    char name[] = "zorv-vekan";
    char *withNull[] = {name, nullptr};
    EXPECT_EQ(RuntimeConfigInit(2, withNull), 0);
    EXPECT_EQ(RuntimeConfigInit(0, nullptr), 1);
}

// The log takes over standard error, so it is opened in a child process:
// with "diagnostics.log" at setting and the state home at home (each left
// alone when null), then after runs there with the result and the path,
// and its answer is the child's status.
zvtest::ChildResult OpenLogInChild(const char *setting, const char *home,
                                   const std::function<int(int opened, const char *path)> &after)
{
    return zvtest::RunFunctionInChild([&] {
        alarm(20); // an open that hangs ends the child instead of the suite
        // The child starts with a copy of the parent's state, so it resets first and then applies
        // only this call's setting and home.
        zvtest::ResetPortState();
        if (setting != nullptr) {
            Store("diagnostics.log", setting);
        }
        if (home != nullptr) {
            setenv("XDG_STATE_HOME", home, 1);
        }
        char path[4096];
        int opened = DiagnosticLogOpen(path, sizeof(path));
        return after(opened, path);
    });
}

// The only line on the terminal is the one naming the log. The log receives the "diagnostic log="
// line and everything written to standard error afterwards, such as "after open".
TEST_F(RuntimeConfigTest, DiagnosticLogRedirectsStandardError)
{
    // Without a setting, or with "auto", the log goes to stateHome()/zorv-vekan/zorv-vekan.log.
    std::string defaultLog = stateHome() + "/zorv-vekan/zorv-vekan.log";
    struct Case {
        const char *name;
        const char *setting;
        std::string expectPath;
    };
    const Case cases[] = {
        {"default location", nullptr, defaultLog},
        {"auto keeps the default", "auto", defaultLog},
        {"configured path", "custom.log", "custom.log"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::ChildResult child = OpenLogInChild(c.setting, nullptr, [&](int opened, const char *path) {
            fprintf(stderr, "after open\n");
            return opened && c.expectPath == path ? 0 : 1;
        });
        EXPECT_EQ(child.status, 0);
        EXPECT_EQ(child.err, "zorv-port: diagnostics go to " + c.expectPath + "\n");
        std::string log = ReadFile(c.expectPath);
        EXPECT_NE(log.find("=== Zorv Vekan session "), std::string::npos) << log;
        EXPECT_NE(log.find("zorv-port: diagnostic log=" + c.expectPath + "\nafter open\n"), std::string::npos)
            << log;
        // The log is removed so that the next row's search for its lines cannot match text left by
        // this row.
        remove(c.expectPath.c_str());
    }

    // A log that cannot be opened leaves standard error where it was, the
    // console hears nothing of it, and the reason names the file or folder.
    WriteFile("plain", "x");
    // The expected "No such device or address" is the error POSIX gives a non-blocking write-only
    // open of a FIFO that has no reader, so the open fails instead of waiting.
    ASSERT_EQ(mkfifo("pipe.log", 0644), 0);
    const struct {
        const char *name;
        const char *setting;
        const char *home;
        std::string problem;
    } unopenable[] = {
        {"missing folder", "no/such/dir/x.log", nullptr, "no/such/dir/x.log: No such file or directory"},
        {"a folder", ".", nullptr, ".: Is a directory"},
        {"state folder under a file", nullptr, "plain", "plain/zorv-vekan: Not a directory"},
        {"a named pipe nobody reads", "pipe.log", nullptr, "pipe.log: No such device or address"},
    };
    for (const auto &c : unopenable) {
        SCOPED_TRACE(c.name);
        // The callback returns opened, which is 0 on failure, so a status of 0 means the open
        // failed as intended. The child's stderr must then show only "still here", proving that
        // standard error was kept and that DiagnosticLogReportFailure printed nothing without a
        // log.
        zvtest::ChildResult child = OpenLogInChild(c.setting, c.home, [](int opened, const char *) {
            fprintf(stderr, "still here: %s\n", DiagnosticLogProblem());
            DiagnosticLogReportFailure("no log, so nothing more");
            return opened;
        });
        EXPECT_EQ(child.status, 0);
        EXPECT_EQ(child.err, "still here: " + c.problem + "\n");
    }

    // Started with standard error closed, the log lands on its descriptor
    // and must stay open.
    zvtest::ChildResult child = zvtest::RunFunctionInChild([] {
        zvtest::ResetPortState();
        Store("diagnostics.log", "closed-stderr.log");
        // Closing descriptor 2 first lets the log file take it.
        close(STDERR_FILENO);
        char path[4096];
        int opened = DiagnosticLogOpen(path, sizeof(path));
        fprintf(stderr, "after open\n");
        // F_GETFD returns -1 on a closed descriptor and 0 on an open one without close-on-exec, so
        // 0 means the log is on descriptor 2 and stays open across exec.
        return opened && fcntl(STDERR_FILENO, F_GETFD) == 0 ? 0 : 1;
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_NE(ReadFile("closed-stderr.log").find("zorv-port: diagnostic log=closed-stderr.log\nafter open\n"),
              std::string::npos);

    // Eight bytes cannot hold even "closed-stderr.log", so the open must fail.
    char small[8];
    EXPECT_EQ(DiagnosticLogOpen(small, sizeof(small)), 0) << "a path that does not fit";
    EXPECT_EQ(DiagnosticLogOpen(nullptr, 10), 0);
}

// A log that outgrew 16 MiB is moved aside to "<log>.1", replacing an
// older one, and a new log starts; one of exactly 16 MiB is appended to.
TEST_F(RuntimeConfigTest, DiagnosticLogStartsAfreshPastItsBound)
{
    // The bound is 16 MiB, and rotation happens only when the size is strictly above it.
    const off_t kBound = 16 * 1024 * 1024;
    struct Case {
        const char *name;
        off_t size;
        bool rotated;
    };
    const Case cases[] = {
        {"small", 100, false},
        {"exactly 16 MiB", kBound, false},
        {"one byte over", kBound + 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The ".1" file is rewritten for every row, so its size shows whether this row's open
        // replaced it.
        WriteFile("bounded.log.1", "older\n");
        int fd = open("bounded.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // ftruncate gives the log an exact size without writing its contents.
        ASSERT_EQ(ftruncate(fd, c.size), 0);
        close(fd);
        zvtest::ChildResult child =
            OpenLogInChild("bounded.log", nullptr, [](int opened, const char *) { return opened ? 0 : 1; });
        EXPECT_EQ(child.status, 0);
        struct stat log;
        struct stat old;
        ASSERT_EQ(stat("bounded.log", &log), 0);
        ASSERT_EQ(stat("bounded.log.1", &old), 0);
        if (c.rotated) {
            EXPECT_EQ(old.st_size, c.size) << "the whole old log kept";
            EXPECT_LT(log.st_size, 200) << "a new log with its banner";
        } else {
            // Six is the length of "older\n", so the old file was not touched.
            EXPECT_EQ(old.st_size, 6) << "the older log untouched";
            EXPECT_GT(log.st_size, c.size) << "appended to";
        }
        EXPECT_NE(ReadFile("bounded.log").find("zorv-port: diagnostic log=bounded.log\n"), std::string::npos);
    }
    remove("bounded.log");
    remove("bounded.log.1");
}

// After the log took standard error, a failed run tells the terminal the
// lines of why it failed, its failure and where the log is, once; the log
// keeps everything.
TEST_F(RuntimeConfigTest, DiagnosticLogFailureReachesTheTerminalOnce)
{
    // Cause lines recorded with DiagnosticLogCause go to the terminal before the failure line,
    // followed by a pointer to the log. A second report adds nothing to the terminal.
    struct Case {
        const char *name;
        std::vector<const char *> causes;
        const char *line;
        const char *terminal;
    };
    const Case cases[] = {
        {"with its line", {}, "failed to initialize disc image",
         "zorv-port: diagnostics go to told.log\nfailed to initialize disc image\nzorv-port: see told.log\n"},
        {"without one", {}, nullptr, "zorv-port: diagnostics go to told.log\nzorv-port: see told.log\n"},
        {"with the lines of its cause", {"zorv-port: cannot open disc image x.cue", "zorv-port: x.cue: gone"},
         "failed to initialize disc image",
         "zorv-port: diagnostics go to told.log\nzorv-port: cannot open disc image x.cue\nzorv-port: x.cue: gone\n"
         "failed to initialize disc image\nzorv-port: see told.log\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The log is removed first so that each row's checks see only what that row wrote.
        remove("told.log");
        zvtest::ChildResult child = OpenLogInChild("told.log", nullptr, [&](int opened, const char *) {
            if (!opened) {
                return 1;
            }
            // Written after the redirect, so this line must reach only the log and never the
            // terminal output compared below.
            fprintf(stderr, "only in the log\n");
            for (const char *cause : c.causes) {
                DiagnosticLogCause("%s", cause);
            }
            DiagnosticLogReportFailure(c.line);
            DiagnosticLogReportFailure("a second failure");
            return 0;
        });
        EXPECT_EQ(child.status, 0);
        EXPECT_EQ(child.err, c.terminal);
        const std::string log = ReadFile("told.log");
        EXPECT_NE(log.find("only in the log\n"), std::string::npos);
        for (const char *cause : c.causes) {
            EXPECT_NE(log.find(std::string(cause) + "\n"), std::string::npos) << "the log keeps " << cause;
        }
    }
    remove("told.log");
}

} // namespace

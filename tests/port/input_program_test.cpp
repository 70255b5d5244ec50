// The keyboard map and the input settings through the whole program: a key
// map file in the settings folder and "input." settings, some of them out
// of range, judged by the bindings and the messages in the log.
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(InputProgram, KeyMapFileAndInputSettingsReachTheLog)
{
    zvtest::TempDir dir;
    zvtest::MakeDirectories(dir.sub("config") + "/zorv-vekan");
    zvtest::MakeDirectories(dir.sub("work"));
    // CROSS from the file; a lower-case name, a comment and an empty key
    // change nothing; L2 from the file is replaced by its setting.
    zvtest::WriteFile(dir.sub("config") + "/zorv-vekan/zorv-input.cfg",
                      "CROSS = Space\r\ncross=Tab\n# START=Tab\nSTART=\nL2=K\nR1=T");
    std::vector<std::string> environment = zvtest::SanitizerVariables();
    environment.push_back("PATH=/usr/bin:/bin");
    environment.push_back("HOME=" + dir.sub("home"));
    environment.push_back("XDG_CONFIG_HOME=" + dir.sub("config"));
    environment.push_back("XDG_STATE_HOME=" + dir.sub("state"));
    environment.push_back("ZORV_PORT_INPUT_DEBUG=1");
    environment.push_back("TESK_HEADLESS=1"); // no display here
    const std::vector<std::string> arguments = {
        "--set", "runtime.test_mode=1",          "--set", "stop.scene=1",
        "--set", "stop.timer=0",                 "--set", "input.l2=J",
        "--set", "input.steering_deadzone=1",    "--set", "input.throttle_scaling=0.5",
        "--set", "input.wheel_brake_axis=40",    "--set", "input.wheel_start_button=x",
        "--set", "input.ffb_gain=3",             "--set", "input.ffb_damper=0.5",
    };
    zvtest::ChildResult result = zvtest::RunChild(ZV_PROGRAM_PATH, arguments, environment, dir.sub("work"));
    const std::string log = zvtest::ReadFile(dir.sub("state") + "/zorv-vekan/zorv-vekan.log");
    EXPECT_EQ(result.status, 0) << result.err << log;
    const std::string binding = "[Tesk_SetKeyboardKey] keyboard binding ";
    const std::vector<std::string> lines = {
        binding + "index=0 name=J scancode=13",
        binding + "index=3 name=T scancode=23",
        binding + "index=6 name=Space scancode=44",
        binding + "index=11 name=Return scancode=40",
        binding + "index=15 name=Left scancode=80",
        "zorv-port: ignoring input.steering_deadzone=1 (expected 0.00..0.99); using 0.00",
        "zorv-port: steering response deadzone=0.00 saturation=1.00 linearity=0.50 scaling=1.00",
        "zorv-port: throttle response deadzone=0.00 saturation=1.00 linearity=0.00 scaling=0.50",
        "zorv-port: ignoring input.wheel_brake_axis=40 (expected 0..31); using 3",
        "zorv-port: ignoring input.wheel_start_button=x (expected -1..63); using 9",
        "zorv-port: ignoring input.ffb_gain=3 (expected 0..1); using 0.55",
        "zorv-port: stopping at scene 1 timer 0",
    };
    size_t from = 0;
    for (const std::string &line : lines) {
        size_t at = log.find(line + "\n", from);
        EXPECT_NE(at, std::string::npos) << "log lacks, in order: " << line << "\n" << log;
        from = at == std::string::npos ? from : at;
    }
    EXPECT_EQ(log.find("ffb_damper"), std::string::npos) << log;
    EXPECT_EQ(log.find("brake response"), std::string::npos) << log;
    EXPECT_FALSE(zvtest::PathExists(dir.sub("config") + "/zorv-vekan/force-feedback"))
        << "reading the settings writes no player file";
}

} // namespace

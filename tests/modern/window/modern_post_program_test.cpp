// The whole program into a race by a scenario's direct boot on the disc
// builder's disc, headless, in the classic enhanced presentation at the
// game's rate, scale 1, 4:3, its last frame written at a fixed race frame:
// with grading on, the picture is the one without effects passed through
// the grading formula, and no effect failed to set up (ambient occlusion is
// given: on the software driver it would start off).
#include "tests/modern/window/modern_window_kit.h"
#include "tests/support/child_process.h"
#include "tests/window/window_test_kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A binary PPM's pixels (RGB), empty unless it is one of width x height.
std::string PpmPixels(const std::string &file, int width, int height)
{
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    if (file.compare(0, header.size(), header) != 0 || file.size() != header.size() + (size_t)width * height * 3) {
        return "";
    }
    return file.substr(header.size());
}

class ModernPostProgramTest : public zvmodern::RaceProgramTest {};

TEST_F(ModernPostProgramTest, AGradedRaceFrameIsTheUngradedOneThroughTheFormula)
{
    const char *const grading[2][2] = {{"video.grading=off", "plain.ppm"}, {"video.grading=vibrant", "graded.ppm"}};
    std::string pictures[2];
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(grading[run][0]);
        zvtest::RemoveTree(dir.sub("state"));
        std::vector<std::string> arguments = {"--scenario", "race.ini"};
        for (const std::string &setting :
             {std::string("runtime.test_mode=1"), "disc.image=" + cue, std::string("video.renderer=classic"),
              std::string("video.fps=logic"), std::string("video.internal_scale=1"), std::string("video.aspect=4:3"),
              std::string("video.post=none"), std::string("video.ssao=on"), std::string(grading[run][0]),
              std::string("stop.scene=12"), std::string("stop.timer=100"),
              std::string("capture.path=") + grading[run][1]}) {
            arguments.push_back("--set");
            arguments.push_back(setting);
        }
        const zvtest::ChildResult result = zvtest::RunChild(ZV_PROGRAM_PATH, arguments, environment, dir.sub("work"));
        const std::string log = zvtest::ReadFile(zvwin::ProgramLogPath(dir.path()));
        ASSERT_EQ(result.status, 0) << result.err << log;
        EXPECT_NE(log.find(std::string("zorv-port: frame written to ") + grading[run][1] + " (PPM)\n"), std::string::npos)
            << log;
        EXPECT_EQ(log.find("setup failed"), std::string::npos) << log;
        EXPECT_EQ(log.find("ambient occlusion unavailable"), std::string::npos) << log;
        pictures[run] = PpmPixels(zvtest::ReadFile(dir.sub("work") + "/" + grading[run][1]), 320, 240);
        ASSERT_FALSE(pictures[run].empty()) << "a 320 x 240 picture";
    }
    const unsigned char *plain = (const unsigned char *)pictures[0].data();
    const unsigned char *graded = (const unsigned char *)pictures[1].data();
    int wrong = 0, coloured = 0;
    for (size_t i = 0; i < pictures[0].size(); i += 3) {
        coloured += plain[i] != plain[0] || plain[i + 1] != plain[1] || plain[i + 2] != plain[2] ? 1 : 0;
        for (int c = 0; c < 3; c++) {
            wrong += abs(graded[i + c] - zvmodern::GradedChannel(&plain[i], c)) > 1 ? 1 : 0;
        }
    }
    EXPECT_GT(coloured, 1000) << "the race frame is a picture, not one colour";
    EXPECT_EQ(wrong, 0);
}

} // namespace

// A grand-prix class won through the whole program. On a builder disc
// (every course a drivable oval, sixteen music tracks) a scenario goes from
// the title through the main menu and the menus into each round, the
// autopilot wins it, and the scenario presses on through the replay and the
// prize screen to the next round; the third round completes class 0, whose
// movie leads back to the menus with class 1 open, where the fourth race
// is chosen. The frames run back to back (TESK_TEST_UNPACED): at the disc's
// pace a race alone takes over a minute.
#include "tests/data/disc_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_builder/asset_builder.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string>
#include <vector>

namespace {

// Every line of the log that begins with the prefix, the prefix removed.
std::vector<std::string> LinesAfter(const std::string &log, const std::string &prefix)
{
    std::vector<std::string> found;
    for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
        if (at == 0 || log[at - 1] == '\n') {
            const size_t end = log.find('\n', at);
            found.push_back(log.substr(at + prefix.size(), end - at - prefix.size()));
        }
    }
    return found;
}

std::string Joined(const std::vector<std::string> &items)
{
    std::string text;
    for (const std::string &item : items) {
        text += (text.empty() ? "" : "; ") + item;
    }
    return text;
}

TEST(GrandPrixProgram, TheAutopilotWinsClassZeroThroughTheMenus)
{
    zvtest::TempDir dir;
    DiscBuilderOptions options;
    options.outputs = kDiscOutputCue;
    options.audioTracks = DiscBuilderMusicTracks(16);
    AssetBuilderFillDiscArchive(&options);
    DiscBuilderManifest disc;
    ASSERT_TRUE(zvtest::BuildDisc(options, dir.sub("disc"), &disc));
    const std::string scenario = dir.sub("grand-prix.ini");
    zvtest::WriteFile(scenario, "[boot]\ndirect = 0\n"
                                "[race]\nmode = grand-prix\nafter_finish = repeat\n"
                                "[autopilot]\nenabled = 1\nspeed = 20000\nraces = 4\n");
    zvtest::MakeDirectories(dir.sub("work"));
    std::vector<std::string> environment = zvtest::SanitizerVariables();
    std::erase_if(environment, [](const std::string &v) { return v.rfind("SDL_AUDIO_DRIVER=", 0) == 0; });
    environment.push_back("SDL_AUDIO_DRIVER=dummy");
    environment.push_back("PATH=/usr/bin:/bin");
    environment.push_back("HOME=" + dir.sub("home"));
    environment.push_back("XDG_CONFIG_HOME=" + dir.sub("config"));
    environment.push_back("XDG_STATE_HOME=" + dir.sub("state"));
    environment.push_back("TESK_HEADLESS=1"); // and no display
    environment.push_back("TESK_TEST_UNPACED=1");
    const zvtest::ChildResult result = zvtest::RunChild(
        ZV_PROGRAM_PATH, {"--set", "disc.image=" + disc.cuePath, "--scenario", scenario}, environment,
        dir.sub("work"));
    const std::string log = zvtest::ReadFile(dir.sub("state") + "/zorv-vekan/zorv-vekan.log");
    ASSERT_EQ(result.status, 0) << result.err << log;
    EXPECT_EQ(result.out, "game0 ok\ngame0 ok\ngame0 ok\ngame0 ok\n") << "four races entered";

    // First place in each round; the prizes and the promotion bonus of
    // class 0 are the game's tables: 400, 550 and 500 for courses 0, 1
    // and 2, a bonus of 500 for the class, the money counted up from 0.
    const char *const steps[] = {
        "zorv menu: race with car 3 on course 0, class 0",
        "zorv prize: place 1 on course 0, class 0: race prize 400, promotion bonus 0",
        "zorv prize: money 400",
        "zorv menu: race with car 3 on course 1, class 0",
        "zorv prize: place 1 on course 1, class 0: race prize 550, promotion bonus 0",
        "zorv prize: money 950",
        "zorv menu: race with car 3 on course 2, class 0",
        "zorv class: class 0 complete, grade 1, clears 1, promoted",
        "zorv prize: place 1 on course 2, class 0: race prize 500, promotion bonus 500",
        "zorv prize: money 1950",
        "zorv class: the class movie, then class 1",
        "zorv menu: screen 1",
        "zorv menu: race with car 3 on course 0, class 1",
        "zorv-port: autopilot result=complete races=4",
    };
    size_t at = 0;
    for (const char *step : steps) {
        const size_t found = log.find(std::string(step) + "\n", at);
        ASSERT_NE(found, std::string::npos) << "after what came before, the log lacks: " << step << "\n" << log;
        at = found;
    }
    for (const char *fault : {"asset load failed", "assets failed", "selection refused", "scene-unhandled",
                              "autopilot result=failed"}) {
        EXPECT_EQ(log.find(fault), std::string::npos) << fault << "\n" << log;
    }
    printf("rounds raced: %s\n", Joined(LinesAfter(log, "zorv menu: race with car 3 on ")).c_str());
    printf("money after each prize screen: %s\n", Joined(LinesAfter(log, "zorv prize: money ")).c_str());
}

} // namespace

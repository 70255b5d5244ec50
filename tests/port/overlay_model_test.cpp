// The settings overlay's model: what each row shows for a stored value and
// stores for a chosen one, the navigation actions and their wraps, the
// pointer's boundaries, the delayed hand-over of video changes across the
// 32-bit tick wrap, and the panel layout at several window sizes. Expected
// values are worked by hand from the row tables and the geometry.
#include "port/overlay_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string.h>
#include <string>

namespace {

// Page indices in the order OverlayPageSettings and model.page use; the page-count test shows that
// 4 and -1 have no rows and no name.
enum { kGraphics = 0, kControls = 1, kAudio = 2, kView = 3 };

// A model opened on a known record: default-like video settings and
// session options, Graphics page, row 0.
OverlayModel OpenModel(void)
{
    // The record is zeroed first so every field not set below reads 0: renderer 0 shows as
    // "Classic" and aspect 0 as the first aspect entry. The fields set to 1.0, 0.5 and 50 land on
    // table entries, so each case starts from a known index.
    PortConfig config;
    memset(&config, 0, sizeof(config));
    config.internal_scale = 1.0f;
    config.draw_distance = 1.0f;
    PortSessionOptions session;
    memset(&session, 0, sizeof(session));
    session.steeringLinearity = 0.5f;
    session.feedbackStrength = 50;
    session.chaseDistance = 1.0f;
    session.chaseHeight = 1.0f;
    OverlayModel model;
    // Zeroing the model means any field that OverlayModelOpen does not write starts at 0 rather
    // than indeterminate, so flags such as dirty or videoChanged begin cleared in every test.
    memset(&model, 0, sizeof(model));
    OverlayModelOpen(&model, &config, &session);
    // The model is returned by value, so each case below works on its own copy and no store or
    // action carries over into the next case.
    return model;
}

// Reads the row's current table index through its get callback and returns that entry's label.
// Nothing here checks bounds, so the row must be below the page's setting count (for Graphics,
// 0..10). The returned count is not used.
const char *ShownName(const OverlayModel &model, int32_t page, int32_t row)
{
    int32_t count = 0;
    const OverlaySetting *settings = OverlayPageSettings(page, &count);
    const OverlaySetting &s = settings[row];
    return s.valueNames[s.get(&model)];
}

// One display case: a label for failures, the page and row to read, a lambda that writes one
// stored field, and the label that row must then show.
struct ShowCase {
    const char *what;
    int32_t page, row;
    std::function<void(OverlayModel &)> store;
    const char *shown;
};

// The cases pin the rules for mapping a stored value to an index. A value between two entries
// shows the nearer one. On a tie the earlier entry wins: scale 5 is 1 from both 4 and 6 and shows
// "4x". Values past either end clamp: fps 1000 shows "144 fps", strength -7 shows "Off". Some
// fields are flags where any nonzero value counts (filter 5). Others compare to one exact value,
// so renderer 2 is not "Modern".
TEST(OverlayModelRows, ShowTheNearestOrFlaggedValueOfTheStoredField)
{
    // Worked strength cases on the 5% steps: 2 is nearer 0 than 5, so "Off". 3 is nearer 5, so
    // "5%". 52 stays at 50 and 53 goes to 55. HUD field 0 shows "Center" although the store test
    // puts index 0 at field value 1, so that row's order is inverted.
    const ShowCase cases[] = {
        {"renderer 1", kGraphics, 0, [](OverlayModel &m) { m.config.modern = 1; }, "Modern"},
        {"renderer 2 is not modern", kGraphics, 0, [](OverlayModel &m) { m.config.modern = 2; }, "Classic"},
        {"scale 5 ties 4 and 6: the earlier", kGraphics, 1, [](OverlayModel &m) { m.config.internal_scale = 5; },
         "4x"},
        {"scale 7.5 nearer 8", kGraphics, 1, [](OverlayModel &m) { m.config.internal_scale = 7.5f; }, "8x"},
        {"scale 0.5 below the table", kGraphics, 1, [](OverlayModel &m) { m.config.internal_scale = 0.5f; }, "1x"},
        {"aspect 2", kGraphics, 2, [](OverlayModel &m) { m.config.aspect = 2; }, "Widescreen 16:9"},
        {"fps 30 ties 0 and 60", kGraphics, 3, [](OverlayModel &m) { m.config.fps = 30; }, "Original timing"},
        {"fps -1", kGraphics, 3, [](OverlayModel &m) { m.config.fps = -1; }, "Display sync"},
        {"fps 1000", kGraphics, 3, [](OverlayModel &m) { m.config.fps = 1000; }, "144 fps"},
        {"fps 90 ties 60 and 120", kGraphics, 3, [](OverlayModel &m) { m.config.fps = 90; }, "60 fps"},
        {"filter 5 is a flag", kGraphics, 4, [](OverlayModel &m) { m.config.texture_filter = 5; }, "Smooth"},
        {"post 2 is not FXAA", kGraphics, 5, [](OverlayModel &m) { m.config.post = 2; }, "Off"},
        {"grading 3 is a flag", kGraphics, 6, [](OverlayModel &m) { m.config.grading = 3; }, "Vibrant"},
        {"shadows 1", kGraphics, 7, [](OverlayModel &m) { m.config.shadows = 1; }, "Standard"},
        {"ssao", kGraphics, 8, [](OverlayModel &m) { m.config.ssao = 1; }, "On"},
        {"car lights", kGraphics, 9, [](OverlayModel &m) { m.config.car_lights = -1; }, "On"},
        {"draw distance 2.4", kGraphics, 10, [](OverlayModel &m) { m.config.draw_distance = 2.4f; }, "2x"},
        {"draw distance 16", kGraphics, 10, [](OverlayModel &m) { m.config.draw_distance = 16; }, "4x"},
        {"analog", kControls, 0, [](OverlayModel &m) { m.session.analogSteering = 1; }, "On"},
        {"wheel off", kControls, 1, [](OverlayModel &m) { m.session.racingWheel = 0; }, "Off"},
        {"linearity 1.3", kControls, 2, [](OverlayModel &m) { m.session.steeringLinearity = 1.3f; }, "1.5"},
        {"feedback", kControls, 3, [](OverlayModel &m) { m.session.forceFeedback = 1; }, "On"},
        {"strength 2 percent", kControls, 4, [](OverlayModel &m) { m.session.feedbackStrength = 2; }, "Off"},
        {"strength 3 percent", kControls, 4, [](OverlayModel &m) { m.session.feedbackStrength = 3; }, "5%"},
        {"strength 52 percent", kControls, 4, [](OverlayModel &m) { m.session.feedbackStrength = 52; }, "50%"},
        {"strength 53 percent", kControls, 4, [](OverlayModel &m) { m.session.feedbackStrength = 53; }, "55%"},
        {"strength -6", kControls, 4, [](OverlayModel &m) { m.session.feedbackStrength = -6; }, "Off"},
        {"strength -7", kControls, 4, [](OverlayModel &m) { m.session.feedbackStrength = -7; }, "Off"},
        {"strength 102", kControls, 4, [](OverlayModel &m) { m.session.feedbackStrength = 102; }, "100%"},
        {"strength 500", kControls, 4, [](OverlayModel &m) { m.session.feedbackStrength = 500; }, "100%"},
        {"music 7", kAudio, 0, [](OverlayModel &m) { m.session.musicVolume = 7; }, "7"},
        {"music -3 clamps", kAudio, 0, [](OverlayModel &m) { m.session.musicVolume = -3; }, "Off"},
        {"effects 99 clamps", kAudio, 1, [](OverlayModel &m) { m.session.effectsVolume = 99; }, "15"},
        {"HUD field 0 is centred", kView, 0, [](OverlayModel &m) { m.session.hudEdges = 0; }, "Center"},
        {"HUD field 1 is edges", kView, 0, [](OverlayModel &m) { m.session.hudEdges = 1; }, "Edges"},
        {"lap times", kView, 1, [](OverlayModel &m) { m.session.hudLapTimes = 1; }, "On"},
        {"time limit", kView, 2, [](OverlayModel &m) { m.session.hudTimeLimit = 0; }, "Off"},
        {"chase distance 2.6", kView, 3, [](OverlayModel &m) { m.session.chaseDistance = 2.6f; }, "3x"},
        {"chase height 1.1", kView, 4, [](OverlayModel &m) { m.session.chaseHeight = 1.1f; }, "1x"},
        {"look 0.05", kView, 5, [](OverlayModel &m) { m.session.chaseLookahead = 0.05f; }, "Half"},
        {"look 0.08", kView, 5, [](OverlayModel &m) { m.session.chaseLookahead = 0.08f; }, "Full"},
    };
    // A fresh model per case; applying every store to one model would let an earlier field change
    // the row under test.
    for (const ShowCase &c : cases) {
        OverlayModel model = OpenModel();
        c.store(model);
        EXPECT_STREQ(ShownName(model, c.page, c.row), c.shown) << c.what;
    }
}

// The read-back is widened to double so integer and float fields share one comparison. The stored
// value is compared exactly, so float table values must be written as the same float the code
// stores.
struct StoreCase {
    int32_t page, row, index;
    std::function<double(const OverlayModel &)> field;
    double stored;
};

// Each case writes a table index through set and checks the raw field. For example, Controls row 4
// index 7 stores 35, which puts strength entries 5 apart from 0 at index 0 to 100 at index 20.
TEST(OverlayModelRows, StoreTheTableValueOfTheChosenIndex)
{
    // Lookahead index 1 is compared against 0.025f widened to double, because the float field
    // cannot hold 0.025 exactly and would not equal the double literal.
    const StoreCase cases[] = {
        {kGraphics, 0, 1, [](const OverlayModel &m) { return m.config.modern; }, 1},
        {kGraphics, 1, 4, [](const OverlayModel &m) { return m.config.internal_scale; }, 6},
        {kGraphics, 2, 1, [](const OverlayModel &m) { return m.config.aspect; }, 1},
        {kGraphics, 3, 0, [](const OverlayModel &m) { return m.config.fps; }, -1},
        {kGraphics, 3, 4, [](const OverlayModel &m) { return m.config.fps; }, 144},
        {kGraphics, 5, 1, [](const OverlayModel &m) { return m.config.post; }, 1},
        {kGraphics, 7, 2, [](const OverlayModel &m) { return m.config.shadows; }, 2},
        {kGraphics, 10, 0, [](const OverlayModel &m) { return m.config.draw_distance; }, 0.5},
        {kGraphics, 10, 2, [](const OverlayModel &m) { return m.config.draw_distance; }, 1.5},
        {kControls, 2, 3, [](const OverlayModel &m) { return m.session.steeringLinearity; }, 2.0},
        {kControls, 4, 7, [](const OverlayModel &m) { return m.session.feedbackStrength; }, 35},
        {kControls, 4, 20, [](const OverlayModel &m) { return m.session.feedbackStrength; }, 100},
        {kAudio, 1, 9, [](const OverlayModel &m) { return m.session.effectsVolume; }, 9},
        {kView, 0, 0, [](const OverlayModel &m) { return m.session.hudEdges; }, 1},
        {kView, 0, 1, [](const OverlayModel &m) { return m.session.hudEdges; }, 0},
        {kView, 3, 0, [](const OverlayModel &m) { return m.session.chaseDistance; }, 0.75},
        {kView, 4, 2, [](const OverlayModel &m) { return m.session.chaseHeight; }, 1.25},
        {kView, 5, 1, [](const OverlayModel &m) { return m.session.chaseLookahead; }, (double)0.025f},
    };
    for (const StoreCase &c : cases) {
        OverlayModel model = OpenModel();
        int32_t count = 0;
        const OverlaySetting *settings = OverlayPageSettings(c.page, &count);
        settings[c.row].set(&model, c.index);
        EXPECT_EQ(c.field(model), c.stored) << OverlayPageName(c.page) << " row " << c.row << " index " << c.index;
        // The round trip must give back the chosen index even where the index and the field
        // differ, as with hudEdges, where index 0 stores 1.
        EXPECT_EQ(settings[c.row].get(&model), c.index) << "shown again as what was chosen";
    }
}

// Pages 0..3 have fixed row counts and names; 4 and -1 fall outside and must give no table, a
// count of 0 and an empty name.
TEST(OverlayModelRows, PagesHaveTheirRowCountsAndNames)
{
    const struct {
        int32_t page, count;
        const char *name;
    } cases[] = {{0, 11, "Graphics"}, {1, 5, "Controls"}, {2, 2, "Audio"}, {3, 6, "View"}, {4, 0, ""}, {-1, 0, ""}};
    for (const auto &c : cases) {
        // The count starts at -1 so the test sees that an unknown page actively writes 0 rather
        // than leaving the count untouched.
        int32_t count = -1;
        const OverlaySetting *settings = OverlayPageSettings(c.page, &count);
        EXPECT_EQ(count, c.count) << c.page;
        // The table pointer is null exactly when the page has no rows, so callers may test either
        // the pointer or the count.
        EXPECT_EQ(settings == nullptr, c.count == 0) << c.page;
        EXPECT_STREQ(OverlayPageName(c.page), c.name);
        OverlayModel model = OpenModel();
        model.page = c.page;
        EXPECT_EQ(OverlayModelSettingCount(&model), c.count);
        // Every page adds two rows after its settings, Resume then Quit, so Graphics runs rows
        // 0..12 and an empty page still has 2.
        EXPECT_EQ(OverlayModelRowCount(&model), c.count + 2);
    }
    // On Audio's 2 settings, rows 2 and 3 are Resume and Quit; their help text is fixed and is
    // asked for here with no model at all.
    EXPECT_STREQ(OverlayRowHelp(nullptr, 2, 2), "Return to the game.");
    EXPECT_STREQ(OverlayRowHelp(nullptr, 2, 3), "Close the game.");
}

// One action case: the starting page and row, an optional field store, the action, and the
// expected page, row, start-row label and four flags afterwards.
struct ActionCase {
    const char *what;
    int32_t page, row;
    std::function<void(OverlayModel &)> store;
    int32_t action;
    int32_t wantPage, wantRow;
    const char *wantShown; // the start row's value afterwards, or null
    int32_t wantOpen, wantQuit, wantVideo, wantSession;
};

TEST(OverlayModelActions, MoveWrapChangeAndLeave)
{
    const auto none = [](OverlayModel &) {};
    // Worked wraps: Graphics has 11 + 2 = 13 rows, so up from 0 lands on 12; Audio has 2 + 2 rows,
    // so up from 0 gives 3. Strength 100% is index 20, and increasing it wraps to index 0, "Off".
    // Graphics rows set videoChanged; Controls, Audio and View rows set sessionChanged. Page
    // switches wrap between 0 and 3 and reset the row to 0. Actions 0 and 9 change nothing.
    const ActionCase cases[] = {
        {"up from the first row to Quit", kGraphics, 0, none, kOverlayUp, 0, 12, nullptr, 1, 0, 0, 0},
        {"down from Quit to the first row", kGraphics, 12, none, kOverlayDown, 0, 0, nullptr, 1, 0, 0, 0},
        {"up on Audio wraps over its four rows", kAudio, 0, none, kOverlayUp, 2, 3, nullptr, 1, 0, 0, 0},
        {"decrease Classic gives Modern", kGraphics, 0, none, kOverlayDecrease, 0, 0, "Modern", 1, 0, 1, 0},
        {"increase 100% gives Off", kControls, 4, [](OverlayModel &m) { m.session.feedbackStrength = 100; },
         kOverlayIncrease, 1, 4, "Off", 1, 0, 0, 1},
        {"music wraps over its own sixteen values", kAudio, 0, [](OverlayModel &m) { m.session.musicVolume = 1; },
         kOverlayIncrease, 2, 0, "2", 1, 0, 0, 1},
        {"music 15 wraps to Off", kAudio, 0, [](OverlayModel &m) { m.session.musicVolume = 15; },
         kOverlayIncrease, 2, 0, "Off", 1, 0, 0, 1},
        {"effects Off decreases to 15", kAudio, 1, [](OverlayModel &m) { m.session.effectsVolume = 0; },
         kOverlayDecrease, 2, 1, "15", 1, 0, 0, 1},
        {"a stored aspect outside the table wraps in", kGraphics, 2, [](OverlayModel &m) { m.config.aspect = 7; },
         kOverlayDecrease, 0, 2, "Match window", 1, 0, 1, 0},
        {"activate on a setting increases", kView, 5, none, kOverlayActivate, 3, 5, "Half", 1, 0, 0, 1},
        {"decrease on Resume does nothing", kGraphics, 11, none, kOverlayDecrease, 0, 11, nullptr, 1, 0, 0, 0},
        {"increase on Quit does nothing", kGraphics, 12, none, kOverlayIncrease, 0, 12, nullptr, 1, 0, 0, 0},
        {"activate Resume closes", kControls, 5, none, kOverlayActivate, 1, 5, nullptr, 0, 0, 0, 0},
        {"activate Quit asks to quit and stays open", kControls, 6, none, kOverlayActivate, 1, 6, nullptr, 1, 1, 0,
         0},
        {"previous page from the first", kGraphics, 4, none, kOverlayPreviousPage, 3, 0, nullptr, 1, 0, 0, 0},
        {"next page from the last", kView, 2, none, kOverlayNextPage, 0, 0, nullptr, 1, 0, 0, 0},
        {"close", kAudio, 1, none, kOverlayClose, 2, 1, nullptr, 0, 0, 0, 0},
        {"an unknown action", kAudio, 1, none, 9, 2, 1, nullptr, 1, 0, 0, 0},
        {"action 0", kAudio, 1, none, 0, 2, 1, nullptr, 1, 0, 0, 0},
    };
    // Page and row are forced after the store, and dirty is cleared, so the expected dirty flag
    // reflects only this one action.
    for (const ActionCase &c : cases) {
        OverlayModel model = OpenModel();
        c.store(model);
        model.page = c.page;
        model.row = c.row;
        model.dirty = 0;
        // Tick 1234 is what the model must record as videoChangedAt whenever the action changes a
        // Graphics value.
        OverlayModelDo(&model, c.action, 1234);
        EXPECT_EQ(model.page, c.wantPage) << c.what;
        EXPECT_EQ(model.row, c.wantRow) << c.what;
        if (c.wantShown != nullptr) {
            // The label is read at the starting page and row, so it is checked only for cases that
            // stay there; page switches pass null.
            EXPECT_STREQ(ShownName(model, c.page, c.row), c.wantShown) << c.what;
        }
        EXPECT_EQ(model.open, c.wantOpen) << c.what;
        EXPECT_EQ(model.quitRequested, c.wantQuit) << c.what;
        EXPECT_EQ(model.videoChanged, c.wantVideo) << c.what;
        EXPECT_EQ(model.sessionChanged, c.wantSession) << c.what;
        if (c.wantVideo) {
            EXPECT_EQ(model.videoChangedAt, 1234u) << c.what;
        }
        // The expected dirty flag is set only by a move or a value change. Closing, the Quit
        // request and ignored actions leave it 0, as the close and Quit cases expect.
        const bool changed = c.wantPage != c.page || c.wantRow != c.row || c.wantShown != nullptr;
        EXPECT_EQ(model.dirty, changed ? 1 : 0) << c.what;
    }
}

// Selecting rows 13 or -1 or the current row 0, and switching to page 4 or the current page 0,
// must all leave dirty at 0. Only a real change marks it.
TEST(OverlayModelActions, SelectAndSwitchPageIgnoreOutOfRangeAndCurrent)
{
    OverlayModel model = OpenModel();
    model.dirty = 0;
    OverlayModelSelect(&model, 13); // Graphics has rows 0..12
    OverlayModelSelect(&model, -1);
    OverlayModelSelect(&model, 0);
    OverlayModelSwitchPage(&model, 4);
    OverlayModelSwitchPage(&model, 0);
    EXPECT_EQ(model.dirty, 0);
    OverlayModelSelect(&model, 12);
    EXPECT_EQ(model.row, 12);
    EXPECT_EQ(model.dirty, 1);
    // A real page switch also resets the row, here from 12 to 0.
    OverlayModelSwitchPage(&model, 2);
    EXPECT_EQ(model.page, 2);
    EXPECT_EQ(model.row, 0);
}

// One pointer case: click 1 is a press and 0 is a hover, with x and y in the panel's design
// coordinates at scale 1.
struct PointerCase {
    const char *what;
    int32_t page, row;
    int32_t click;
    float x, y;
    int32_t wantPage, wantRow;
    const char *wantRowZero; // the first setting's value afterwards
    int32_t wantOpen, wantQuit;
};

// Tabs span x 32..568 and y 62..96, each 134 wide, so tab 1 starts at 166 and tab 3 ends at 568.
// The panel spans x 0..600 inclusive. A press that hits neither a tab nor a row closes the
// overlay, even inside the panel, as with the title or the gap. A hover only selects rows and
// never closes or switches pages. On a value, a press at x 443 or more increases it and a press
// left of that decreases it.
TEST(OverlayModelPointer, HitsTabsRowsAndTheOutside)
{
    // Graphics: rows 0..10 at 128 + 46 i, Resume at 648, Quit at 694, both
    // 46 high; the band 634..648 between them is blank.
    const PointerCase cases[] = {
        {"click at the value centre increases", kGraphics, 0, 1, 443.0f, 140.0f, 0, 0, "Modern", 1, 0},
        {"click just left of it decreases", kGraphics, 0, 1, 442.9f, 140.0f, 0, 0, "Modern", 1, 0},
        {"click on the title closes", kGraphics, 0, 1, 300.0f, 61.9f, 0, 0, "Classic", 0, 0},
        {"click on the first tab's edge keeps the page", kGraphics, 3, 1, 32.0f, 62.0f, 0, 3, "Classic", 1, 0},
        {"tab 0 ends before 166", kControls, 0, 1, 165.9f, 80.0f, 0, 0, "Classic", 1, 0},
        {"tab 1 from 166", kGraphics, 4, 1, 166.0f, 95.9f, 1, 0, "Classic", 1, 0},
        {"tab 3 up to 568", kGraphics, 0, 1, 567.9f, 62.0f, 3, 0, "Classic", 1, 0},
        {"right of the tabs is blank", kGraphics, 0, 1, 568.0f, 70.0f, 0, 0, "Classic", 0, 0},
        {"left of the tabs is blank", kGraphics, 0, 1, 31.9f, 70.0f, 0, 0, "Classic", 0, 0},
        {"below the tabs is blank", kGraphics, 0, 1, 300.0f, 96.0f, 0, 0, "Classic", 0, 0},
        {"hover on a tab does nothing", kGraphics, 0, 0, 400.0f, 70.0f, 0, 0, "Classic", 1, 0},
        {"hover outside does nothing", kGraphics, 0, 0, -5.0f, 140.0f, 0, 0, "Classic", 1, 0},
        {"hover selects a row only", kGraphics, 0, 0, 500.0f, 128.0f + 46.0f * 3, 0, 3, "Classic", 1, 0},
        {"row 0 starts at 128", kGraphics, 5, 0, 100.0f, 128.0f, 0, 0, "Classic", 1, 0},
        {"127.9 is above the rows", kGraphics, 5, 0, 100.0f, 127.9f, 0, 5, "Classic", 1, 0},
        {"x 600 is inside", kGraphics, 5, 0, 600.0f, 130.0f, 0, 0, "Classic", 1, 0},
        {"x 600.1 is outside", kGraphics, 5, 1, 600.1f, 130.0f, 0, 5, "Classic", 0, 0},
        {"the gap before Resume", kGraphics, 5, 0, 100.0f, 640.0f, 0, 5, "Classic", 1, 0},
        {"a click on the gap closes", kGraphics, 5, 1, 100.0f, 647.9f, 0, 5, "Classic", 0, 0},
        {"click on Resume closes", kGraphics, 5, 1, 100.0f, 648.0f, 0, 11, "Classic", 0, 0},
        {"click on Quit asks to quit", kGraphics, 5, 1, 100.0f, 739.9f, 0, 12, "Classic", 1, 1},
        {"below Quit closes", kGraphics, 5, 1, 100.0f, 740.0f, 0, 5, "Classic", 0, 0},
        {"Audio: Resume right after its two rows", kAudio, 0, 0, 100.0f, 128.0f + 92.0f + 14.0f, 2, 2, "Classic",
         1, 0},
    };
    for (const PointerCase &c : cases) {
        OverlayModel model = OpenModel();
        model.page = c.page;
        model.row = c.row;
        OverlayModelPointer(&model, c.click, 10, c.x, c.y);
        EXPECT_EQ(model.page, c.wantPage) << c.what;
        EXPECT_EQ(model.row, c.wantRow) << c.what;
        // Graphics row 0 is read in every case to show whether the press stepped the renderer
        // ("Modern") or left it at "Classic".
        EXPECT_STREQ(ShownName(model, kGraphics, 0), c.wantRowZero) << c.what;
        EXPECT_EQ(model.open, c.wantOpen) << c.what;
        EXPECT_EQ(model.quitRequested, c.wantQuit) << c.what;
    }
}

// Row 1 spans 174..220, so y 194 hits it. 443 steps 1x up to 2x. 442.9 steps back to 1x, and x 10,
// still left of the centre, steps again and wraps to the last entry, 8x.
TEST(OverlayModelPointer, ClickOnAValueStepsItBothWays)
{
    OverlayModel model = OpenModel();
    const float row1 = 128.0f + 46.0f + 20.0f;
    OverlayModelPointer(&model, 1, 0, 443.0f, row1);
    EXPECT_STREQ(ShownName(model, kGraphics, 1), "2x");
    OverlayModelPointer(&model, 1, 0, 442.9f, row1);
    OverlayModelPointer(&model, 1, 0, 10.0f, row1);
    EXPECT_STREQ(ShownName(model, kGraphics, 1), "8x") << "1x stepped down twice from 2x wraps to 8x";
    EXPECT_EQ(model.row, 1);
    EXPECT_EQ(model.videoChanged, 1);
}

// Three scale changes arrive 100 ticks apart, the second at tick 0 after the wrap. Each poll 50
// ticks later is too soon. The hand-over needs 300 quiet ticks, measured as an unsigned difference
// that survives the wrap: at 399, 399 - 100 = 299 is not enough; at 400 it is exactly 300. Three
// increases from 1x reach index 3, 4x.
TEST(OverlayModelHandOver, VideoWaitsForAQuietSpellAcrossTheTickWrap)
{
    OverlayModel model = OpenModel();
    model.row = 1; // Render resolution
    const uint32_t start = 0xFFFFFF9Cu; // 100 ms before the counter wraps
    for (uint32_t i = 0; i < 3; i++) {
        OverlayModelDo(&model, kOverlayIncrease, start + 100u * i);
        const OverlayPending pending = OverlayModelTakePending(&model, start + 100u * i + 50u);
        EXPECT_EQ(pending.video, 0) << "change " << i;
    }
    // The last change was at tick 100 (after the wrap).
    EXPECT_EQ(OverlayModelTakePending(&model, 399).video, 0);
    EXPECT_EQ(OverlayModelTakePending(&model, 400).video, 1);
    EXPECT_EQ(OverlayModelTakePending(&model, 401).video, 0) << "handed over once";
    EXPECT_EQ(model.config.internal_scale, 4.0f);
}

// Row 4 on Graphics makes a video change at 1000, and the next page's row 0 makes a session
// change. One tick later the session change is handed over at once while the video change still
// waits its quiet spell.
TEST(OverlayModelHandOver, SessionAtOnceAndVideoAtOnceAfterClosing)
{
    OverlayModel model = OpenModel();
    model.row = 4;
    OverlayModelDo(&model, kOverlayIncrease, 1000);
    OverlayModelDo(&model, kOverlayNextPage, 1000);
    OverlayModelDo(&model, kOverlayIncrease, 1000);
    OverlayPending pending = OverlayModelTakePending(&model, 1001);
    EXPECT_EQ(pending.session, 1);
    EXPECT_EQ(pending.video, 0);
    // Closing at 1002 hands the waiting video change over at the next poll, far short of 300 quiet
    // ticks; the session flag was already taken.
    OverlayModelDo(&model, kOverlayClose, 1002);
    pending = OverlayModelTakePending(&model, 1003);
    EXPECT_EQ(pending.session, 0);
    EXPECT_EQ(pending.video, 1) << "closing hands the change over at the next tick";
}

// The scale is raised at 50 and the overlay closed, but nothing polls. Reopening with active
// settings at 1x must then keep the model's 2x, because that change has not been handed over.
// Reopening resets page and row to 0 whatever action ran while closed.
TEST(OverlayModelHandOver, ReopeningKeepsWhatWasNotTakenYet)
{
    OverlayModel model = OpenModel();
    model.row = 1;
    OverlayModelDo(&model, kOverlayIncrease, 50); // 2x, not handed over
    OverlayModelDo(&model, kOverlayClose, 60);
    OverlayModelDo(&model, kOverlayNextPage, 60);
    PortConfig active;
    memset(&active, 0, sizeof(active));
    active.internal_scale = 1.0f;
    PortSessionOptions session;
    memset(&session, 0, sizeof(session));
    OverlayModelOpen(&model, &active, &session);
    EXPECT_EQ(model.page, 0);
    EXPECT_EQ(model.row, 0);
    EXPECT_EQ(model.config.internal_scale, 2.0f) << "the pending change survives the reopening";
    // Closed again, the poll at 61 hands the change over at once, so the next reopening takes the
    // active 1x.
    OverlayModelClose(&model);
    EXPECT_EQ(OverlayModelTakePending(&model, 61).video, 1);
    OverlayModelOpen(&model, &active, &session);
    EXPECT_EQ(model.config.internal_scale, 1.0f) << "handed over: the active settings are shown";
}

// Activating Quit leaves the overlay open. TakeQuit reports the request once and clears it. Adopt
// with null marks the model dirty but keeps its config; Adopt with a record takes that record's
// values.
TEST(OverlayModelHandOver, QuitAndAdopt)
{
    OverlayModel model = OpenModel();
    model.row = 12;
    OverlayModelDo(&model, kOverlayActivate, 0);
    EXPECT_EQ(model.open, 1);
    EXPECT_EQ(OverlayModelTakeQuit(&model), 1);
    EXPECT_EQ(OverlayModelTakeQuit(&model), 0);
    model.dirty = 0;
    OverlayModelAdopt(&model, nullptr);
    EXPECT_EQ(model.dirty, 1);
    EXPECT_EQ(model.config.internal_scale, 1.0f);
    PortConfig other;
    memset(&other, 0, sizeof(other));
    other.internal_scale = 3.0f;
    OverlayModelAdopt(&model, &other);
    EXPECT_EQ(model.config.internal_scale, 3.0f);
}

// One layout case: row count and window size in, expected scale, top-left corner and panel size
// out.
struct LayoutCase {
    int32_t rows, width, height;
    float scale;
    int32_t left, top, panelWidth, panelHeight;
};

// Worked rule from these cases: the scale is the smaller of width x 0.94 / 600 and height / 820,
// floored to eighths and clamped to 0.5..2.5. The Audio case gets the same 1.125 as 13 rows, so
// the row count changes only the panel height: 400 x 1.125 = 450 and top (960 - 450) / 2 = 255.
// Heights round up (1119.25 gives 1120), and the centring offset drops the fraction: 1087.5 gives
// 1087 and -83.5 gives -83.
TEST(OverlayModelLayout, ScalesInEighthsBetweenAHalfAndTwoAndAHalf)
{
    const LayoutCase cases[] = {
        // min(3.008, 1.317) = 1.317 -> 1.25; 814 x 1.25 = 1017.5 -> 1018.
        {13, 1920, 1080, 1.25f, 585, 31, 750, 1018},
        // Height-bound in a wide window: 1127 / 820 = 1.3744 -> 1.25,
        // 1128 / 820 = 1.3756 -> 1.375 (width 825, 814 x 1.375 = 1119.25).
        {13, 3000, 1127, 1.25f, 1125, 54, 750, 1018},
        {13, 3000, 1128, 1.375f, 1087, 4, 825, 1120},
        // 1280 x 960: min(2.005, 1.171) -> 1.125, 675 x 915.75 -> 916.
        {13, 1280, 960, 1.125f, 302, 22, 675, 916},
        // Audio page (4 rows, design height 400) in the same window.
        {4, 1280, 960, 1.125f, 302, 255, 675, 450},
        // Width-bound: 700 x 0.94 / 600 = 1.0967 -> 1.0.
        {13, 700, 2000, 1.0f, 50, 593, 600, 814},
        // Below a half: 0.5 and width 300, centred even when larger.
        {13, 320, 240, 0.5f, 10, -83, 300, 407},
        // Above 2.5: 2.5 and width 1500; 814 x 2.5 = 2035.
        {13, 4000, 3000, 2.5f, 1250, 482, 1500, 2035},
    };
    for (const LayoutCase &c : cases) {
        OverlayLayout layout;
        OverlayComputeLayout(c.rows, c.width, c.height, &layout);
        // Labels any failure with the window size, since several cases share a row count.
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(layout.scale, c.scale);
        EXPECT_EQ(layout.left, c.left);
        EXPECT_EQ(layout.top, c.top);
        EXPECT_EQ(layout.width, c.panelWidth);
        EXPECT_EQ(layout.height, c.panelHeight);
    }
}

// Rows start at 128 and are 46 apart, so row 10 is at 588. Resume sits 14 below the last setting
// row: 128 + 11 x 46 + 14 = 648. With 2 settings, Quit (row 3) is at 128 + 92 + 14 + 46 = 280.
// Quit ends at 740, so the 814 height leaves 74 below it. Tab 3 starts at 32 + 3 x 134 = 434.
TEST(OverlayModelLayout, DesignGeometry)
{
    EXPECT_EQ(OverlayDesignHeight(13), 814);
    EXPECT_EQ(OverlayRowTop(11, 0), 128);
    EXPECT_EQ(OverlayRowTop(11, 10), 588);
    EXPECT_EQ(OverlayRowTop(11, 11), 648);
    EXPECT_EQ(OverlayRowTop(2, 3), 280);
    const OverlayRect tab = OverlayTabRect(3);
    EXPECT_EQ(tab.left, 434);
    EXPECT_EQ(tab.top, 62);
    EXPECT_EQ(tab.width, 134);
    EXPECT_EQ(tab.height, 34);
    EXPECT_EQ(OverlayValueCentre(), 443);
}

} // namespace

// The turntable's car swap on the asset builder's disc with the real
// loader serviced once a frame before the view runs, as the main loop does:
// the swap point, the frames without a car while the model loads, the slot
// change, the failed load that keeps the old car, the spin's tails, and the
// shoulder buttons on the car on show.
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_views.h"
#include "game/menu/pad_state.h"
#include "game/menu/showroom_car.h"
#include "game/car/car_state.h"
#include "tests/data/asset_loader_fixture.h"

namespace {

class MenuCarSwapTest : public assettest::AssetLoaderTest {
protected:
    void SetUp() override
    {
        AssetLoaderTest::SetUp();
        Boot();
        ASSERT_EQ(RequestRunCollect(RequestSelectBgmAssets), 0);
        ASSERT_EQ(RequestRunCollect(RequestCarSelectAssets), 0);
        ASSERT_EQ(ActivateShowroomCarModel(0), 1);
        ResetMenuCar();
        g_PadHeld = 0;
        g_MenuViewAngle = g_MenuViewAngleTarget = kMenuSpinCarWidth;
        g_MenuViewOffset = g_MenuViewOffsetTarget = 0;
        g_CarSwapFromIndex = 0;
        g_CarSwapToIndex = -1;
        m_shown = 0;
    }
    void TearDown() override
    {
        g_PadHeld = 0;
        AssetLoaderTest::TearDown();
    }
    // One frame: the loader's step, then the view. 1 when the car was drawn
    // (its wheels turned).
    static int Frame(void)
    {
        if (g_AssetLoadState != 0) {
            ServiceAssetLoad();
        }
        const int32_t wheel = MenuCarState()->wheelSpin;
        DrawMenuCarView();
        return MenuCarState()->wheelSpin != wheel ? 1 : 0;
    }
    int32_t m_shown;
};

TEST_F(MenuCarSwapTest, RightFromRestSwapsAtTheSwapPoint)
{
    MenuSpinToCar(&m_shown, 0, 1, kMenuSpinUpTarget);
    EXPECT_EQ(m_shown, 1);
    EXPECT_EQ(g_CarSwapToIndex, 1);
    EXPECT_EQ(g_MenuViewAngle, 600000);
    int frames = 0;
    while (g_MenuViewAngle <= 900000 && frames < 100) {
        EXPECT_EQ(Frame(), 1) << "the old car slides out, frame " << frames;
        frames++;
    }
    ASSERT_EQ(g_AssetLoadState, 0) << "the model is in before the swap point";
    const int32_t angle = g_MenuViewAngle;
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(g_CarSwapToIndex, -1) << "swapped in the first frame past 900,000";
    EXPECT_EQ(g_CarSwapFromIndex, 1);
    EXPECT_EQ(g_CarModelSlot, 1);
    EXPECT_EQ(g_MenuViewAngle, angle) << "the angle holds in the swap frame";
    EXPECT_LT(MenuCarSlide(angle), -250) << "the new car comes in from the far side";
}

TEST_F(MenuCarSwapTest, NoCarWhileLoadingAndAFailedLoadKeepsTheOldCar)
{
    // At the swap point before the load has run: nothing drawn.
    MenuSpinToCar(&m_shown, 0, 1, kMenuSpinUpTarget);
    g_MenuViewAngle = 900001;
    const int32_t wheel = MenuCarState()->wheelSpin;
    DrawMenuCarView();
    EXPECT_EQ(MenuCarState()->wheelSpin, wheel);
    EXPECT_EQ(g_CarSwapToIndex, 1) << "still pending";

    // The load fails: the swap is cancelled and the slot shows car 0 again.
    g_AssetLoadState = 0;
    g_AssetLoadFailed = 1;
    DrawMenuCarView();
    EXPECT_EQ(g_CarSwapToIndex, -1);
    EXPECT_EQ(g_CarSwapFromIndex, 0);
    EXPECT_EQ(m_shown, 0) << "the screen's slot holds the car on show";
    EXPECT_EQ(g_CarModelSlot, 0);
    g_AssetLoadFailed = 0;
    EXPECT_EQ(Frame(), 1) << "the old car is drawn again";
}

TEST_F(MenuCarSwapTest, SpinTailsSwapInTheirFirstFrame)
{
    struct Case {
        int32_t target, d, toCar;
    } cases[] = {{kMenuSpinUpTarget, 150000, 1}, {0, -150000, 2}};
    for (const Case &c : cases) {
        g_MenuViewAngleTarget = 600000;
        g_MenuViewAngle = 600000 + c.d;
        const int32_t from = g_CarSwapFromIndex;
        MenuSpinToCar(&m_shown, from, c.toCar, c.target);
        EXPECT_EQ(g_MenuViewAngle, c.target + c.d);
        Run();
        const int32_t angle = g_MenuViewAngle;
        Frame();
        EXPECT_EQ(g_CarSwapToIndex, -1) << "target " << c.target;
        EXPECT_EQ(g_CarSwapFromIndex, c.toCar);
        EXPECT_EQ(g_MenuViewAngle, angle);
    }
}

TEST_F(MenuCarSwapTest, ShoulderButtonsSpinAndSteer)
{
    struct Case {
        uint16_t held;
        int frames;
        int32_t speed, steer;
    } cases[] = {{kPadL1, 100, 64, 0}, {kPadR1, 10, -10, 0}, {kPadR2, 40, 0, 6144}, {kPadL2, 3, 0, -576}};
    for (const Case &c : cases) {
        ResetMenuCar();
        g_PadHeld = c.held;
        for (int i = 0; i < c.frames; i++) {
            ASSERT_EQ(Frame(), 1);
        }
        EXPECT_EQ(MenuCarRotationSpeed(), c.speed) << std::hex << c.held;
        EXPECT_EQ(MenuCarState()->wheelAngle, c.steer) << std::hex << c.held;
    }
}

} // namespace

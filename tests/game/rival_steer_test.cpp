// The rivals' steering helpers on a straight road along z (points every
// 1000 from z = 0, heading 0 everywhere).
#include "game/car/car_drivetrain.h"
#include "game/car/car_spec.h"
#include "game/rival/rival_steer.h"
#include "tests/game/track_model_fixture.h"
#include "tools/asset_builder/car_spec_builder.h"

#include <string.h>

namespace {

class RivalSteer : public TrackModelTest {
protected:
    void InstallStraight()
    {
        std::vector<TrackPoint> points;
        for (int32_t i = 0; i < 8; i++) {
            points.push_back(FixturePoint(0, 1000 * i, 0, 1000, 200, 200));
        }
        Install(points);
        std::vector<uint8_t> spec = BuildCarSpec(CarSpecBuilderSpec{}); // steer response 100
        memcpy(g_CarSpecRuntime, spec.data(), kCarSpecBytes);
        g_CarSpec = g_CarSpecRuntime;
    }
    void TearDown() override
    {
        g_CarSpec = nullptr;
        TrackModelTest::TearDown();
    }
};

TEST_F(RivalSteer, OffsetHeadingPointsAtTheRoad)
{
    InstallStraight();
    // Straight ahead along +z is heading 0; the point to the car's +x side
    // is 1024 - Atan2(+, 0) = 1024.
    EXPECT_EQ(CalculateTrackOffsetHeading(1, 0, 0, 0, 0), 0);
    EXPECT_EQ(CalculateTrackOffsetHeading(1, 0, -1000, 1000, 0), 1024);
    EXPECT_EQ(CalculateTrackOffsetHeading(1, 512, -1500, 1500, 0), 1024);
}

TEST_F(RivalSteer, SpinSteersTravelTowardTheRoadAhead)
{
    InstallStraight();
    struct Case {
        const char *name;
        int32_t spinBackwards;
        int16_t hopState;
        int32_t travel;
    };
    // From point 4 at z = 4000: a spin begun backwards looks at point 6
    // (heading 0): 400 + (-400 x 20 / 100); otherwise at point 2 behind
    // (heading 2048): 400 + 1648 x 20 / 100. Hopping: unchanged.
    const Case cases[] = {
        {"backwards", 1, 0, 320},
        {"forwards", 0, 0, 729},
        {"hopping", 0, 1, 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CarState car = {};
        car.trackPoint = 4;
        car.z = 4000;
        car.travelHeading = 400;
        car.hopState = c.hopState;
        car.player.spinBackwards = c.spinBackwards;
        SteerCarToTrackLine(&car);
        EXPECT_EQ(car.travelHeading, c.travel);
    }
}

} // namespace

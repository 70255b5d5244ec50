// Eleven rivals race three laps of the builder's rival race oval, turning
// left and mirrored to turn right, both ways round a scripted player that the
// track model carries along the centre line, slower than every rival; and
// the same field in a background scene.
// Checked every frame and over the whole run, and run twice for the same
// cars frame by frame.
#include "game/car/car_state.h"
#include "game/math/game_math.h"
#include "game/track/track_model.h"
#include "tests/game/rival_fixture.h"

#include <math.h>

#include <vector>

namespace {

const int32_t kLaps = 3;
const int32_t kFrameLimit = 1500;

const double kPlayerStep = 730 * 0.075; // 100 km/h: speed x 16 x 6 / 1280 a frame

// How far a lap position moved on, the shorter way round.
int64_t Advance(int64_t delta, int32_t length)
{
    int64_t d = ((delta % length) + length) % length;
    return d > length / 2 ? d - length : d;
}

struct SimResult {
    std::vector<CarState> frames; // eleven cars a frame
    int32_t framesRun = 0;
    int32_t lapFrame[kRivalCarCount] = {}; // frame each rival finished its laps, 0 none
    int passedPlayer[kRivalCarCount] = {};
    int swapped = 0;
};

class RivalRaceSim : public RivalTest {
protected:
    // The player on the centre line at curve distance m_playerAt, in the
    // negative lane like its start record, projected by the track model.
    void CarryPlayer(int first)
    {
        const TrackOvalPlace place = TrackOvalCentreLine(m_spec, m_built, m_playerAt);
        const double h = place.heading * 2 * 3.14159265358979323846 / 4096;
        const double lane = -(double)(m_spec.negativeWidth / 3);
        g_PlayerCar.x = (int32_t)lround(place.x - sin(h) * lane);
        g_PlayerCar.z = (int32_t)lround(place.z + cos(h) * lane);
        if (first) {
            g_PlayerCar.trackPoint = FindTrackSegment(&g_PlayerCar, 0);
            ASSERT_GE(g_PlayerCar.trackPoint, 0);
            SeedCarLapProgress(&g_PlayerCar, 0);
        } else {
            ASSERT_GE(AccumulateLapProgress(&g_PlayerCar), 0);
        }
        UpdateCarTrackState(&g_PlayerCar, g_PlayerCar.trackPoint, &kRivalFrameMargins);
    }

    SimResult Run(int32_t series, int race, int32_t turn)
    {
        SimResult result;
        ResetRivalGlobals();
        TrackOvalSpec spec = TrackOvalRivalRaceSpec();
        spec.turn = turn;
        InstallRivalOval(spec);
        g_RandomSeed = 0;
        g_GrandPrixSeries = (int16_t)series;
        g_SceneId = race ? kRivalRaceEntryScene : 20;
        g_RivalCueFlags = 510;
        g_PlayerCar.speed = 730;
        g_PlayerCar.racePosition = 12;
        g_RaceSeries = series;
        const double line = LineDistance();
        m_playerAt = series == 0 ? line + (double)kOvalRivalGridFront : line - (double)kOvalRivalGridFront;
        CarryPlayer(1);
        BuildStartingGrid();
        const int32_t length = g_TrackLength;
        const int32_t wNeg = m_spec.negativeWidth - 60;
        const int32_t wPos = m_spec.positiveWidth - 60;
        int64_t travelled[kRivalCarCount] = {};
        int32_t previous[kRivalCarCount];
        int64_t start[kRivalCarCount]; // race distance on the grid
        for (int32_t i = 0; i < kRivalCarCount; i++) {
            previous[i] = g_Cars[i].lapPosition;
            start[i] = RivalRaceDistance(&g_Cars[i]);
        }
        int64_t lastGap[kRivalCarCount][kRivalCarCount];
        for (int32_t i = 0; i < kRivalCarCount; i++) {
            for (int32_t j = 0; j < kRivalCarCount; j++) {
                lastGap[i][j] = start[i] - start[j];
            }
        }
        const int64_t playerStart = RivalRaceDistance(&g_PlayerCar);
        int64_t playerTravelled = 0;
        int32_t playerPrevious = g_PlayerCar.lapPosition;
        for (int32_t frame = 1; frame <= kFrameLimit; frame++) {
            g_AnimTimer = frame;
            g_SceneTimer = frame;
            int64_t rankedAt[4];
            for (int32_t i = 0; i < 4; i++) {
                rankedAt[i] = RivalRaceDistance(&g_Cars[i]);
            }
            if (race) {
                // The player's own contact test runs first in a race frame and
                // starts by clearing every rival's contact flag.
                for (CarState &car : g_Cars) {
                    car.contact = 0;
                }
                UpdateRaceCars();
                // The ranking taken at the frame's start: contenders once each,
                // by descending distance, ties by number, nulls after.
                int32_t seen = 0;
                for (int32_t r = 0; r < 4; r++) {
                    const CarState *car = g_RankedCars[r];
                    if (car == nullptr) {
                        for (int32_t s = r; s < 4; s++) {
                            EXPECT_EQ(g_RankedCars[s], nullptr);
                        }
                        break;
                    }
                    const int32_t n = (int32_t)(car - g_Cars);
                    EXPECT_TRUE(n >= 0 && n < 4 && (seen & (1 << n)) == 0) << frame;
                    seen |= 1 << n;
                    if (r > 0) {
                        const int32_t m = (int32_t)(g_RankedCars[r - 1] - g_Cars);
                        EXPECT_TRUE(rankedAt[m] > rankedAt[n] || (rankedAt[m] == rankedAt[n] && m < n)) << frame;
                    }
                }
                EXPECT_EQ(seen, 15) << frame;
                m_playerAt += series == 0 ? -kPlayerStep : kPlayerStep;
                CarryPlayer(0);
                playerTravelled += Advance((int64_t)g_PlayerCar.lapPosition - playerPrevious, length);
                playerPrevious = g_PlayerCar.lapPosition;
            } else {
                UpdateAttractCars();
            }
            for (int32_t i = 0; i < kRivalCarCount; i++) {
                const CarState &car = g_Cars[i];
                EXPECT_NE(car.route, -1) << "rival " << i << " lost at frame " << frame;
                if (car.route == -1) {
                    result.framesRun = frame;
                    return result;
                }
                EXPECT_GE(car.lateralOffset, -wNeg) << i << " frame " << frame;
                EXPECT_LE(car.lateralOffset, wPos) << i << " frame " << frame;
                // Lap positions advance by well under half a lap a frame.
                travelled[i] += Advance((int64_t)car.lapPosition - previous[i], length);
                previous[i] = car.lapPosition;
                if (result.lapFrame[i] == 0 && travelled[i] >= (int64_t)kLaps * length) {
                    result.lapFrame[i] = frame;
                }
                if (race && start[i] + travelled[i] > playerStart + playerTravelled + 500) {
                    result.passedPlayer[i] = 1;
                }
            }
            // Some pair changes order.
            for (int32_t i = 0; i < kRivalCarCount; i++) {
                for (int32_t j = i + 1; j < kRivalCarCount; j++) {
                    const int64_t gap = start[i] + travelled[i] - start[j] - travelled[j];
                    if ((gap > 0 && lastGap[i][j] < 0) || (gap < 0 && lastGap[i][j] > 0)) {
                        result.swapped = 1;
                    }
                    if (gap != 0) {
                        lastGap[i][j] = gap;
                    }
                }
            }
            result.frames.insert(result.frames.end(), g_Cars, g_Cars + kRivalCarCount);
            result.framesRun = frame;
            int done = 1;
            for (int32_t i = 0; i < kRivalCarCount; i++) {
                done &= result.lapFrame[i] != 0;
            }
            if (done) {
                break;
            }
        }
        return result;
    }

    double LineDistance()
    {
        double d = 0;
        const int32_t line = (m_spec.startIndex + 1) % m_built.pointCount;
        for (int32_t j = 0; j < line; j++) {
            d += LeReadS16(m_built.road.data() + 4 + 24 * (size_t)j + 22);
        }
        return d;
    }

    double m_playerAt = 0;
};

// On the oval turning left and on its mirror turning right, as the test
// disc's even and odd courses carry them.
TEST_F(RivalRaceSim, ElevenRivalsRaceThreeLapsBothWays)
{
    for (int32_t turn = 0; turn < 2; turn++) {
        for (int32_t series = 0; series < 2; series++) {
            for (int race = 1; race >= 0; race--) {
                SCOPED_TRACE(testing::Message() << "turn " << turn << " series " << series
                                                << (race ? " race" : " background"));
                const SimResult a = Run(series, race, turn);
                for (int32_t i = 0; i < kRivalCarCount; i++) {
                    EXPECT_GT(a.lapFrame[i], 0) << "rival " << i << " did not finish " << kLaps << " laps";
                    if (race) {
                        EXPECT_TRUE(a.passedPlayer[i]) << "rival " << i;
                    }
                }
                EXPECT_TRUE(a.swapped);
                const SimResult b = Run(series, race, turn);
                ASSERT_EQ(a.framesRun, b.framesRun);
                ASSERT_EQ(a.frames.size(), b.frames.size());
                EXPECT_EQ(memcmp(a.frames.data(), b.frames.data(), a.frames.size() * sizeof(CarState)), 0);
            }
        }
    }
}

} // namespace

TEST_F(RivalRaceSim, LoneRivalHoldsItsLaneRoundTheOval)
{
    for (int32_t series = 0; series < 2; series++) {
        for (int16_t lane : {-100, 0, 100}) {
            SCOPED_TRACE(testing::Message() << "series " << series << " lane " << lane);
            ResetRivalGlobals();
            InstallRivalOval(TrackOvalRivalRaceSpec());
            for (size_t h = 0; h < 3; h++) {
                Patch16(kOvalEventHintsForward + 12 * h + 8, 0); // hints shift nothing
                Patch16(kOvalEventHintsReverse + 12 * h + 8, 0);
            }
            g_GrandPrixSeries = (int16_t)series;
            for (int32_t i = 1; i < 11; i++) {
                g_RaceGridSlots[i] = -1;
            }
            BuildStartingGrid();
            g_PlayerCar.speed = 5000; // out of sight
            CarState &car = g_Cars[0];
            car.rival.targetLateral = lane;
            int32_t worst = 0;
            for (int32_t frame = 1; frame <= 400; frame++) {
                g_AnimTimer = frame;
                UpdateRaceCars();
                ASSERT_NE(car.route, -1);
                EXPECT_EQ(car.rival.targetLateral, lane);
                if (frame > 100) {
                    const int32_t off = car.lateralOffset - lane;
                    worst = off < 0 ? (-off > worst ? -off : worst) : (off > worst ? off : worst);
                }
            }
            EXPECT_LE(worst, 25); // the drift's yaw and the body offset sway it a little
        }
    }
}

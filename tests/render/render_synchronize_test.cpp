// The instances of a presentation world between two synthetic worlds: cars
// and moving objects matched by identity and nearest place, everything
// else blended in place, and the refusals.
#include "render/render_interpolate.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>
#include <vector>

namespace {

// A world over its own 64-slot array, so a count of 65 exceeds its capacity.
struct World {
    RenderWorld world;
    std::vector<RenderInstance> array;

    World() : array(64)
    {
        RenderWorldInit(&world, array.data(), (uint32_t)array.size());
    }
    // Submits the instance and returns the last slot, the one just appended when the submit
    // succeeded.
    RenderInstance *Add(const RenderInstance &instance)
    {
        EXPECT_EQ(RenderWorldSubmitMesh(&world, &instance), 1);
        return &world.instances[world.instanceCount - 1];
    }
};

// The instance is zeroed first, so lamps and all unset fields start at zero; the previous
// transform equals the current one but for x.
RenderInstance Thing(uint32_t id, uint32_t kind, float x, float previousX)
{
    RenderInstance i;
    memset(&i, 0, sizeof(i));
    i.id = id;
    i.kind = kind;
    i.assetId = 7;
    i.current.position = {x, 0.0f, 0.0f};
    i.current.scale = {0.25f, 0.25f, 0.25f};
    i.previous = i.current;
    i.previous.position.x = previousX;
    return i;
}

RenderInstance Car(uint32_t id, float x)
{
    return Thing(id, kAssetKindTrackModel1, x, -1000.0f); // a car's own history is never used
}

// Builds into room for 256 and fails the test unless the build returns 1; the vector is cut to the
// count written.
std::vector<RenderInstance> Build(const World &previous, const World &current, float fraction)
{
    std::vector<RenderInstance> out(256);
    uint32_t count = 0;
    EXPECT_EQ(RenderWorldTryBuildSynchronizedPresentation(&previous.world, &current.world, out.data(),
                                                          (uint32_t)out.size(), &count, fraction),
              1);
    out.resize(count);
    return out;
}

TEST(RenderSynchronize, CarsComeOneFrameLateAndStayWhenGone)
{
    World previous, current;
    previous.Add(Car(1, 50.0f));
    current.Add(Car(2, 80.0f)); // new this frame
    // Car 1 is only in the previous world and car 2 only in the current one, so at fraction 0.5
    // the output holds car 1 at 50 alone.
    const std::vector<RenderInstance> out = Build(previous, current, 0.5f);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, 1u) << "a car only in the current world is not shown yet";
    EXPECT_FLOAT_EQ(out[0].current.position.x, 50.0f) << "a car gone from the current world stays put";
}

TEST(RenderSynchronize, RivalsOfOneKeyTakeTheNearestAndTiesTheFirst)
{
    World previous, current;
    previous.Add(Car(3, 0.0f));
    previous.Add(Car(3, 100.0f));
    current.Add(Car(3, 104.0f)); // the two swapped in list order
    current.Add(Car(3, 4.0f));
    // Each previous car takes the nearest current one with its key: 0 takes 4 and 100 takes 104,
    // so halfway gives 2 and 102, in previous-list order.
    std::vector<RenderInstance> out = Build(previous, current, 0.5f);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[0].current.position.x, 2.0f);
    EXPECT_FLOAT_EQ(out[1].current.position.x, 102.0f);

    // Equally far both ways: the first in list order, the second left over.
    World tiedBefore, tiedAfter;
    tiedBefore.Add(Car(3, 0.0f));
    tiedBefore.Add(Car(3, 0.0f));
    tiedAfter.Add(Car(3, 10.0f));
    tiedAfter.Add(Car(3, -10.0f));
    // Both previous cars sit at 0; the first takes 10, listed first at the same distance, and the
    // second takes -10, the one left; fraction 1 gives the current places.
    out = Build(tiedBefore, tiedAfter, 1.0f);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[0].current.position.x, 10.0f);
    EXPECT_FLOAT_EQ(out[1].current.position.x, -10.0f);

    // A candidate at a NaN place never wins, even listed first.
    World nanAfter;
    nanAfter.Add(Car(3, NAN));
    nanAfter.Add(Car(3, 1e30f));
    // The first previous car takes 1e30, since the NaN candidate never wins; the second has only
    // the NaN one left, so it stays unmatched at 0.
    out = Build(tiedBefore, nanAfter, 1.0f);
    EXPECT_FLOAT_EQ(out[0].current.position.x, 1e30f);
    EXPECT_FLOAT_EQ(out[1].current.position.x, 0.0f) << "the NaN one matched nothing either";
}

TEST(RenderSynchronize, KeysOfCarPartsAndMovingObjects)
{
    struct Case {
        const char *name;
        void (*change)(RenderInstance *);
        int32_t movingObject;
        int32_t matches;
    } cases[] = {
        {"car: same key", [](RenderInstance *) {}, 0, 1},
        {"car: other part", [](RenderInstance *i) { i->part = 3; }, 0, 0},
        {"car: other texture mode", [](RenderInstance *i) { i->textureMode = 1; }, 0, 0},
        {"car: other asset", [](RenderInstance *i) { i->assetId = 8; }, 0, 0},
        {"car: other pass", [](RenderInstance *i) { i->pass = 1; }, 0, 0},
        {"car: other kind", [](RenderInstance *i) { i->kind = kAssetKindModel; }, 0, 0},
        {"car: subId is no key", [](RenderInstance *i) { i->subId = 9; }, 0, 1},
        {"moving object: same key", [](RenderInstance *) {}, 1, 1},
        {"moving object: other subId", [](RenderInstance *i) { i->subId = 9; }, 1, 0},
        {"moving object: part is no key", [](RenderInstance *i) { i->part = 2; }, 1, 1},
        {"moving object: other id", [](RenderInstance *i) { i->id += 1; }, 1, 0},
    };
    for (const Case &c : cases) {
        // Moving objects have ids from kRenderIdMovingObject; cars are track models with small
        // ids.
        const RenderInstance before = c.movingObject ? Thing(kRenderIdMovingObject + 4, kAssetKindCourse, 0.0f, 0.0f)
                                                     : Car(5, 0.0f);
        RenderInstance after = before;
        after.current.position.x = 40.0f;
        c.change(&after);
        World previous, current;
        previous.Add(before);
        current.Add(after);
        const std::vector<RenderInstance> out = Build(previous, current, 0.5f);
        ASSERT_EQ(out.size(), 1u) << c.name;
        // A match is blended halfway from 0 to 40, giving 20; otherwise the previous instance
        // stays at 0 and the changed one is not shown, so the output holds one instance either
        // way.
        EXPECT_FLOAT_EQ(out[0].current.position.x, c.matches ? 20.0f : 0.0f) << c.name;
    }
}

TEST(RenderSynchronize, LampsBlendHeadAndTailAndTakeTheBrake)
{
    World previous, current;
    RenderInstance before = Car(0, 0.0f), after = Car(0, 0.0f);
    before.lights = {0.2f, 0.4f, 0.1f, 1, 3.0f};
    after.lights = {1.0f, 0.0f, 0.9f, 0, 5.0f};
    previous.Add(before);
    current.Add(after);
    // At 0.25, head = 0.2 + 0.25 × (1.0 − 0.2) = 0.4 and tail = 0.4 + 0.25 × (0 − 0.4) = 0.3; the
    // brake takes the current 0.9 unblended, while lit and darkTime keep the previous 1 and 3.
    const std::vector<RenderInstance> out = Build(previous, current, 0.25f);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].lights.headLevel, 0.4f);
    EXPECT_FLOAT_EQ(out[0].lights.tailLevel, 0.3f);
    EXPECT_FLOAT_EQ(out[0].lights.brakeLevel, 0.9f);
    EXPECT_EQ(out[0].lights.lit, 1u);
    EXPECT_FLOAT_EQ(out[0].lights.darkTime, 3.0f);
}

// Every kind at fractions 0 and 1: the previous and the current placement,
// from the match for cars and moving objects, from the instance's own
// history for the rest.
TEST(RenderSynchronize, EndsAreThePreviousAndCurrentPlacements)
{
    struct Kind {
        uint32_t id, kind;
        int32_t matched;
    } kinds[] = {
        {0, kAssetKindModel, 1},
        {11, kAssetKindTrackModel1, 1},
        {kRenderIdMovingObject + 2, kAssetKindCourse, 1},
        {kRenderIdCourseObject + 2, kAssetKindCourse, 0},
        {kRenderIdTerrainCell + 33, kAssetKindTerrain, 0},
        {kRenderIdCourseObject + 9, kAssetKindTrackModel2, 0},
    };
    for (const Kind &k : kinds) {
        World previous, current;
        RenderInstance before = Thing(k.id, k.kind, 10.0f, -500.0f);
        before.current.eulerDegrees = {350.0f, 20.0f, 5.0f};
        RenderInstance after = Thing(k.id, k.kind, 90.0f, 30.0f);
        after.current.eulerDegrees = {10.0f, 40.0f, 355.0f};
        after.previous.eulerDegrees = {-20.0f, 0.0f, 1.0f};
        previous.Add(before);
        current.Add(after);
        // Matched kinds start from the previous world's current transform; unmatched ones start
        // from the current instance's own previous transform, so before's -500 history is never
        // used.
        const RenderTransform &start = k.matched ? before.current : after.previous;
        for (float fraction : {0.0f, 1.0f}) {
            const std::vector<RenderInstance> out = Build(previous, current, fraction);
            ASSERT_EQ(out.size(), 1u) << k.id;
            const RenderTransform &end = fraction == 0.0f ? start : after.current;
            EXPECT_FLOAT_EQ(out[0].current.position.x, end.position.x) << k.id << " at " << fraction;
            for (int32_t axis = 0; axis < 3; axis++) {
                const float got = (&out[0].current.eulerDegrees.x)[axis], want = (&end.eulerDegrees.x)[axis];
                // Angles count as equal up to whole turns, so a blend may return, say, 350 where
                // -10 is wanted.
                EXPECT_FLOAT_EQ(fmodf(got - want + 720.0f, 360.0f), 0.0f) << k.id << " axis " << axis;
            }
        }
    }
}

TEST(RenderSynchronize, RefusedWorlds)
{
    World previous, current;
    previous.Add(Car(1, 0.0f));
    current.Add(Thing(kRenderIdCourseObject, kAssetKindCourse, 0.0f, 0.0f));
    RenderInstance out[4];
    uint32_t count = 77;
    // The previous car, kept unmatched, and the current course object fill a capacity of 2
    // exactly; count 77 is overwritten with 2.
    EXPECT_EQ(RenderWorldTryBuildSynchronizedPresentation(&previous.world, &current.world, out, 2, &count, 0.5f), 1);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(RenderWorldTryBuildSynchronizedPresentation(&previous.world, &current.world, out, 1, &count, 0.5f), 0)
        << "one the capacity cannot hold";
    // The non-Try form returns a count, and 0 for the same overflow.
    EXPECT_EQ(RenderWorldBuildSynchronizedPresentation(&previous.world, &current.world, out, 1, 0.5f), 0u);
    EXPECT_EQ(RenderWorldTryBuildSynchronizedPresentation(nullptr, &current.world, out, 4, &count, 0.5f), 0);
    EXPECT_EQ(RenderWorldTryBuildSynchronizedPresentation(&previous.world, &current.world, out, 4, nullptr, 0.5f), 0);

    // A dropped instance in either input refuses the build.
    current.world.droppedCount = 1;
    EXPECT_EQ(RenderWorldTryBuildSynchronizedPresentation(&previous.world, &current.world, out, 4, &count, 0.5f), 0)
        << "a world with a dropped instance";
    current.world.droppedCount = 0;
    current.world.instanceCount = 65;
    EXPECT_EQ(RenderWorldTryBuildSynchronizedPresentation(&previous.world, &current.world, out, 4, &count, 0.5f), 0)
        << "more instances than its capacity";

    World empty1, empty2;
    count = 77;
    // Two empty worlds succeed even with no room at all, and the count is set to 0.
    EXPECT_EQ(RenderWorldTryBuildSynchronizedPresentation(&empty1.world, &empty2.world, out, 0, &count, 0.5f), 1);
    EXPECT_EQ(count, 0u);
}

} // namespace

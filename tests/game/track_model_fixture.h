// Roads built point by point for the track model tests, installed with the
// game's own installer, and a clean slate of installed-track globals.
#pragma once

#include "data/le_read.h"
#include "game/car/car_state.h"
#include "game/track/track_events.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"

#include <gtest/gtest.h>

#include <vector>

struct FixtureArc {
    int32_t x, z;
};

// A straight point (kind 0) at (x, z) with the given heading and length,
// widths neg / pos, everything else 0.
inline TrackPoint FixturePoint(int32_t x, int32_t z, int16_t heading, int16_t length, int16_t neg, int16_t pos)
{
    TrackPoint p = {};
    p.x = x;
    p.z = z;
    p.heading = heading;
    p.segmentLength = length;
    p.negativeWidth = neg;
    p.positiveWidth = pos;
    return p;
}

inline std::vector<uint8_t> FixtureRoad(const std::vector<TrackPoint> &points, const std::vector<FixtureArc> &arcs)
{
    std::vector<uint8_t> road(4 + 24 * points.size() + 12 * arcs.size());
    LeWrite32(road.data(), (uint32_t)points.size());
    for (size_t i = 0; i < points.size(); i++) {
        TrackPointEncode(&points[i], road.data() + 4 + 24 * i);
    }
    for (size_t i = 0; i < arcs.size(); i++) {
        uint8_t *at = road.data() + 4 + 24 * points.size() + 12 * i;
        LeWrite32(at, (uint32_t)arcs[i].x);
        LeWrite32(at + 4, (uint32_t)arcs[i].z);
    }
    return road;
}

class TrackModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        UninstallTrackData();
        g_RaceSeries = 0;
        g_PlayerCar = CarState{};
    }
    void TearDown() override
    {
        UninstallTrackData();
        g_RaceSeries = 0;
        g_PlayerCar = CarState{};
    }
    // Installs a road kept alive by the fixture.
    void Install(const std::vector<TrackPoint> &points, const std::vector<FixtureArc> &arcs = {})
    {
        m_road = FixtureRoad(points, arcs);
        ASSERT_EQ(InstallTrackPoints(m_road.data(), m_road.size()), 1);
    }
    std::vector<uint8_t> m_road;
};

// Pairs of captures for classic motion, built record by record: a header of
// consecutive frames of one race, model draws at world positions (seen from
// a camera at the origin looking down its axes), terrain records, faces and
// 3D polygon packets with their classic sources.
#pragma once

#include "render/classic_motion.h"

#include <memory>
#include <stdint.h>
#include <vector>

namespace zvtest {

struct MotionPoint {
    int32_t x, y;
};

// Polygon commands.
enum : uint32_t {
    kMotionF3 = 0x20,
    kMotionFT3 = 0x24,
    kMotionF4 = 0x28,
    kMotionFT4 = 0x2C,
    kMotionG3 = 0x30,
    kMotionGT3 = 0x34,
    kMotionG4 = 0x38,
    kMotionGT4 = 0x3C,
};

class MotionCapture {
public:
    explicit MotionCapture(uint32_t frame);
    // Empties the capture in place for another frame, as the capture's
    // rotation reuses its buffers.
    void Rewrite(uint32_t frame);
    CaptureSnapshot *operator->() { return m_snapshot.get(); }
    const CaptureSnapshot *Snapshot() const { return m_snapshot.get(); }
    const CaptureClassicSource *Sources() const { return m_sources.data(); }
    CaptureClassicSource &Source(int32_t packet) { return m_sources[(size_t)packet]; }
    // The points a packet was built with.
    const std::vector<MotionPoint> &Points(int32_t packet) const { return m_points[(size_t)packet]; }

    // A model (mode 0) or course-model (mode 1) draw at a world position:
    // the camera is unrotated at the origin, so the translation is four
    // times the position.
    int32_t Draw(int32_t modelId, int32_t x, int32_t y, int32_t z, uint8_t mode = 0);
    // A terrain record of one cell of the model, 1,000 units ahead.
    int32_t Terrain(uint32_t model);
    // A face of a draw (kinds 0, 1) or of cell 0 of a terrain record (kind
    // 2); its model-space vertices are a function of `shape`, so faces of
    // the same shape are the same face of a model.
    int32_t Face(int32_t kind, int32_t owner, int32_t shape, const std::vector<MotionPoint> &projected = {});
    // A 3D polygon packet of a face with the screen points (3 or 4 by the
    // command); its source is the face's run of `run` bytes from `offset`.
    int32_t Packet(int32_t face, uint32_t command, const std::vector<MotionPoint> &points, uint8_t table = 0,
                   int32_t offset = 0, int32_t run = 64);

private:
    std::unique_ptr<CaptureSnapshot> m_snapshot;
    std::vector<CaptureClassicSource> m_sources;
    std::vector<std::vector<MotionPoint>> m_points;
};

// The previous capture (frame 100) and the current one (frame 101).
struct MotionPair {
    MotionCapture prev{100};
    MotionCapture cur{101};
    // Classic motion reset, then the pair prepared.
    void Prepare();
};

// The points shifted by (dx, dy).
std::vector<MotionPoint> Shifted(const std::vector<MotionPoint> &points, int32_t dx, int32_t dy);

// The screen points of a packet of the previous capture moved by classic
// motion at t, starting from its captured points (unused entries hold
// kMotionUnused); moved says whether it did.
constexpr float kMotionUnused = -12345.0f;
struct MotionResult {
    int32_t moved;
    float x[4], y[4];
};
MotionResult MoveFromCaptured(const MotionCapture &capture, int32_t packet, float t);

} // namespace zvtest

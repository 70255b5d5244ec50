// Cars drawn from the builder's track bank before a camera looking down at
// them at 45 degrees (pitch 512), so every level part of a car faces it,
// the mirrored front wheel too. The frame is read back through the
// ordering-table walker and the recording capture; the render world's car
// instances from its building world (a race frame open). Everything the
// drawers may touch is restored afterwards.
#pragma once

#include "data/car_model.h"
#include "data/model_assets.h"
#include "game/camera/game_camera.h"
#include "game/car/car_state.h"
#include "game/race/race_state.h"
#include "render/render_world.h"
#include "tests/game/frame_context_fixture.h"
#include "tests/game/recording_capture.h"
#include "tools/asset_builder/track_car_builder.h"

#include <stdint.h>
#include <vector>

namespace zvtest {

class CarDrawTest : public FrameContextTest {
protected:
    static constexpr int32_t kCarX = 1000, kCarY = 5000, kCarZ = 2000;
    static constexpr int32_t kPitch = 512;

    void SetUp() override;
    void TearDown() override;

    // The camera distance (Manhattan, all of it along z) behind the car and
    // as high above it; behind = the camera just past the car instead.
    static void PlaceCamera(int32_t distance, bool behind = false);
    // A rival (route 0, active) of that model number at the car's place,
    // heading 2048 (no turn), last frame the same.
    static CarState &PlaceRival(int32_t index, int32_t model);
    // The render world's next frame, and the car instances (ids 0..11) of
    // the one being built.
    static void NextWorldFrame(void);
    static std::vector<RenderInstance> CarInstances(void);
    // The model indices of the scopes captured since the last clear.
    static std::vector<int32_t> ScopeModels(void);
    // The flat quads' (body, part) in drawing order, from their colours.
    static std::vector<std::pair<int32_t, int32_t>> FlatParts(const std::vector<OtPacket> &packets);
    // The projected words of model vertices placed at a world position with
    // the camera's rotation (times rotation when given), the vertices' x and
    // z negated when mirrored.
    std::vector<int32_t> Projected(int32_t model, int32_t x, int32_t y, int32_t z, bool mirrored,
                                   const GteMatrix *rotation = nullptr) const;
    // Reinstalls the bank in slot 1 as flat or textured parts.
    void UseBank(bool textured);

    std::vector<AssetVertex> m_vertices;
    AssetBytes m_bank;
    std::vector<uint8_t> m_table;

private:
    GameCamera m_camera;
    CarState m_cars[kRivalCarCount];
    CarState m_player;
    const uint8_t *m_trackTable = nullptr;
    const uint8_t *m_previewTable = nullptr;
    int32_t m_scene = 0, m_mirrorMode = 0, m_course = 0, m_bankCount = 0;
    ModelBank m_banks[kModelBankSlots];
    GteMatrix m_light{}, m_colour{};
    CarModelAsset *m_asset = nullptr;
    RaceSession m_session{};
};

// Scene light and colour matrices of the tests (identity rotation keeps
// the cars' light matrix equal to the scene's).
extern const GteMatrix kTestSceneLight;
extern const GteMatrix kTestSceneColour;
// The light or colour matrix register words as the geometry unit holds them.
// The track's zones: one zone of a kind over every lap position a test
// uses (weight 256 there), or none.
void SetTrackZoneEverywhere(uint16_t kind);
void ClearTrackZones(void);
// The builder oval's own zones (kOvalZones), as every disc course has them.
void UseOvalTrackZones(void);
std::vector<int32_t> LightRegister(void);
std::vector<int32_t> ColourRegister(void);
std::vector<int32_t> LightWordsOf(const GteMatrix &m);
std::vector<int32_t> ColourWordsOf(const GteMatrix &m);

} // namespace zvtest

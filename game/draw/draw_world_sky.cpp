// The sky behind the world: a band of textured tiles laid out from the
// camera's height, pitch, yaw and roll, shaded sky bands when the track has
// no tile rows above the first, and the ground band below them.
#include "game/draw/draw_world.h"

#include "game/camera/game_camera.h"
#include "game/draw/draw_3d.h"
#include "game/race/race_state.h"
#include "game/render/prim_buffer.h"
#include "game/render/render_state.h"
#include "game/track/env_script.h"
#include "game/track/environment.h"
#include "render/game_render_world.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/libgte.h"

#include <string.h>

uint16_t g_SkyTileMap[kSkyMapRows][kSkyMapColumns] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7},
    {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7},
    {4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3},
    {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7},
    {4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3},
};

const uint8_t g_SkyTileUV[kSkyTileKinds][8] = {
    {0, 0, 64, 0, 0, 127, 64, 127},         {64, 0, 128, 0, 64, 127, 128, 127},
    {128, 0, 192, 0, 128, 127, 192, 127},   {192, 0, 255, 0, 192, 127, 255, 127},
    {0, 128, 64, 128, 0, 255, 64, 255},     {64, 128, 128, 128, 64, 255, 128, 255},
    {128, 128, 192, 128, 128, 255, 192, 255}, {192, 128, 255, 128, 192, 255, 255, 255},
};

enum {
    kSkyHeightOrigin = 6000,
    kSkyYawOffset = 512,
    kSkyCentreX = 160 * 256,
    kSkyCentreY = 120 * 256,
    kSkyCentreYMirror = 36 * 256, // the mirror panel's middle row
    kSkyTilesPerRow = 24,
    kSkyTileColumnLead = 8,       // tiles left of the anchor
    kSkyRowsWithBase = 4,
    kSkyBandSteps = 8,            // the bands span eight tiles across
    kGroundBandStepsMax = 8,
    kSkyTileNeutral = 128,
    kCornerMin = -1024,           // the GPU takes 11-bit coordinates
    kCornerMax = 1023,
    kCourseWithOwnGround = 2,
    kFirstCustomCourse = 8,
};

void MeasureSkyGridLayout(int32_t cameraY, int32_t pitch, int32_t yaw, int32_t roll, int32_t mirror,
                          int32_t mirrorCourse, SkyGrid *out)
{
    const int32_t sameSide = mirror == mirrorCourse;
    const uint32_t turned = sameSide ? (uint32_t)pitch : 0u - (uint32_t)pitch;
    const int64_t p = (int64_t)((turned & 0xFFF) ^ 0x800) - 0x800; // signed 12 bits
    const int64_t h = ((int64_t)cameraY - kSkyHeightOrigin) / 32;
    const int64_t w = -((p + 2 + h) / 2);
    const uint32_t yawUnits = (uint32_t)((int64_t)(mirror != 0 ? -(int64_t)yaw : yaw) + kSkyYawOffset) & 0xFFF;
    const int64_t k = (yawUnits >> 1) & 63;
    const int32_t r = mirrorCourse != 0 ? roll : (int32_t)(0u - (uint32_t)roll);
    const int64_t s = rsin(r), q = rcos(r);
    const int64_t centreY = sameSide ? kSkyCentreY : kSkyCentreYMirror;
    // Anchors in 64 bits; the game keeps the low 32 of each.
    const auto anchor = [&](int64_t down, int32_t *x, int32_t *y) {
        *x = (int32_t)(uint32_t)((s * down + q * (-256 - k)) * 256 / 4096 + kSkyCentreX);
        *y = (int32_t)(uint32_t)(centreY + (q * down - s * (-256 - k)) * 256 / 4096);
    };
    anchor(w - 128, &out->anchor0X, &out->anchor0Y);
    anchor(w - 208, &out->anchor1X, &out->anchor1Y);
    out->acrossX = (int32_t)(q * 4);
    out->acrossY = (int32_t)(-s * 4);
    out->downX = (int32_t)(s * 8);
    out->downY = (int32_t)(q * 8);
    out->firstColumn = (int32_t)(yawUnits >> 7);
}

// A point of the grid in 1/256 pixel, kept in 64 bits until it is divided.
struct SkyPoint {
    int64_t x, y;
};

static SkyPoint Offset(SkyPoint base, const SkyGrid &grid, int64_t across, int64_t down)
{
    return {base.x + across * grid.acrossX + down * grid.downX, base.y + across * grid.acrossY + down * grid.downY};
}

// The four corners (top left, top right, bottom left, bottom right) in
// screen pixels; 0 when one lies outside what the GPU can take.
static int32_t CornersToScreen(const SkyPoint corners[4], int32_t sxy[4])
{
    for (int32_t c = 0; c < 4; c++) {
        const int64_t x = corners[c].x / 256, y = corners[c].y / 256;
        if (x < kCornerMin || x > kCornerMax || y < kCornerMin || y > kCornerMax) {
            return 0;
        }
        sxy[c] = (int32_t)(((uint32_t)y << 16) | ((uint32_t)x & 0xFFFF));
    }
    return 1;
}

// The quad hanging from top left across one step and down the given steps.
static void QuadCorners(SkyPoint topLeft, const SkyGrid &grid, int64_t across, int64_t down, SkyPoint out[4])
{
    out[0] = topLeft;
    out[1] = Offset(topLeft, grid, across, 0);
    out[2] = Offset(topLeft, grid, 0, down);
    out[3] = Offset(topLeft, grid, across, down);
}

static GteColor SlotColour(int32_t slot)
{
    const EnvColor &c = g_EnvironmentColors.slot[slot].current;
    return {c.r, c.g, c.b, 0};
}

// A cleared packet with the quad's corners, or null: when a corner lies
// out of reach (the quad is skipped) or when the buffer is full (*full set).
template <typename Packet>
static Packet *NewSkyQuad(const SkyPoint corners[4], int32_t *full)
{
    int32_t sxy[4];
    if (!CornersToScreen(corners, sxy)) {
        return nullptr;
    }
    Packet *p = RenderStateNew<Packet>();
    if (p == nullptr) {
        *full = 1;
        return nullptr;
    }
    memset(p, 0, sizeof(*p));
    SetQuadCorners(p, sxy);
    return p;
}

// Queues one tile; 0 when the buffer is full.
static int32_t QueueSkyTile(PacketTag *entry, const SkyPoint corners[4], int32_t tile)
{
    int32_t full = 0;
    PolyFT4Packet *p = NewSkyQuad<PolyFT4Packet>(corners, &full);
    if (p == nullptr) {
        return full == 0;
    }
    SetPolyFT4(p);
    SetShadeTex(p, 0);
    p->r0 = p->g0 = p->b0 = kSkyTileNeutral;
    SetQuadTexture(p, g_SkyTileUV[tile], kSkyTileClut, kSkyTilePage);
    AddPrim(entry, p);
    return 1;
}

// Queues a band shaded from the top colour to the bottom colour.
static int32_t QueueShadedBand(PacketTag *entry, const SkyPoint corners[4], GteColor top, GteColor bottom)
{
    int32_t full = 0;
    PolyG4Packet *p = NewSkyQuad<PolyG4Packet>(corners, &full);
    if (p == nullptr) {
        return full == 0;
    }
    SetPolyG4(p);
    const GteColor colours[4] = {top, top, bottom, bottom};
    SetQuadColours(p, colours);
    AddPrim(entry, p);
    return 1;
}

static int32_t QueueFlatBand(PacketTag *entry, const SkyPoint corners[4], GteColor colour)
{
    int32_t full = 0;
    PolyF4Packet *p = NewSkyQuad<PolyF4Packet>(corners, &full);
    if (p == nullptr) {
        return full == 0;
    }
    SetPolyF4(p);
    p->r0 = colour.r, p->g0 = colour.g, p->b0 = colour.b;
    AddPrim(entry, p);
    return 1;
}

// Map row row, column column; tile 0 outside the map or past the tile set.
static int32_t SkyTileAt(int32_t row, int32_t column)
{
    if (row < 0 || row >= kSkyMapRows) {
        return 0;
    }
    const uint16_t tile = g_SkyTileMap[row][column & (kSkyMapColumns - 1)];
    return tile < kSkyTileKinds ? tile : 0;
}

// One row of 24 tiles whose first tile's top left lies 8 steps left of
// origin; 0 when the buffer is full.
static int32_t QueueTileRow(PacketTag *entry, const SkyGrid &grid, SkyPoint origin, int32_t mapRow)
{
    for (int32_t k = 0; k < kSkyTilesPerRow; k++) {
        SkyPoint corners[4];
        QuadCorners(Offset(origin, grid, k - kSkyTileColumnLead, 0), grid, 1, 1, corners);
        const int32_t tile = SkyTileAt(mapRow, grid.firstColumn - kSkyTileColumnLead + k);
        if (!QueueSkyTile(entry, corners, tile)) {
            return 0;
        }
    }
    return 1;
}

// The least number of steps down (1..8) that takes both lower corners of a
// quad hanging from the edge left .. right to the screen's bottom row.
static int64_t StepsToBottom(SkyPoint left, SkyPoint right, const SkyGrid &grid)
{
    const int64_t bottom = g_RenderState.screen.bottom;
    for (int64_t n = 1; n < kGroundBandStepsMax; n++) {
        if ((left.y + n * grid.downY) / 256 >= bottom && (right.y + n * grid.downY) / 256 >= bottom) {
            return n;
        }
    }
    return kGroundBandStepsMax;
}

// The ground band hangs from band A's lower edge (row 0's with tile rows).
static int32_t QueueGroundBand(const SkyGrid &grid, SkyPoint edge)
{
    PacketTag *const sky = g_RenderState.currentOt + kSkyOtEntry;
    const SkyPoint edgeRight = Offset(edge, grid, kSkyBandSteps, 0);
    const int64_t n = StepsToBottom(edge, edgeRight, grid);
    SkyPoint corners[4];
    const int32_t course = g_CourseIndex >= kFirstCustomCourse ? 0 : (g_CourseIndex & 3);
    if (course == kCourseWithOwnGround) {
        QuadCorners(edge, grid, kSkyBandSteps, n, corners);
        return QueueShadedBand(sky, corners, SlotColour(kEnvSlotGroundUpperC2), SlotColour(kEnvSlotGroundLowerC2));
    }
    QuadCorners(edge, grid, kSkyBandSteps, 1, corners);
    if (!QueueShadedBand(g_RenderState.currentOt + kGroundBandOtEntry, corners, SlotColour(kEnvSlotGroundUpper),
                         SlotColour(kEnvSlotGroundLower))) {
        return 0;
    }
    QuadCorners(edge, grid, kSkyBandSteps, n, corners);
    return QueueFlatBand(sky, corners, SlotColour(kEnvSlotGround));
}

// Tiles and bands of a frame; 0 when the buffer ran out.
static int32_t QueueSky(const SkyGrid &grid)
{
    PacketTag *const sky = g_RenderState.currentOt + kSkyOtEntry;
    const SkyPoint anchor0 = {grid.anchor0X, grid.anchor0Y};
    if (g_SkyRowBase != 0) {
        for (int32_t i = 0; i < kSkyRowsWithBase; i++) {
            if (!QueueTileRow(sky, grid, Offset(anchor0, grid, 0, -i), g_SkyRowBase + (i & 1))) {
                return 0;
            }
        }
        return QueueGroundBand(grid, Offset(anchor0, grid, 0, 1));
    }
    if (!QueueTileRow(sky, grid, {grid.anchor1X, grid.anchor1Y}, 0)) {
        return 0;
    }
    SkyPoint corners[4];
    QuadCorners(anchor0, grid, kSkyBandSteps, 1, corners);
    if (!QueueShadedBand(sky, corners, SlotColour(kEnvSlotSkyMiddle), SlotColour(kEnvSlotSkyHorizon))) {
        return 0;
    }
    QuadCorners(Offset(anchor0, grid, 0, -1), grid, kSkyBandSteps, 1, corners);
    if (!QueueShadedBand(sky, corners, SlotColour(kEnvSlotSkyTop), SlotColour(kEnvSlotSkyMiddle))) {
        return 0;
    }
    QuadCorners(Offset(anchor0, grid, 0, -3), grid, kSkyBandSteps, 2, corners);
    if (!QueueShadedBand(sky, corners, GteColor{0, 0, 16, 0}, SlotColour(kEnvSlotSkyTop))) {
        return 0;
    }
    return QueueGroundBand(grid, Offset(anchor0, grid, 0, 1));
}

void DrawSkyBackground(const GameCamera *camera)
{
    SkyGrid grid{};
    const int32_t mirror = g_RenderState.mirrorFlag;
    MeasureSkyGridLayout(camera->y, camera->pitch, camera->yaw, camera->roll, mirror, g_MirrorMode, &grid);
    GameRenderWorldSetSkyGrid(&grid, mirror != g_MirrorMode ? 1 : 0);
    GameRenderWorldBeginSkyPackets();
    if (g_RenderState.currentOt != nullptr) {
        QueueSky(grid);
    }
    GameRenderWorldEndSkyPackets();
}

/*
 * Replaces the GPU library's callback table for each test and records what goes through it. SetUp
 * saves the table, puts marker functions in the transfer slots dws, drs, cwc and clr, and puts
 * recorders in addque2, sync and ctl. When a transfer is queued, addque2 receives the slot it
 * would run, matches it against the markers, and appends a GpuCall to a file-static log that
 * GpuLogText turns into text. TakeRegistrySnapshot copies the installers' globals byte by byte for
 * equality checks, and ResetInstallations empties them. WithField and ExpectVerdicts drive the
 * one-field mutation tests, and TearDown puts the saved table back.
 */
#include "tests/data/asset_fixture.h"

#include "data/host_state_asset.h"
#include "data/le_read.h"
#include "game/car/car_tables.h"
#include "game/render/render_state.h"
#include "game/menu/team_logo.h"
#include "game/race/race_state.h"
#include "game/track/track_texture_swap.h"
#include "render/game_render_world.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdio.h>
#include <string.h>

namespace assettest {

// Every recorder appends here, and both SetUp and TearDown empty it; s_saved holds the caller's
// table until TearDown restores it.
static std::vector<GpuCall> s_log;
static bool s_copyPixels = true;
static GpuCallTable s_saved;

std::vector<GpuCall> &GpuLog(void)
{
    return s_log;
}

void GpuLogCopyPixels(bool copy)
{
    s_copyPixels = copy;
}

// The recorders receive pointers as 64-bit integers, and this casts one back to the RECT the
// caller queued.
static const RECT *RectArg(uint64_t data)
{
    return reinterpret_cast<const RECT *>((uintptr_t)data);
}

// Stand-ins for the three transfer slots, only ever compared with: the queue
// below is handed the slot it would run.
static int64_t MarkerDws(uint64_t, uint64_t, uint64_t, uint64_t)
{
    return 0;
}
static int64_t MarkerDrs(uint64_t, uint64_t, uint64_t, uint64_t)
{
    return 1;
}
static int64_t MarkerCwc(uint64_t, uint64_t, uint64_t, uint64_t)
{
    return 2;
}
static int64_t MarkerClr(uint64_t, uint64_t, uint64_t, uint64_t)
{
    return 3;
}

// Takes the place of the queue: the image calls all come through here with
// the slot they would run.
static int64_t RecordAddque2(uint64_t fn, uint64_t data, uint64_t, uint64_t arg)
{
    // The call is value-initialised, so fields an op does not set (toX, value, pixels) stay zero.
    GpuCall call{};
    if (fn == (uint64_t)reinterpret_cast<uintptr_t>(MarkerDws)) {
        call.op = 'L';
        call.rect = *RectArg(data);
        call.pixels = reinterpret_cast<const void *>((uintptr_t)arg);
        // The copy takes w x h 16-bit pixels at queue time, so a 4 x 2 rectangle copies 8
        // halfwords (16 bytes). Later changes to the caller's buffer therefore do not alter the
        // log, and a zero or negative size copies nothing.
        if (s_copyPixels && call.rect.w > 0 && call.rect.h > 0) {
            const uint16_t *pixels = static_cast<const uint16_t *>(call.pixels);
            call.loaded.resize((size_t)call.rect.w * (size_t)call.rect.h);
            memcpy(call.loaded.data(), pixels, call.loaded.size() * 2);
        }
    } else if (fn == (uint64_t)reinterpret_cast<uintptr_t>(MarkerDrs)) {
        call.op = 'S';
        call.rect = *RectArg(data);
        call.pixels = reinterpret_cast<const void *>((uintptr_t)arg);
    } else if (fn == (uint64_t)reinterpret_cast<uintptr_t>(MarkerCwc)) {
        // A copy packet: tag, then code words copy, source xy, destination
        // xy, size.
        const Control4Packet *packet = reinterpret_cast<const Control4Packet *>((uintptr_t)data);
        call.op = 'M';
        // Each code word packs two 16-bit halves, low then high; for example, code[1] = 0x00EC03F0
        // gives source x 1008 and y 236.
        call.rect.x = (int16_t)(packet->code[1] & 0xFFFF);
        call.rect.y = (int16_t)(packet->code[1] >> 16);
        call.toX = (int32_t)(packet->code[2] & 0xFFFF);
        call.toY = (int32_t)(packet->code[2] >> 16);
        call.rect.w = (int16_t)(packet->code[3] & 0xFFFF);
        call.rect.h = (int16_t)(packet->code[3] >> 16);
    } else if (fn == (uint64_t)reinterpret_cast<uintptr_t>(MarkerClr)) {
        call.op = 'C';
        call.rect = *RectArg(data);
        call.value = (uint32_t)arg;
    } else {
        // A slot matching no marker still shows up in the text as a '?' line.
        call.op = '?';
    }
    s_log.push_back(std::move(call));
    return 0;
}

// The display mask's two control words; other control words are not kept.
static int64_t RecordControl(uint64_t word, uint64_t, uint64_t, uint64_t)
{
    enum : uint32_t { kDisplayOn = 0x03000000u, kDisplayOff = 0x03000001u };
    if (word == kDisplayOn || word == kDisplayOff) {
        GpuCall call{};
        call.op = 'V';
        // GpuLogText prints 1 as "display on" and 0 as "display off".
        call.value = word == kDisplayOn ? 1 : 0;
        s_log.push_back(call);
    }
    return 0;
}

static int64_t RecordSync(uint64_t, uint64_t, uint64_t, uint64_t)
{
    GpuCall call{};
    call.op = 'D';
    s_log.push_back(call);
    return 0;
}

std::string GpuLogText(void)
{
    std::string text;
    char line[96];
    for (const GpuCall &call : s_log) {
        if (call.op == 'D') {
            text += "D\n";
            continue;
        }
        if (call.op == 'V') {
            text += call.value != 0 ? "display on\n" : "display off\n";
            continue;
        }
        if (call.op == 'M') {
            snprintf(line, sizeof(line), "M %d %d %d %d -> %d %d\n", call.rect.x, call.rect.y, call.rect.w, call.rect.h,
                     call.toX, call.toY);
        } else if (call.op == 'C') {
            snprintf(line, sizeof(line), "C %d %d %d %d %u\n", call.rect.x, call.rect.y, call.rect.w, call.rect.h,
                     (unsigned)call.value);
        } else {
            // L, S and '?' share this format, for example "L 640 0 4 2".
            snprintf(line, sizeof(line), "%c %d %d %d %d\n", call.op, call.rect.x, call.rect.y, call.rect.w,
                     call.rect.h);
        }
        text += line;
    }
    return text;
}

// This appends the raw object bytes, padding included, so snapshot equality is byte equality.
template <typename T> static void SnapshotAdd(RegistrySnapshot *snapshot, const T &value)
{
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&value);
    snapshot->bytes.insert(snapshot->bytes.end(), bytes, bytes + sizeof(T));
}

// The fixed order of appends lets two snapshots be compared position by position.
RegistrySnapshot TakeRegistrySnapshot(void)
{
    RegistrySnapshot snapshot;
    SnapshotAdd(&snapshot, g_ModelBanks);
    SnapshotAdd(&snapshot, g_NativeCourseModels);
    SnapshotAdd(&snapshot, g_CourseModelCount);
    SnapshotAdd(&snapshot, g_CourseModelOwner);
    SnapshotAdd(&snapshot, g_RenderState);
    SnapshotAdd(&snapshot, g_ModelBankCount);
    SnapshotAdd(&snapshot, g_TrackTextureShadow);
    SnapshotAdd(&snapshot, g_AssetLoadCursor);
    SnapshotAdd(&snapshot, g_TrackTextureShadowPage);
    SnapshotAdd(&snapshot, g_TrackTexturePageWanted);
    SnapshotAdd(&snapshot, g_TrackTextureTargetRow);
    SnapshotAdd(&snapshot, g_TrackTextureCursorRow);
    SnapshotAdd(&snapshot, g_TeamLogoClut);
    SnapshotAdd(&snapshot, g_CarModelSlots);
    SnapshotAdd(&snapshot, g_CarImageSlots);
    SnapshotAdd(&snapshot, g_CarModelSlotAssetIndex);
    SnapshotAdd(&snapshot, g_CarModelAsset);
    SnapshotAdd(&snapshot, g_CarModelSlot);
    // The model a slot points at is appended only when the slot is not null.
    // FindSerializedCarModelAsset's result for the slot is appended in every case, so the snapshot
    // covers model contents as well as pointers.
    for (int32_t slot = 0; slot < kCarModelSlots; slot++) {
        if (g_CarModelSlots[slot] != nullptr) {
            SnapshotAdd(&snapshot, *g_CarModelSlots[slot]);
        }
        SnapshotAdd(&snapshot, FindSerializedCarModelAsset(g_CarModelSlots[slot]));
    }
    return snapshot;
}

bool operator==(const RegistrySnapshot &a, const RegistrySnapshot &b)
{
    return a.bytes == b.bytes;
}

void ZeroTrackTextureSwap(void)
{
    memset(g_TrackTextureShadowPage, 0, sizeof(g_TrackTextureShadowPage));
    g_TrackTexturePageWanted = 0;
    g_TrackTextureTargetRow = 0;
    g_TrackTextureCursorRow = 0;
}

void ResetInstallations(void)
{
    // Slots are emptied through their own clear functions, and the remaining globals are then set
    // to zero or their default values.
    for (int32_t slot = 0; slot < kModelBankSlots; slot++) {
        ClearModelBank(slot);
    }
    for (int32_t slot = 0; slot < kCarModelSlots; slot++) {
        ClearCarModelSlot(slot);
    }
    memset(g_NativeCourseModels, 0, sizeof(g_NativeCourseModels));
    g_CourseModelCount = 0;
    g_CourseModelOwner = kModelOwnerUnknown;
    g_RenderState = RenderState{};
    g_ModelBankCount = 0;
    g_TrackTextureShadow = nullptr;
    g_AssetLoadCursor = nullptr;
    ZeroTrackTextureSwap();
    memset(g_TeamLogoClut, 0, sizeof(g_TeamLogoClut));
    g_CarModelAsset = nullptr;
    g_CarModelSlot = 0;
    g_CarTable = nullptr;
    g_GrandPrixSeries = 0;
    g_AssetBase = AssetMemoryArea();
}

// A width of 2 writes only the low 16 bits of value, and any other width writes 32. The offset
// must leave room for that width inside bytes.
std::vector<uint8_t> WithField(std::vector<uint8_t> bytes, const FieldCase &c)
{
    if (c.width == 2) {
        LeWrite16(bytes.data() + c.offset, c.value);
    } else {
        LeWrite32(bytes.data() + c.offset, c.value);
    }
    return bytes;
}

void ExpectVerdicts(const std::vector<uint8_t> &asset, const FieldCase *cases, size_t count, AssetValidator validate,
                    const AssetInstaller &install)
{
    for (size_t i = 0; i < count; i++) {
        const FieldCase &c = cases[i];
        std::vector<uint8_t> mutant = WithField(asset, c);
        // The validator runs first, then the installer on the same mutant buffer, and both must
        // match the case's verdict.
        EXPECT_EQ(validate(mutant.data(), mutant.size()), c.valid) << c.name;
        EXPECT_EQ(install(mutant.data(), mutant.size()), c.valid) << c.name;
    }
}

void AssetTest::SetUp()
{
    // The table is saved before any slot is overwritten, and the installations are reset last so
    // each test starts empty.
    s_saved = _gpucb;
    _gpucb.addque2 = RecordAddque2;
    _gpucb.sync = RecordSync;
    _gpucb.dws = MarkerDws;
    _gpucb.drs = MarkerDrs;
    _gpucb.cwc = MarkerCwc;
    _gpucb.clr = MarkerClr;
    _gpucb.ctl = RecordControl;
    s_log.clear();
    s_copyPixels = true;
    ResetInstallations();
}

void AssetTest::TearDown()
{
    // Registries are cleared, the original table is restored and the log is emptied, so nothing
    // carries over into the next test.
    ResetInstallations();
    _gpucb = s_saved;
    s_log.clear();
}

} // namespace assettest

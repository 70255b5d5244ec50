// The capture's frames: settings and trace on first use, the frame's begin
// and end, the sky brackets and the rotation of the three snapshots.
#include "render/frame_capture_local.h"

#include "game/camera/game_camera.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "modern/modern.h"
#include "port/base/platform_paths.h"
#include "port/base/runtime_config.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Holds the capture's snapshots, which are reached through the building index; the classic and
// sources flags are per snapshot; it also holds the trace and the per-frame lists. It starts
// zeroed, so the settings are read on first use.
CaptureState g_Capture;

namespace {

// The trace: standard error for an empty value or "1", else the named file,
// opened once; a file that cannot be opened is reported once.
void ReadSettings(void)
{
    CaptureState &c = g_Capture;
    // The flag is set before anything else so the settings are read once, and a trace that fails
    // to open is reported once.
    c.settingsRead = 1;
    // Verification is on whenever the variable exists, whatever its value, empty included.
    c.verify = getenv("ZORV_VERIFY_CAPTURE_PUBLICATION") != nullptr ? 1 : 0;
    c.traceVerbose = RuntimeConfigEnabled("diagnostics.scene_trace_verbose");
    const char *path = RuntimeConfigGet("diagnostics.scene_trace");
    // Without the setting there is no trace, and capture runs only while the modern presentation
    // is active.
    if (path == nullptr) {
        return;
    }
    if (path[0] == '\0' || strcmp(path, "1") == 0) {
        c.trace = stderr;
        return;
    }
    // A named pipe nobody reads must not hold the game at its first frame.
    const int fd = PlatformOpenForWriting(path, 0);
    // On success fdopen takes over the descriptor. If it fails, the descriptor is closed here,
    // since no stream owns it.
    c.trace = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (c.trace == nullptr) {
        if (fd >= 0) {
            close(fd);
        }
        fprintf(stderr, "zorv-port: cannot open scene trace %s\n", path);
        return;
    }
    // Only a file opened here is closed by CaptureResetForTests; standard error never is.
    c.traceOwned = 1;
}

// Clears the per-frame lists, the sky and scope brackets and any pending face, but leaves the
// snapshots and the trace alone. It runs at each frame's begin and on the test reset.
void ClearFrameState(void)
{
    CaptureState &c = g_Capture;
    c.list3d = {};
    c.faceList = {};
    c.rangeOverflow = 0;
    c.skyCount = 0;
    c.skyOpen = 0;
    c.scopeOpen = 0;
    c.scopeHasOwner = 0;
    c.hasPendingFace = 0;
}

// Empties a snapshot through its counts and overflow flags only: the arrays keep their old
// contents, which the zero counts put out of reach.
void ClearCounts(CaptureSnapshot *s)
{
    s->drawCount = 0;
    s->terrainCount = 0;
    s->packetCount = 0;
    s->faceCount = 0;
    memset(s->overflow, 0, sizeof(s->overflow));
}

// These are the two snapshots a reader may hold while the building one is being filled.
void TakePublicationHashes(uint64_t *published, uint64_t *previous)
{
    *published = CapturePublicationHash(&g_Capture.snapshots[CapturePublishedIndex()]);
    *previous = CapturePublicationHash(&g_Capture.snapshots[CapturePreviousIndex()]);
}

void FillHeader(CaptureSnapshot *s)
{
    // The frame counter is cut to 32 bits. Motion records compare this header (frame, scene,
    // timer) to tell whether a capture was rewritten.
    s->frame = (uint32_t)g_FrameCounter;
    s->scene = g_SceneId;
    s->timer = g_SceneTimer;
    // Without a draw buffer, the display height and the draw origin are both 0.
    s->displayHeight = g_DrawBuffer != nullptr ? g_DrawBuffer->draw.clip.h : 0;
    s->drawOriginY = g_DrawBuffer != nullptr ? g_DrawBuffer->draw.clip.y : 0;
    s->mirror = g_MirrorMode != 0 ? 1 : 0;
    // The matrix's two pad bytes are hashed and dumped: copied field by field.
    memset(&s->cameraMatrix, 0, sizeof(s->cameraMatrix));
    memcpy(s->cameraMatrix.m, g_RenderState.cameraMatrix.m, sizeof(s->cameraMatrix.m));
    memcpy(s->cameraMatrix.t, g_RenderState.cameraMatrix.t, sizeof(s->cameraMatrix.t));
    s->camera[0] = g_Camera.x;
    s->camera[1] = g_Camera.y;
    s->camera[2] = g_Camera.z;
}

// Both published snapshots must be as they were when the frame began.
void VerifyPublication(const CaptureSnapshot *building)
{
    uint64_t published = 0, previous = 0;
    TakePublicationHashes(&published, &previous);
    // Any change since CaptureFrameBegin took the hashes stops the process, after the message is
    // flushed.
    if (published != g_Capture.publishedHash || previous != g_Capture.previousHash) {
        fprintf(stderr, "capture-publication verify=MISMATCH frame=%u\n", building->frame);
        fflush(stderr);
        abort();
    }
    // In a race, a match line is printed only on frames that are multiples of 128, such as 0, 128
    // and 256.
    if (building->scene == kCaptureSceneRace && building->frame % 128 == 0) {
        fprintf(stderr, "capture-publication verify=match frame=%u\n", building->frame);
    }
}

void Rotate(void)
{
    // Previous := published, published := building, building := the old
    // previous: the building index steps back by one.
    CaptureState &c = g_Capture;
    // Adding count - 1 keeps the index non-negative. With three snapshots and building 0, building
    // becomes 2, published becomes (2+1)%3 = 0 (the old building) and previous becomes (2+2)%3 = 1
    // (the old published).
    c.building = (c.building + kCaptureSnapshotCount - 1) % kCaptureSnapshotCount;
    // The reused snapshot's flags are cleared, so CaptureClassicSources returns null for it until
    // a frame marks it again.
    c.classic[c.building] = 0;
    c.sourcesValid[c.building] = 0;
    ClearCounts(&c.snapshots[c.building]);
}

} // namespace

int32_t CaptureActive(void)
{
    if (!g_Capture.settingsRead) {
        ReadSettings();
    }
    // Capture runs while the modern presentation is active or a trace is open.
    return ModernPresentationActive() != 0 || g_Capture.trace != nullptr;
}

int32_t CapturePublishedIndex(void)
{
    // One step past building is the snapshot finished last; two steps past it is the one before
    // that.
    return (g_Capture.building + 1) % kCaptureSnapshotCount;
}

int32_t CapturePreviousIndex(void)
{
    return (g_Capture.building + 2) % kCaptureSnapshotCount;
}

CaptureSnapshot *CaptureBuilding(void)
{
    return &g_Capture.snapshots[g_Capture.building];
}

uintptr_t CaptureWritePointer(void)
{
    return (uintptr_t)g_RenderState.primWrite;
}

void CaptureReadGeometry(CaptureGeometry *out)
{
    // The first 24 control registers are copied raw. The screen offsets keep only their high 16
    // bits, the whole-pixel part.
    for (int32_t i = 0; i < 24; i++) {
        out->control[i] = Tesk_GteCtrlRead(i);
    }
    out->offsetX = Tesk_GteCtrlRead(kGteCtrlOFX) >> 16;
    out->offsetY = Tesk_GteCtrlRead(kGteCtrlOFY) >> 16;
    out->projection = Tesk_GteCtrlRead(kGteCtrlH);
    out->dqa = Tesk_GteCtrlRead(kGteCtrlDQA);
    out->dqb = Tesk_GteCtrlRead(kGteCtrlDQB);
}

int32_t CaptureRangeAppend(CaptureRange *ranges, int32_t capacity, CaptureRangeList *list, uintptr_t begin,
                           uintptr_t end)
{
    // A full list refuses the range and returns 0.
    if (list->count >= capacity) {
        return 0;
    }
    // A range that begins before the last one ends marks the list unordered, which turns every
    // later lookup into a scan.
    if (list->count > 0 && begin < ranges[list->count - 1].end) {
        list->unordered = 1;
    }
    ranges[list->count++] = {begin, end};
    return 1;
}

int32_t CaptureRangeFind(const CaptureRange *ranges, const CaptureRangeList *list, uintptr_t address)
{
    if (list->unordered) {
        // Scanning from the newest range finds the most recently appended range holding the
        // address when ranges overlap.
        for (int32_t i = list->count - 1; i >= 0; i--) {
            if (address >= ranges[i].begin && address < ranges[i].end) {
                return i;
            }
        }
        return -1;
    }
    if (list->count == 0) {
        return -1;
    }
    // The last run beginning at or before the address, by halving without
    // branches on the comparison (the walk's addresses jump about).
    const CaptureRange *base = ranges;
    int32_t n = list->count;
    // With begins 0, 10, 20, 30 and address 25: half 2 probes 20 and moves there (n = 2); half 1
    // probes 30 and stays (n = 1). The result is the range at 20.
    while (n > 1) {
        const int32_t half = n / 2;
        base = base[half].begin <= address ? base + half : base;
        n -= half;
    }
    // An address before the first range, or in a gap after the found range's end, gives -1.
    if (address < base->begin || address >= base->end) {
        return -1;
    }
    return (int32_t)(base - ranges);
}

void CaptureFrameBegin(void)
{
    if (!CaptureActive()) {
        return;
    }
    CaptureState &c = g_Capture;
    if (c.verify) {
        // The hashes are taken at begin so that VerifyPublication at frame end can tell whether
        // this frame's work touched the published snapshots.
        TakePublicationHashes(&c.publishedHash, &c.previousHash);
    }
    c.frameOpen = 1;
    c.frameModern = ModernIsEnabled() != 0;
    // A frame counts as classic when the modern presentation shows it with the modern renderer
    // off.
    c.frameClassic = ModernPresentationActive() != 0 && !c.frameModern;
    c.classic[c.building] = (uint8_t)c.frameClassic;
    ClearFrameState();
    ClearCounts(CaptureBuilding());
}

void CaptureSkyBegin(void)
{
    if (!CaptureActive()) {
        return;
    }
    g_Capture.skyStart = CaptureWritePointer();
    g_Capture.skyOpen = 1;
}

void CaptureSkyEnd(void)
{
    if (!CaptureActive()) {
        return;
    }
    CaptureState &c = g_Capture;
    const uintptr_t end = CaptureWritePointer();
    // A sky bracket is kept only if it was opened, something was written and there is room;
    // otherwise it is dropped silently. Either way the bracket is closed.
    if (c.skyOpen && end > c.skyStart && c.skyCount < kCaptureMaxSkyRanges) {
        c.skyRanges[c.skyCount++] = {c.skyStart, end};
    }
    c.skyOpen = 0;
}

void CaptureFrameEnd(void)
{
    if (!CaptureActive() || !g_Capture.frameOpen) {
        return;
    }
    CaptureState &c = g_Capture;
    CaptureSnapshot *s = CaptureBuilding();
    FillHeader(s);
    // Sources are valid only for a classic frame whose 3D and face lists stayed in order.
    c.sourcesValid[c.building] = (uint8_t)(c.frameClassic && !c.list3d.unordered && !c.faceList.unordered);
    CaptureWalkTables();
    if (c.trace != nullptr) {
        CaptureWriteTrace(s);
    }
    if (c.verify) {
        VerifyPublication(s);
    }
    c.frameOpen = 0;
    // Rotation comes last, so the finished snapshot is published only after it has been walked,
    // traced and verified.
    Rotate();
}

const CaptureSnapshot *CaptureCurrent(void)
{
    return &g_Capture.snapshots[CapturePublishedIndex()];
}

const CaptureSnapshot *CapturePrevious(void)
{
    return &g_Capture.snapshots[CapturePreviousIndex()];
}

const CaptureClassicSource *CaptureClassicSources(const CaptureSnapshot *snapshot)
{
    for (int32_t i = 0; i < kCaptureSnapshotCount; i++) {
        if (snapshot == &g_Capture.snapshots[i]) {
            // A snapshot that is not one of the capture's own, or one without valid classic
            // sources, gets null.
            return g_Capture.classic[i] && g_Capture.sourcesValid[i] ? g_Capture.sources[i] : nullptr;
        }
    }
    return nullptr;
}

void CaptureResetForTests(void)
{
    CaptureState &c = g_Capture;
    if (c.traceOwned) {
        fclose(c.trace);
    }
    c.trace = nullptr;
    c.traceOwned = 0;
    // Clearing the flag makes the next CaptureActive read the settings again.
    c.settingsRead = 0;
    memset(c.snapshots, 0, sizeof(c.snapshots));
    memset(c.classic, 0, sizeof(c.classic));
    memset(c.sourcesValid, 0, sizeof(c.sourcesValid));
    c.building = 0;
    c.frameOpen = 0;
    c.frameClassic = 0;
    c.frameModern = 0;
    ClearFrameState();
}

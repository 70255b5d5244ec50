// The snapshot file: little-endian, floats as their 32-bit patterns. It
// is written in the current version only and read in every version since
// the first, each later version having added fields at fixed places; a
// field a version lacks takes a fixed value.
//
// The reader trusts nothing but the rules it checks: every field through a
// bounded reader over the mapped file, the instance count against the bytes
// left before anything is allocated, every byte flag and enumeration in
// range, every spot light validated as a submission validates it, and the
// file ending right after its last field.
#include "render/render_snapshot.h"

#include "game/save/save_codec.h"
#include "tesk/src/platform/plat_unix.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>

namespace {

// Every file starts with these eight bytes, the terminating zero included. ParseWorld stops at the
// first byte that differs.
constexpr char kMagic[8] = {'Z', 'O', 'R', 'V', 'F', 'R', 'M', '\0'};
constexpr char kTemporarySuffix[] = ".tmp";
// The largest entry a camera may hold while its panorama flag is 1. CameraWritable and GetCamera
// both test against it.
constexpr uint32_t kPanoramaEntryMax = 7;
constexpr uint32_t kV1SkyAssetId = 0xFFFFFFFFu; // -1: no sky set named

// The versions that added fields.
enum {
    kVersionFirst = 1,
    kVersionSkyColours = 2, // four sky colours and the sky asset
    kVersionLight = 3,
    kVersionEnvironmentLight = 4,
    kVersionSkyRow = 5,
    kVersionSkyGrid = 6,
    kVersionPanorama = 7,
    kVersionSpotLights = 8,
    kVersionLamps = 9,
    kVersionDarkTime = 10,
    kVersionCockpitView = 11,
};

// Stored sizes in the current version.
enum : uint64_t {
    // The magic, the version and the frame as two 32-bit words: 8 + 4 + 8 = 20 bytes, the least a
    // file can be.
    kHeaderBytes = sizeof(kMagic) + 4 + 8,
    // Direction, ambient and diffuse, three floats each.
    kLightBytes = 9 * 4,
    // Position, Euler angles and scale (nine floats), four quaternion floats and the quaternion
    // flag: 53 bytes.
    kTransformBytes = 13 * 4 + 1,
    // Summed in PutCamera's order: transform, field of view, near and far, five colours, sky
    // asset, sky row, sky grid, fog near and far, panorama flag, one byte per panorama entry, then
    // the cockpit flag.
    kCameraBytes = kTransformBytes + 3 * 4 + 5 * 12 + 4 + 4 + 9 * 4 + 2 * 4 + 1 + kSkyLayoutEntries + 1,
    // Position, range, direction, outer cosine, colour, inner cosine.
    kSpotBytes = 12 * 4,
};

// ---- Writing ----

void PutFloat(SaveWriter *w, float value)
{
    // The float's bit pattern is stored as an unsigned word, so GetFloat gets the same bits back,
    // NaN payloads included.
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    SavePut32(w, bits);
}

void PutVec3(SaveWriter *w, const RenderVec3 &v)
{
    PutFloat(w, v.x);
    PutFloat(w, v.y);
    PutFloat(w, v.z);
}

void PutTransform(SaveWriter *w, const RenderTransform &t)
{
    PutVec3(w, t.position);
    PutVec3(w, t.eulerDegrees);
    PutVec3(w, t.scale);
    // All four quaternion floats are written whatever hasQuaternion says, so every transform takes
    // the same 53 bytes.
    for (float q : t.quaternion) {
        PutFloat(w, q);
    }
    SavePut8(w, t.hasQuaternion);
}

void PutCamera(SaveWriter *w, const RenderCamera &c)
{
    PutTransform(w, c.transform);
    PutFloat(w, c.fovDegrees);
    PutFloat(w, c.near);
    PutFloat(w, c.far);
    // The fog colour first, then the four sky colours from top to bottom, matching GetCamera from
    // version 2 on.
    for (const RenderVec3 *colour : {&c.fogColor, &c.skyTop, &c.skyMiddle, &c.skyHorizon, &c.skyBottom}) {
        PutVec3(w, *colour);
    }
    SavePut32(w, c.skyAssetId);
    SavePut32(w, c.skyRow);
    for (float word : c.skyGrid) {
        PutFloat(w, word);
    }
    PutFloat(w, c.fogNear);
    PutFloat(w, c.fogFar);
    SavePut8(w, c.hasPanorama);
    // Every panorama entry is written even with the flag at 0. CameraWritable and the reader
    // range-check them only when the flag is 1.
    for (uint8_t entry : c.panorama.entry) {
        SavePut8(w, entry);
    }
    SavePut8(w, c.cockpitView);
}

void PutInstance(SaveWriter *w, const RenderInstance &i)
{
    // Five words, then six bytes, in the order GetInstance reads them back.
    for (uint32_t word : {i.id, i.subId, i.kind, i.assetId, i.reserved}) {
        SavePut32(w, word);
    }
    for (uint8_t byte : {i.part, i.textureMode, i.hasPaint, i.paint0, i.paint1, i.animPhase}) {
        SavePut8(w, byte);
    }
    PutFloat(w, i.environmentLight);
    PutVec3(w, i.lightTint);
    PutFloat(w, i.depthBias);
    PutTransform(w, i.current);
    PutTransform(w, i.previous);
    SavePut32(w, i.renderFlags);
    SavePut32(w, i.pass);
    PutFloat(w, i.lights.headLevel);
    PutFloat(w, i.lights.tailLevel);
    PutFloat(w, i.lights.brakeLevel);
    // Any non-zero lit value is stored as 1, because GetFlag fails a file holding a byte above 1.
    SavePut8(w, i.lights.lit != 0 ? 1 : 0);
    PutFloat(w, i.lights.darkTime);
}

void PutWorld(SaveWriter *w, const RenderWorld &world)
{
    for (char c : kMagic) {
        SavePut8(w, (uint8_t)c);
    }
    SavePut32(w, kRenderSnapshotVersion);
    // The 64-bit frame is written low word first; ParseWorld joins the two words again.
    SavePut32(w, (uint32_t)world.frame);
    SavePut32(w, (uint32_t)(world.frame >> 32));
    PutVec3(w, world.light.direction);
    PutVec3(w, world.light.ambient);
    PutVec3(w, world.light.diffuse);
    PutCamera(w, world.camera);
    PutCamera(w, world.previousCamera);
    SavePut8(w, world.hasCamera);
    PutCamera(w, world.mirrorCamera);
    PutCamera(w, world.previousMirrorCamera);
    PutFloat(w, world.mirrorPanelY);
    PutFloat(w, world.previousMirrorPanelY);
    SavePut8(w, world.hasMirrorCamera);
    SavePut8(w, world.mirrorVisible);
    SavePut32(w, world.instanceCount);
    SavePut32(w, world.droppedCount);
    for (uint32_t i = 0; i < world.instanceCount; i++) {
        PutInstance(w, world.instances[i]);
    }
    SavePut32(w, world.spotLightCount);
    for (uint32_t i = 0; i < world.spotLightCount; i++) {
        const RenderSpotLight &s = world.spotLights[i];
        PutVec3(w, s.position);
        PutFloat(w, s.range);
        PutVec3(w, s.direction);
        PutFloat(w, s.cosOuter);
        PutVec3(w, s.color);
        PutFloat(w, s.cosInner);
    }
}

// The bytes of one instance record in a version.
uint64_t InstanceBytes(uint32_t version)
{
    // The fields of the first version come to 156 bytes. Version 4 adds environment light (4),
    // version 9 the three lamp levels and the lit flag (13), and version 10 dark time (4), so
    // version 11 gives 177.
    uint64_t bytes = 5 * 4 + 6 + 3 * 4 + 4 + 2 * kTransformBytes + 4 + 4;
    bytes += version >= kVersionEnvironmentLight ? 4 : 0;
    bytes += version >= kVersionLamps ? 3 * 4 + 1 : 0;
    bytes += version >= kVersionDarkTime ? 4 : 0;
    return bytes;
}

// Holds the camera to the same flag and panorama rules the reader applies, so a written camera
// reads back: both flags 0 or 1, and with a panorama every entry at most 7.
int32_t CameraWritable(const RenderCamera &c)
{
    if (c.hasPanorama > 1 || c.cockpitView > 1) {
        return 0;
    }
    for (uint8_t entry : c.panorama.entry) {
        if (c.hasPanorama == 1 && entry > kPanoramaEntryMax) {
            return 0;
        }
    }
    return 1;
}

int32_t WorldWritable(const RenderWorld &w)
{
    const uint32_t most = kRenderSnapshotInstanceMax;
    // The count must fit both the claimed capacity and the reader's instance limit. A capacity of
    // 2,000,000 still caps the count at 1,000,000.
    const uint32_t limit = w.instanceCapacity < most ? w.instanceCapacity : most;
    return w.instanceCount <= limit && (w.instanceCount == 0 || w.instances) &&
           w.spotLightCount <= kRenderWorldSpotLightMax && CameraWritable(w.camera) &&
           CameraWritable(w.previousCamera) && CameraWritable(w.mirrorCamera) &&
           CameraWritable(w.previousMirrorCamera);
}

// Path + ".tmp" made exclusively; removed again when the bytes do not all
// reach the file and its new name.
int32_t WriteThroughTemporary(const char *path, const uint8_t *bytes, size_t size)
{
    const size_t length = strlen(path);
    // sizeof counts the suffix's terminating zero, so the second copy below also ends the name.
    char *temporary = (char *)malloc(length + sizeof(kTemporarySuffix));
    if (!temporary) {
        return 0;
    }
    memcpy(temporary, path, length);
    memcpy(temporary + length, kTemporarySuffix, sizeof(kTemporarySuffix));
    // O_EXCL fails if the temporary already exists instead of truncating it, and O_NOFOLLOW
    // refuses a symbolic link as the last component. Only a file created here is ever unlinked
    // below.
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        free(temporary); // an existing one belongs to someone else
        return 0;
    }
    // fsync asks for the bytes to reach storage before the name is switched. A failed close also
    // counts as a failed write.
    const int32_t written = Tesk_WriteAll(fd, bytes, size) && fsync(fd) == 0;
    const int32_t closed = close(fd) == 0;
    // rename replaces path in one step, so a reader of path sees either the old file or the whole
    // new one.
    const int32_t ok = written && closed && rename(temporary, path) == 0;
    if (!ok) {
        unlink(temporary);
    }
    free(temporary);
    return ok;
}

// ---- Reading ----

float GetFloat(SaveReader *r)
{
    // The reverse of PutFloat: the stored word's bits become the float unchanged.
    const uint32_t bits = SaveGet32(r);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

RenderVec3 GetVec3(SaveReader *r)
{
    RenderVec3 v;
    v.x = GetFloat(r);
    v.y = GetFloat(r);
    v.z = GetFloat(r);
    return v;
}

// A byte that must be 0 or 1.
uint8_t GetFlag(SaveReader *r)
{
    const uint8_t value = SaveGet8(r);
    if (value > 1) {
        r->ok = 0;
    }
    // An out-of-range value is still returned. The failure is carried in r->ok, and ParseWorld
    // acts on it when it checks the reader.
    return value;
}

void GetTransform(SaveReader *r, RenderTransform *t)
{
    t->position = GetVec3(r);
    t->eulerDegrees = GetVec3(r);
    t->scale = GetVec3(r);
    for (float &q : t->quaternion) {
        q = GetFloat(r);
    }
    t->hasQuaternion = GetFlag(r);
}

void GetCamera(SaveReader *r, uint32_t version, RenderCamera *c)
{
    GetTransform(r, &c->transform);
    c->fovDegrees = GetFloat(r);
    c->near = GetFloat(r);
    c->far = GetFloat(r);
    c->fogColor = GetVec3(r);
    if (version < kVersionSkyColours) {
        // Version 1 stored a single sky colour, and it fills all four.
        c->skyTop = c->skyMiddle = c->skyHorizon = c->skyBottom = GetVec3(r);
        c->skyAssetId = kV1SkyAssetId;
    } else {
        c->skyTop = GetVec3(r);
        c->skyMiddle = GetVec3(r);
        c->skyHorizon = GetVec3(r);
        c->skyBottom = GetVec3(r);
        c->skyAssetId = SaveGet32(r);
    }
    // Before version 5 the sky row is 0. Before version 6 the sky grid is not read and keeps what
    // the record held, which is zero when RenderWorldSnapshotRead is the caller.
    c->skyRow = version >= kVersionSkyRow ? SaveGet32(r) : 0;
    if (version >= kVersionSkyGrid) {
        for (float &word : c->skyGrid) {
            word = GetFloat(r);
        }
    }
    c->fogNear = GetFloat(r);
    c->fogFar = GetFloat(r);
    // Before version 7 the panorama flag and entries keep the record's values. Entries are
    // range-checked only while the flag is 1, as CameraWritable does.
    if (version >= kVersionPanorama) {
        c->hasPanorama = GetFlag(r);
        for (uint8_t &entry : c->panorama.entry) {
            entry = SaveGet8(r);
            if (c->hasPanorama == 1 && entry > kPanoramaEntryMax) {
                r->ok = 0;
            }
        }
    }
    c->cockpitView = version >= kVersionCockpitView ? GetFlag(r) : 0;
}

void GetInstance(SaveReader *r, uint32_t version, RenderInstance *i)
{
    i->id = SaveGet32(r);
    i->subId = SaveGet32(r);
    i->kind = SaveGet32(r);
    i->assetId = SaveGet32(r);
    i->reserved = SaveGet32(r);
    // These per-byte fields are taken as stored; of the instance's fields only kind and pass are
    // range-checked, below.
    for (uint8_t *byte : {&i->part, &i->textureMode, &i->hasPaint, &i->paint0, &i->paint1, &i->animPhase}) {
        *byte = SaveGet8(r);
    }
    i->environmentLight = version >= kVersionEnvironmentLight ? GetFloat(r) : 0.0f;
    i->lightTint = GetVec3(r);
    i->depthBias = GetFloat(r);
    GetTransform(r, &i->current);
    GetTransform(r, &i->previous);
    i->renderFlags = SaveGet32(r);
    i->pass = SaveGet32(r);
    // Before version 9 the lamp levels and the lit flag keep what calloc left in the array: zero.
    if (version >= kVersionLamps) {
        i->lights.headLevel = GetFloat(r);
        i->lights.tailLevel = GetFloat(r);
        i->lights.brakeLevel = GetFloat(r);
        i->lights.lit = GetFlag(r);
    }
    i->lights.darkTime = version >= kVersionDarkTime ? GetFloat(r) : 0.0f;
    // The check comes after every field is read, so a bad value only clears r->ok and reading goes
    // on at the right place.
    if (i->kind >= kAssetKindCount || i->pass > kRenderPassMirror) {
        r->ok = 0;
    }
}

void GetSpotLights(SaveReader *r, RenderWorld *world)
{
    // The count is bounded before any light is read. Each light must then pass
    // RenderWorldSubmitSpotLight on a world that RenderWorldSnapshotRead zeroed, so its spot-light
    // count starts at 0.
    const uint32_t count = SaveGet32(r);
    if (count > kRenderWorldSpotLightMax) {
        r->ok = 0;
        return;
    }
    // Reading stops at the first failed read or rejected light.
    for (uint32_t n = 0; n < count && r->ok; n++) {
        RenderSpotLight s;
        s.position = GetVec3(r);
        s.range = GetFloat(r);
        s.direction = GetVec3(r);
        s.cosOuter = GetFloat(r);
        s.color = GetVec3(r);
        s.cosInner = GetFloat(r);
        // r->ok is tested first, so a light read past the end of the file is never submitted.
        if (r->ok && !RenderWorldSubmitSpotLight(world, &s)) {
            r->ok = 0;
        }
    }
}

// Everything but the instances' array, which is allocated once the count
// fits the bytes left; the array is the caller's to free, also on failure.
int32_t ParseWorld(SaveReader *r, RenderWorld *world, RenderInstance **array)
{
    // RenderWorldSnapshotRead only passes files of at least 20 bytes, so the magic, version and
    // frame reads fit.
    for (char c : kMagic) {
        if (SaveGet8(r) != (uint8_t)c) {
            return 0;
        }
    }
    const uint32_t version = SaveGet32(r);
    // Versions 1 through 11 are accepted; 0 and anything newer fail.
    if (!r->ok || version < kVersionFirst || version > kRenderSnapshotVersion) {
        return 0;
    }
    const uint64_t low = SaveGet32(r);
    // Low word first: the words 0x00000002 then 0x00000001 give frame 0x100000002.
    world->frame = low | (uint64_t)SaveGet32(r) << 32;
    if (version >= kVersionLight) {
        world->light.direction = GetVec3(r);
        world->light.ambient = GetVec3(r);
        world->light.diffuse = GetVec3(r);
    } else {
        // Files before version 3 hold no light, so the world gets RenderDirectionalLightDefault's.
        RenderDirectionalLightDefault(&world->light);
    }
    GetCamera(r, version, &world->camera);
    GetCamera(r, version, &world->previousCamera);
    world->hasCamera = SaveGet8(r);
    GetCamera(r, version, &world->mirrorCamera);
    GetCamera(r, version, &world->previousMirrorCamera);
    world->mirrorPanelY = GetFloat(r);
    world->previousMirrorPanelY = GetFloat(r);
    world->hasMirrorCamera = SaveGet8(r);
    world->mirrorVisible = SaveGet8(r);
    const uint32_t count = SaveGet32(r);
    world->droppedCount = SaveGet32(r);
    // The count is checked against the bytes left before anything is allocated, so a short file
    // cannot claim a huge array. For example, 1,000,000 version-11 instances need 177,000,000
    // bytes after this point.
    if (!r->ok || count > kRenderSnapshotInstanceMax || (uint64_t)count * InstanceBytes(version) > r->size - r->at) {
        return 0;
    }
    // Zero instances allocate nothing and leave instances null, which Copy and the writer accept
    // for a count of 0.
    if (count > 0) {
        *array = (RenderInstance *)calloc(count, sizeof(RenderInstance));
        if (!*array) {
            return 0;
        }
    }
    // Reading stops at the first failure; the partly filled array still goes back to the caller to
    // free.
    for (uint32_t i = 0; i < count && r->ok; i++) {
        GetInstance(r, version, &(*array)[i]);
    }
    world->instances = *array;
    // The array holds exactly the count, so capacity and count are equal.
    world->instanceCount = world->instanceCapacity = count;
    if (version >= kVersionSpotLights) {
        GetSpotLights(r, world);
    }
    // Bytes left over fail the file just as missing ones do.
    return r->ok && r->at == r->size;
}

} // namespace

int32_t RenderWorldSnapshotWrite(const char *path, const RenderWorldSnapshot *snapshot)
{
    // The path, the snapshot, the count and the camera flags are checked before any memory is
    // taken or any file is made.
    if (!path || !path[0] || !snapshot || !WorldWritable(snapshot->world)) {
        return 0;
    }
    const RenderWorld &world = snapshot->world;
    // The exact file size, summed field by field: 20 + 36 + four cameras + 1 + 8 + 2 + 8 + 4 with
    // nothing else, plus 177 per instance and 48 per spot light.
    const uint64_t size = kHeaderBytes + kLightBytes + 4 * kCameraBytes + 1 + 2 * 4 + 2 + 2 * 4 +
                          (uint64_t)world.instanceCount * InstanceBytes(kRenderSnapshotVersion) + 4 +
                          (uint64_t)world.spotLightCount * kSpotBytes;
    uint8_t *bytes = (uint8_t *)malloc((size_t)size);
    if (!bytes) {
        return 0;
    }
    // The writer starts at offset 0 with ok set. Requiring at == size afterwards confirms that the
    // summed size and what PutWorld wrote agree in length.
    SaveWriter w = {bytes, (size_t)size, 0, 1};
    PutWorld(&w, world);
    const int32_t ok = w.ok && w.at == size && WriteThroughTemporary(path, bytes, (size_t)size);
    free(bytes);
    return ok;
}

int32_t RenderWorldSnapshotRead(const char *path, RenderWorldSnapshot *snapshot)
{
    if (!path || !snapshot) {
        return 0;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); // a pipe given as the path must not block
    if (fd < 0) {
        return 0;
    }
    struct stat status;
    // Only a regular file at least as long as the 20-byte header goes on to be mapped; a pipe
    // opened above is turned away here.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < (off_t)kHeaderBytes) {
        close(fd);
        return 0;
    }
    const uint64_t size = (uint64_t)status.st_size;
    // The whole file is mapped read-only. The descriptor is closed at once, since the mapping
    // stays valid without it.
    void *mapped = mmap(nullptr, (size_t)size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) {
        return 0;
    }
    SaveReader r = {(const uint8_t *)mapped, (size_t)size, 0, 1};
    RenderWorld world;
    // Zeroed so that fields an older version lacks start at zero, and so does the spot-light count
    // that submission adds to.
    memset((void *)&world, 0, sizeof(world));
    RenderInstance *array = nullptr;
    const int32_t ok = ParseWorld(&r, &world, &array);
    munmap(mapped, (size_t)size);
    // On failure only the new array is freed; the snapshot's world and owned array are untouched.
    if (!ok) {
        free(array);
        return 0;
    }
    // Only after a whole read is the old array freed and replaced by the new one, which the
    // snapshot now owns.
    free(snapshot->ownedInstances);
    snapshot->world = world;
    snapshot->ownedInstances = array;
    return 1;
}

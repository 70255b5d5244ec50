// Snapshot files of any version 1..11 written from a world by the format's
// own table of what each version added, for the reader's tests and the fuzz
// target's seeds; and a world with every field set to a distinct value.
// Header only: the fuzz targets include it without the test kit.
#pragma once

#include "render/render_world.h"

#include <stdint.h>
#include <string.h>
#include <vector>

namespace zvfixture {

// Appends fields in the snapshot's byte order: integers little-endian on any host, floats as their
// raw 32-bit pattern, bytes as they are. The order of the calls in each writer is the file layout,
// so reordering them changes the format.
struct SnapshotBytes {
    std::vector<uint8_t> bytes;

    // Only the low 8 bits are kept.
    void U8(uint32_t v) { bytes.push_back((uint8_t)v); }
    void U32(uint32_t v)
    {
        for (int32_t i = 0; i < 4; i++) {
            bytes.push_back((uint8_t)(v >> (8 * i)));
        }
    }
    // memcpy copies the float's bit pattern rather than converting its value.
    void F(float f)
    {
        uint32_t v;
        memcpy(&v, &f, 4);
        U32(v);
    }
    void V(const RenderVec3 &v)
    {
        F(v.x);
        F(v.y);
        F(v.z);
    }
    void Transform(const RenderTransform &t)
    {
        V(t.position);
        V(t.eulerDegrees);
        V(t.scale);
        for (float q : t.quaternion) {
            F(q);
        }
        U8(t.hasQuaternion);
    }
    // Version gates: version 1 has one sky colour and no sky asset; 5 adds skyRow, 6 the sky grid,
    // 7 the panorama, and 11 the cockpit flag. The fog distances always follow the sky fields.
    void Camera(const RenderCamera &c, uint32_t version)
    {
        Transform(c.transform);
        F(c.fovDegrees);
        F(c.near);
        F(c.far);
        V(c.fogColor);
        if (version == 1) {
            V(c.skyTop); // one sky colour, no sky asset
        } else {
            V(c.skyTop);
            V(c.skyMiddle);
            V(c.skyHorizon);
            V(c.skyBottom);
            U32(c.skyAssetId);
        }
        if (version >= 5) {
            U32(c.skyRow);
        }
        if (version >= 6) {
            for (float g : c.skyGrid) {
                F(g);
            }
        }
        F(c.fogNear);
        F(c.fogFar);
        if (version >= 7) {
            U8(c.hasPanorama);
            for (uint8_t e : c.panorama.entry) {
                U8(e);
            }
        }
        if (version >= 11) {
            U8(c.cockpitView);
        }
    }
    // Version 4 adds environmentLight, 9 the three light levels and the lit flag, and 10 darkTime;
    // the six fields from part to animPhase take one byte each.
    void Instance(const RenderInstance &i, uint32_t version)
    {
        U32(i.id);
        U32(i.subId);
        U32(i.kind);
        U32(i.assetId);
        U32(i.reserved);
        for (uint8_t b : {i.part, i.textureMode, i.hasPaint, i.paint0, i.paint1, i.animPhase}) {
            U8(b);
        }
        if (version >= 4) {
            F(i.environmentLight);
        }
        V(i.lightTint);
        F(i.depthBias);
        Transform(i.current);
        Transform(i.previous);
        U32(i.renderFlags);
        U32(i.pass);
        if (version >= 9) {
            F(i.lights.headLevel);
            F(i.lights.tailLevel);
            F(i.lights.brakeLevel);
            U8(i.lights.lit);
        }
        if (version >= 10) {
            F(i.lights.darkTime);
        }
    }
    void Spot(const RenderSpotLight &s)
    {
        V(s.position);
        F(s.range);
        V(s.direction);
        F(s.cosOuter);
        V(s.color);
        F(s.cosInner);
    }
};

// The file of a world in a version (any number; the fields of 11 past it).
inline std::vector<uint8_t> SnapshotFile(const RenderWorld &w, uint32_t version)
{
    SnapshotBytes out;
    for (char c : "ZORVFRM") {
        out.U8((uint8_t)c); // the terminating zero too: 8 bytes
    }
    out.U32(version);
    // The 64-bit frame is split into its low half and then its high half.
    out.U32((uint32_t)w.frame);
    out.U32((uint32_t)(w.frame >> 32));
    // Versions below 3 carry no world light.
    if (version >= 3) {
        out.V(w.light.direction);
        out.V(w.light.ambient);
        out.V(w.light.diffuse);
    }
    out.Camera(w.camera, version);
    out.Camera(w.previousCamera, version);
    // Each presence flag comes after the cameras it covers; the cameras are written whether or not
    // the flag is set.
    out.U8(w.hasCamera);
    out.Camera(w.mirrorCamera, version);
    out.Camera(w.previousMirrorCamera, version);
    out.F(w.mirrorPanelY);
    out.F(w.previousMirrorPanelY);
    out.U8(w.hasMirrorCamera);
    out.U8(w.mirrorVisible);
    // The stored count is written, and that many instances follow from w.instances; droppedCount
    // is only recorded.
    out.U32(w.instanceCount);
    out.U32(w.droppedCount);
    for (uint32_t i = 0; i < w.instanceCount; i++) {
        out.Instance(w.instances[i], version);
    }
    // From version 8 on, the file ends with a spot-light count and that many lights; earlier
    // versions have none.
    if (version >= 8) {
        out.U32(w.spotLightCount);
        for (uint32_t i = 0; i < w.spotLightCount; i++) {
            out.Spot(w.spotLights[i]);
        }
    }
    return out.bytes;
}

// Counts up from a start: every float field a different value.
struct Counter {
    // next is the last value handed out; each call adds 1 first, so a counter starting at 0.5
    // yields 1.5, 2.5 and so on.
    float next;
    float operator()() { return next += 1.0f; }
    // The components are drawn in x, y, z order, because a braced initialiser evaluates left to
    // right.
    RenderVec3 Vec() { return {(*this)(), (*this)(), (*this)()}; }
};

inline void FillTransform(RenderTransform *t, Counter &n, uint8_t hasQuaternion)
{
    t->position = n.Vec();
    t->eulerDegrees = n.Vec();
    t->scale = n.Vec();
    for (float &q : t->quaternion) {
        q = n();
    }
    t->hasQuaternion = hasQuaternion;
}

// The low bit of seed sets the quaternion flag and the cockpit view; skyAssetId is 100 + seed,
// skyRow is seed % 4, and panorama entry e is (e + seed) % 8. Example: seed 3 gives asset 103, row
// 3, and entries 3, 4, 5 and so on.
inline void FillCamera(RenderCamera *c, Counter &n, uint32_t seed)
{
    FillTransform(&c->transform, n, (uint8_t)(seed & 1));
    c->fovDegrees = n();
    c->near = n();
    c->far = n();
    c->fogColor = n.Vec();
    c->skyTop = n.Vec();
    c->skyMiddle = n.Vec();
    c->skyHorizon = n.Vec();
    c->skyBottom = n.Vec();
    c->skyAssetId = 100 + seed;
    c->skyRow = seed % 4;
    for (float &g : c->skyGrid) {
        g = n();
    }
    c->fogNear = n();
    c->fogFar = n();
    c->hasPanorama = 1;
    for (int32_t e = 0; e < 16; e++) {
        c->panorama.entry[e] = (uint8_t)((e + seed) % 8);
    }
    c->cockpitView = (uint8_t)(seed & 1);
}

// A world with the given number of instances (into array, which the world
// keeps) and of spot lights, every field set and distinct.
inline void RichWorld(RenderWorld *w, std::vector<RenderInstance> &array, uint32_t instances, uint32_t spots)
{
    array.assign(instances, RenderInstance{});
    // Clears every byte of the instances, padding included.
    memset((void *)array.data(), 0, array.size() * sizeof(RenderInstance));
    RenderWorldInit(w, array.data(), instances);
    Counter n = {0.5f};
    // This value spans both 32-bit halves that SnapshotFile writes.
    w->frame = 0x123456789ABCull;
    w->light = {n.Vec(), n.Vec(), n.Vec()};
    // Seeds 1 to 4 give the four cameras different flags, assets and panoramas, and the shared
    // counter keeps their floats distinct.
    FillCamera(&w->camera, n, 1);
    FillCamera(&w->previousCamera, n, 2);
    w->hasCamera = 1;
    FillCamera(&w->mirrorCamera, n, 3);
    FillCamera(&w->previousMirrorCamera, n, 4);
    w->mirrorPanelY = n();
    w->previousMirrorPanelY = n();
    w->hasMirrorCamera = 1;
    w->mirrorVisible = 1;
    for (uint32_t k = 0; k < instances; k++) {
        RenderInstance &i = array[k];
        i.id = 0x30000 + k;
        i.subId = 10 + k;
        i.kind = k % 5;
        i.assetId = 40 + k;
        i.reserved = 0;
        i.part = (uint8_t)(k % 5);
        i.textureMode = (uint8_t)(k + 1);
        i.hasPaint = 1;
        i.paint0 = (uint8_t)(k % 18);
        i.paint1 = (uint8_t)((k + 5) % 18);
        i.animPhase = (uint8_t)(k % 128);
        i.environmentLight = n();
        i.lightTint = n.Vec();
        FillTransform(&i.current, n, (uint8_t)(k & 1));
        FillTransform(&i.previous, n, (uint8_t)((k + 1) & 1));
        // Head, tail and brake levels, then the lit flag from k's low bit, then darkTime: the
        // order the writer uses.
        i.lights = {n(), n(), n(), (uint32_t)(k & 1), n()};
        // Every instance gets this same depth bias and a reserved value of zero, so these two
        // fields do not vary between instances.
        i.depthBias = -2048.0f;
        // renderFlags cycles through bits 0..10, so instance 11 repeats instance 0's flag.
        i.renderFlags = 1u << (k % 11);
        i.pass = k & 1;
    }
    w->instanceCount = instances;
    for (uint32_t s = 0; s < spots; s++) {
        // Unit directions along an axis stay exact when made unit again.
        const RenderSpotLight spot = {n.Vec(), 50.0f + (float)s, {0.0f, s % 2 ? -1.0f : 1.0f, 0.0f}, 0.5f, n.Vec(),
                                      0.75f};
        // Lights are added through the world's submit call rather than written into it directly.
        RenderWorldSubmitSpotLight(w, &spot);
    }
}

} // namespace zvfixture

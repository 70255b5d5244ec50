// The material word, the last field of a runtime mesh vertex. With bit 29
// the low 16 bits are the material index (0xFFFF none) and bits 16..23 a
// signed per-face bias byte; without bit 29 the word less bit 31 is the
// index. 0xFFFFFFFF is an untextured face. Bits 26..28, 30 and 31 are face
// flags: fog, blending, texture animation; bit 25 binds a car material.
#pragma once

#include <stdint.h>

enum : uint32_t {
    kMaterialWordUntextured = 0xFFFFFFFFu,
    kMaterialWordIndexNone = 0xFFFFu,
    kMaterialWordFogUnlessMode = 0x04000000u, // fogged unless textureMode bit 0
    kMaterialWordFogAlways = 0x08000000u,
    kMaterialWordKeepsMode = 0x10000000u,     // terrain keeps textureMode bit 0
    kMaterialWordTextured = 0x20000000u,
    kMaterialWordBlend = 0x40000000u,
    kMaterialWordAnimated = 0x80000000u,      // u moves with the animation phase
    kMaterialWordCarBinding = 0x02000000u,
    kMaterialWordFaceFlags = 0x5C000000u,     // what a draw keeps of the word
};

// A textured word: index (0xFFFF none), bias byte and face flags.
inline uint32_t MaterialWordEncode(uint32_t index, int32_t bias, uint32_t flags)
{
    return (index & 0xFFFFu) | ((uint32_t)(uint8_t)bias << 16) | kMaterialWordTextured | flags;
}

// The material index: -1 for an untextured face.
inline int32_t MaterialWordIndex(uint32_t word)
{
    if (word == kMaterialWordUntextured) {
        return -1;
    }
    word &= ~kMaterialWordAnimated;
    if (word & kMaterialWordTextured) {
        const uint32_t index = word & 0xFFFFu;
        return index == kMaterialWordIndexNone ? -1 : (int32_t)index;
    }
    return (int32_t)word;
}

// The signed bias byte of a textured word; 0 otherwise.
inline int32_t MaterialWordBias(uint32_t word)
{
    if (word == kMaterialWordUntextured || !(word & kMaterialWordTextured)) {
        return 0;
    }
    return (int8_t)(uint8_t)(word >> 16);
}

inline int32_t MaterialWordIsTextured(uint32_t word)
{
    return word != kMaterialWordUntextured && (word & kMaterialWordTextured) != 0;
}

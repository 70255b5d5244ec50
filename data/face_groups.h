// Face groups as model banks, course models and terrain cell models store
// them: {u16 face type, u16 face count} and count faces of the type's size,
// ended by a group of count 0 whatever its type.
#pragma once

#include <stdint.h>

struct FaceGroupRules {
    const uint8_t *strides; // face size by type; 0 = invalid type
    uint32_t typeCount;
    uint64_t vertexCount; // the first four u16 of a face must be below it; above 0xFFFF: not checked
    uint32_t normalTypes; // bit n: faces of type n hold four u16 normal indices at +8
    uint64_t normalCount; // which must be below it; above 0xFFFF: not checked
};

// 1 when the groups from byte at fit the block: each group header needs 4
// bytes, its faces must fit after it, and the ending header must fit too.
int FaceGroupsValid(const uint8_t *block, uint64_t size, uint64_t at, const FaceGroupRules *rules);

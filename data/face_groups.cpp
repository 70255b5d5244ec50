/*
 * Walks a chain of face groups from offset at, checking each header against the bytes left and the
 * faces against the stride table and the index limits. It stops with 1 at the first count-0 header
 * and with 0 at the first failure.
 */
#include "data/face_groups.h"

#include "data/le_read.h"

int FaceGroupsValid(const uint8_t *block, uint64_t size, uint64_t at, const FaceGroupRules *rules)
{
    for (;;) {
        // at > size is tested first so that size - at cannot wrap.
        if (at > size || size - at < 4) {
            return 0;
        }
        uint32_t type = LeRead16(block + at);
        uint32_t count = LeRead16(block + at + 2);
        // A count-0 header ends the chain before its type is checked.
        if (count == 0) {
            return 1;
        }
        uint32_t stride = type < rules->typeCount ? rules->strides[type] : 0;
        // The product is 64-bit. For example, count 3 with stride 12 at offset 100 in a 140-byte
        // block needs 36 bytes, and exactly 36 remain.
        if (stride == 0 || (uint64_t)count * stride > size - at - 4) {
            return 0;
        }
        if (rules->vertexCount <= 0xFFFF) {
            for (uint32_t f = 0; f < count; f++) {
                const uint8_t *face = block + at + 4 + (uint64_t)f * stride;
                for (int corner = 0; corner < 4; corner++) {
                    if (LeRead16(face + 2 * corner) >= rules->vertexCount) {
                        return 0;
                    }
                }
            }
        }
        // Normal indices are checked only for types whose bit is set in normalTypes.
        if ((rules->normalTypes >> type & 1) != 0 && rules->normalCount <= 0xFFFF) {
            for (uint32_t f = 0; f < count; f++) {
                const uint8_t *face = block + at + 4 + (uint64_t)f * stride;
                for (int corner = 0; corner < 4; corner++) {
                    if (LeRead16(face + 8 + 2 * corner) >= rules->normalCount) {
                        return 0;
                    }
                }
            }
        }
        // The next header follows directly after the group's last face.
        at += 4 + (uint64_t)count * stride;
    }
}

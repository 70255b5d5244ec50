// The 2D primitive toolkit. Queue-at builders take the ordering-table entry
// and the address to write at and return the address just past what they
// wrote; the caller keeps the write pointer. A primitive that does not fit
// the frame's primitive buffer is neither written nor linked, and the
// address comes back unchanged.
#pragma once

#include <stdint.h>

struct PacketTag;

// An opaque sprite whose texture is modulated by level (128 neutral) in red,
// green and blue.
uint8_t *GameQueueShadedSprite(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u,
                               int32_t v, int32_t clut, int32_t level);
// A draw-mode packet: no drawing to the displayed area, dithering on, the
// page word and the 256 x 256 texture window.
uint8_t *QueueDrawModePrim(PacketTag *entry, uint8_t *at, int32_t page);

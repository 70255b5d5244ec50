// The native renderer's synthetic race worlds, shared by the draw building
// and world preparation benchmarks: terrain cells as grids of quads in the
// terrain order, boxes of n x n quads a face, where course objects and
// cars stand on a square track of a given side, and the camera in its
// middle.
#pragma once

#include "render/render_world.h"
#include "tests/support/runtime_mesh_fixture.h"

#include <stdint.h>

// A grid of quads, each with four vertices of its own and six indices in
// the terrain order (c0, c1, c2, c2, c1, c3), facing up, from (0, y, 0) to
// (size, y, size); the near half of the rows of material word, the far
// half of word + 1 (two spans a grid).
void BenchAddGrid(zvfixture::MeshBuilder &mesh, uint32_t quads, float size, float y, uint32_t word);
// A box of side size round the origin with n x n quads a face (12 n^2
// triangles), its faces' materials alternating between word and word + 1.
void BenchAddBox(zvfixture::MeshBuilder &mesh, uint32_t n, float size, uint32_t word);

// Course object n scattered over the track; car n in rows of six in the
// middle, ahead of the camera.
RenderVec3 BenchObjectAt(uint32_t n, float side);
RenderVec3 BenchCarAt(uint32_t n, float side);
// 300 above the middle of the track, looking a little down and to the
// side: fov 60, near 1, far and fog out to 30,000.
RenderCamera BenchTrackCamera(float side);

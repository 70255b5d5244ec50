/*
 * Builds the synthetic benchmark geometry into a MeshBuilder and gives fixed positions for course
 * objects, cars and the camera on a square track of side side, spanning x from 0 to side and z
 * from 0 to -side.
 */
#include "bench/native_world_kit.h"

void BenchAddGrid(zvfixture::MeshBuilder &mesh, uint32_t quads, float size, float y, uint32_t word)
{
    const float step = size / (float)quads;
    for (uint32_t i = 0; i < quads; i++) {
        const uint32_t material = word + i * 2 / quads; // the far half of the rows takes the next material
        for (uint32_t j = 0; j < quads; j++) {
            uint32_t c[4];
            // The two bits of k pick the corner: bit 1 steps to row i + 1 and bit 0 to column j +
            // 1, so c0 is (i, j), c1 is (i, j+1), c2 is (i+1, j) and c3 is (i+1, j+1).
            for (uint32_t k = 0; k < 4; k++) {
                c[k] = mesh.Vertex(step * (float)(i + (k >> 1)), y, step * (float)(j + (k & 1)), 0, 1, 0, material);
            }
            mesh.Triangle(c[0], c[1], c[2]);
            mesh.Triangle(c[2], c[1], c[3]);
        }
    }
}

void BenchAddBox(zvfixture::MeshBuilder &mesh, uint32_t n, float size, uint32_t word)
{
    const float h = size * 0.5f;
    // Each face row holds its normal, then its u and v axes; the face's centre lies at normal * h
    // and its grid spans u and v.
    const float axes[6][3][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (uint32_t f = 0; f < 6; f++) {
        const float *normal = axes[f][0], *u = axes[f][1], *v = axes[f][2];
        // Remembers where this face's vertices begin, so the indices below count from this face's
        // first vertex.
        const uint32_t base = (uint32_t)mesh.vertices.size();
        for (uint32_t i = 0; i <= n; i++) {
            for (uint32_t j = 0; j <= n; j++) {
                // Steps a and b from -h to +h in n steps; with size 10 and n 2 they take -5, 0 and
                // 5.
                const float a = -h + size * (float)i / (float)n, b = -h + size * (float)j / (float)n;
                mesh.Vertex(normal[0] * h + u[0] * a + v[0] * b, normal[1] * h + u[1] * a + v[1] * b,
                            normal[2] * h + u[2] * a + v[2] * b, normal[0], normal[1], normal[2], word + f % 2);
            }
        }
        for (uint32_t i = 0; i < n; i++) {
            for (uint32_t j = 0; j < n; j++) {
                // Vertex (i, j) sits at i * (n + 1) + j, so c0 + n + 1 is the next i and c0 + 1
                // the next j.
                const uint32_t c0 = base + i * (n + 1) + j;
                mesh.Triangle(c0, c0 + n + 1, c0 + n + 2);
                mesh.Triangle(c0, c0 + n + 2, c0 + 1);
            }
        }
    }
}

RenderVec3 BenchObjectAt(uint32_t n, float side)
{
    // The products reduced mod 65536 give a fraction of side; n 1 puts x at 7919 / 65536, about
    // 0.12 of side, with z negated onto the track.
    return RenderVec3{(float)((n * 7919) % 65536) / 65536.0f * side, 20.0f,
                      -(float)((n * 104729) % 65536) / 65536.0f * side};
}

RenderVec3 BenchCarAt(uint32_t n, float side)
{
    // Column n % 6 steps 30 in x and row n / 6 steps 60 further into -z; car 7 stands 30 right of
    // and 60 beyond the middle.
    return RenderVec3{side * 0.5f + 30.0f * (float)(n % 6), 8.0f, -side * 0.5f - 60.0f * (float)(n / 6)};
}

RenderCamera BenchTrackCamera(float side)
{
    RenderCamera camera = {};
    camera.transform.position = RenderVec3{side * 0.5f, 300.0f, -side * 0.5f + 200.0f};
    camera.transform.eulerDegrees = RenderVec3{-8.0f, 20.0f, 0.0f};
    camera.transform.scale = RenderVec3{1, 1, 1};
    camera.fovDegrees = 60.0f;
    camera.near = 1.0f;
    camera.far = 30000.0f;
    camera.fogNear = 4000.0f;
    camera.fogFar = 30000.0f;
    return camera;
}

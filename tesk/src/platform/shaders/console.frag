#version 450
// Console primitives: texture lookup (15-bit direct, 4- and 8-bit through a
// CLUT, texture window), colour modulation, dithering, semi-transparency.

layout(location = 0) in vec4 vertexColor;
layout(location = 1) in vec2 rawUV;
layout(location = 2) flat in uint tpage;
layout(location = 3) flat in uint clut;
layout(location = 4) flat in uint textureMode;
layout(location = 5) flat in uint subPixelMask;
layout(location = 6) flat in uint texelShift;
layout(location = 7) flat in uint indexShift;
layout(location = 8) flat in uint indexMask;
layout(location = 9) flat in uint dither;
layout(location = 10) flat in ivec2 pageBase;
layout(location = 11) flat in uvec4 texWindow;
layout(location = 12) flat in uint texelFilter;

layout(set = 2, binding = 0) uniform sampler2D vram;

layout(location = 0) out vec4 outColor;

const int kDither[16] = int[16](-4, 2, -3, 3,
                                 0, -2, 1, -1,
                                -3, 3, -4, 2,
                                 1, -1, 0, -2);

// Video memory addresses wrap as the console's do.
vec4 FetchVram(ivec2 p)
{
    return texelFetch(vram, ivec2(p.x & 1023, p.y & 511), 0);
}

uvec3 Quantise5(vec3 c)
{
    return uvec3(floor(c * 31.0 + 0.5));
}

void main()
{
    uvec2 t = uvec2(clamp(floor(rawUV + 1.0 / 65536.0), 0.0, 255.0));
    t = (t & texWindow.xy) | texWindow.zw;

    vec4 texel;
    if (textureMode == 0u) {
        texel = vec4(1.0, 1.0, 1.0, 2.0);
    } else if (textureMode == 1u) {
        texel = FetchVram(pageBase + ivec2(t));
    } else {
        vec4 packed = FetchVram(pageBase + ivec2(int(t.x >> texelShift), int(t.y)));
        uvec3 c5 = Quantise5(packed.rgb);
        uint word = c5.r + c5.g * 32u + c5.b * 1024u + uint(packed.a + 0.5) * 32768u;
        uint index = (word >> ((t.x & subPixelMask) * indexShift)) & indexMask;
        texel = FetchVram(ivec2(int((clut % 64u) * 16u + index), int(clut / 64u)));
    }
    // The console's transparent texel is the word 0x0000.
    if (textureMode != 0u && Quantise5(texel.rgb) == uvec3(0u) && texel.a < 0.5) {
        discard;
    }

    bool semi = vertexColor.a < 0.75 && texel.a > 0.0;
    if ((texelFilter == 1u && !semi) || (texelFilter == 2u && semi)) {
        discard;
    }

    int offset = kDither[(int(gl_FragCoord.y) & 3) * 4 + (int(gl_FragCoord.x) & 3)];
    // The colour on the console's 8-bit scale, then its 5-bit level.
    ivec3 level8;
    if (textureMode == 0u) {
        level8 = ivec3(floor(vertexColor.rgb * 255.0 + 0.5));
    } else {
        // Integer arithmetic throughout, so exact levels never slip one low.
        uvec3 tex5 = Quantise5(texel.rgb);
        uvec3 col8 = min(uvec3(floor(vertexColor.rgb * 127.5 + 0.5)), uvec3(255u));
        level8 = ivec3(min(tex5 * col8 / 16u, uvec3(255u)));
    }
    if (dither != 0u) {
        level8 = clamp(level8 + offset, 0, 255);
    }
    uvec3 f5 = uvec3(level8 >> 3);

    if (semi) {
        // The blend adds or subtracts this source term, so it is the
        // console's 5-bit result term on the stored scale (k * 255 + 15) / 31:
        // F for modes 1 and 2, F >> 2 for mode 3. Mode 0 keeps B * 125/255
        // (alpha 130/255) and adds (127 F) / 31, which for every pair of
        // 5-bit levels lands where (B + F) >> 1 reads back; the alpha, above
        // one half, keeps the mask bit of the average mode.
        uint mode = (tpage >> 5) & 3u;
        if (mode == 0u) {
            outColor = vec4(vec3(f5 * 127u / 31u) / 255.0, 130.0 / 255.0);
        } else {
            uvec3 term = mode == 3u ? f5 >> 2u : f5;
            outColor = vec4(vec3((term * 255u + 15u) / 31u) / 255.0, 0.0);
        }
    } else if (textureMode == 0u && dither == 0u) {
        // An opaque untextured colour keeps its 8-bit precision.
        outColor = vec4(vertexColor.rgb, 1.0);
    } else {
        outColor = vec4(vec3(f5) / 31.0, 1.0);
    }
}

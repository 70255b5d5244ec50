#version 450
// Console primitives: one vertex of the draw batch. The drawing offset comes
// from the flush; the third uniform selects which texels a pass draws, the
// fourth is the scale factor of the render target (1 for native memory).

layout(location = 0) in ivec2 pos;
layout(location = 1) in uvec4 tex;   // u, v, CLUT word, texture word
layout(location = 2) in vec4 color;  // red, green, blue, semi-transparency marker
layout(location = 3) in uvec4 twin;  // AND u, AND v, OR u, OR v

layout(set = 1, binding = 0) uniform UBO {
    vec2 drawOffset;
    float passFilter;
    float scale;
};

layout(location = 0) out vec4 vertexColor;
layout(location = 1) out vec2 rawUV;
layout(location = 2) flat out uint tpage;
layout(location = 3) flat out uint clut;
layout(location = 4) flat out uint textureMode;
layout(location = 5) flat out uint subPixelMask;
layout(location = 6) flat out uint texelShift;
layout(location = 7) flat out uint indexShift;
layout(location = 8) flat out uint indexMask;
layout(location = 9) flat out uint dither;
layout(location = 10) flat out ivec2 pageBase;
layout(location = 11) flat out uvec4 texWindow;
layout(location = 12) flat out uint texelFilter;

void main()
{
    // Console pixel X is target pixels X f to X f + f - 1; integer packet
    // coordinates land on the centre of the first of them, which at f = 1
    // is the pixel's own centre. So every factor samples the console's
    // pixel centres and the top-left rule keeps the console's pixels.
    float x = ((float(pos.x) + drawOffset.x) * scale + 0.5) / (512.0 * scale) - 1.0;
    float y = ((float(pos.y) + drawOffset.y) * scale + 0.5) / (256.0 * scale) - 1.0;
    // Depth follows the batch's vertex order, which is queue order: the
    // ordered draws of textured subtractive runs test it (16-bit depth,
    // 8 steps per vertex, at most 4096 vertices).
    gl_Position = vec4(x, -y, float(gl_VertexIndex + 1) * 8.0 / 65535.0, 1.0);

    uint word = tex.w;
    clut = tex.z;
    tpage = word & 511u;
    dither = (word & 16384u) != 0u ? 1u : 0u;
    rawUV = vec2(tex.xy);
    vertexColor = color;

    if ((word & 32768u) != 0u) {
        textureMode = 0u;
    } else if ((tpage & 384u) >= 256u) {
        textureMode = 1u;
    } else {
        textureMode = 2u;
    }
    if (textureMode != 0u) {
        // Texture colour 128 is neutral.
        vertexColor.rgb *= 2.0;
    }
    if (textureMode == 2u && (tpage & 128u) != 0u) {
        subPixelMask = 1u; texelShift = 1u; indexShift = 8u; indexMask = 255u;
    } else if (textureMode == 2u) {
        subPixelMask = 3u; texelShift = 2u; indexShift = 4u; indexMask = 15u;
    } else {
        subPixelMask = 0u; texelShift = 0u; indexShift = 0u; indexMask = 0u;
    }
    pageBase = ivec2(int((tpage % 32u) % 16u) * 64, int((tpage % 32u) / 16u) * 256);
    texWindow = twin;
    texelFilter = uint(passFilter + 0.5);
}

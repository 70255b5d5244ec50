#version 450
// The console's texture and blending rules over the renderer's copy of
// video memory (1024 x 512, RGBA8): 4- and 8-bit pages read through their
// palette, 15-bit pages directly, texel 0 transparent, colour modulation
// where 128 is neutral, and the four semi-transparency modes as a premultiplied
// source over the destination (the subtractive pipeline for mode 2).

layout(location = 0) in vec4 vColour;
layout(location = 1) in vec2 vTexel;
layout(location = 2) flat in uint vAttribute;
layout(location = 3) flat in uint vWindow;
layout(location = 4) flat in uint vPalette;

layout(set = 2, binding = 0) uniform sampler2D vram;

layout(location = 0) out vec4 outColor;

vec4 Fetch(int x, int y)
{
    return texelFetch(vram, ivec2(x & 1023, y & 511), 0);
}

// The 16-bit 5-5-5-1 pixel an RGBA8 texel of video memory stands for.
uint Pixel(vec4 t)
{
    uvec4 c = uvec4(round(t * vec4(31.0, 31.0, 31.0, 1.0)));
    return c.r | c.g << 5 | c.b << 10 | c.a << 15;
}

void main()
{
    uint page = vAttribute & 511u;
    bool textured = (vAttribute & 0x8000u) == 0u;
    vec4 texel = vec4(1.0, 1.0, 1.0, 2.0);
    vec3 result = vColour.rgb;
    if (textured) {
        int baseX = int((page % 32u) % 16u) * 64;
        int baseY = int((page % 32u) / 16u) * 256;
        uint depth = (page >> 7) & 3u;
        uvec2 t = uvec2(clamp(floor(vTexel + 7.62939453125e-06), 0.0, 255.0));
        t = (t & uvec2(vWindow & 255u, (vWindow >> 8) & 255u)) | uvec2((vWindow >> 16) & 255u, vWindow >> 24);
        if (depth >= 2u) {
            texel = Fetch(baseX + int(t.x), baseY + int(t.y));
        } else {
            uint index;
            if (depth == 1u) {
                index = (Pixel(Fetch(baseX + int(t.x >> 1), baseY + int(t.y))) >> ((t.x & 1u) * 8u)) & 255u;
            } else {
                index = (Pixel(Fetch(baseX + int(t.x >> 2), baseY + int(t.y))) >> ((t.x & 3u) * 4u)) & 15u;
            }
            texel = Fetch(int(vPalette % 64u) * 16 + int(index), int(vPalette / 64u));
        }
        if (Pixel(texel) == 0u) {
            discard;
        }
        uvec3 tex5 = uvec3(round(texel.rgb * 31.0));
        uvec3 col8 = min(uvec3(round(vColour.rgb * 255.0)), uvec3(255u));
        result = vec3(min(tex5 * col8 / 16u, uvec3(255u))) / 255.0;
    }
    if (texel.a > 0.0 && vColour.a < 0.75) {
        uint mode = (page >> 5) & 3u;
        if (mode == 0u) {
            outColor = vec4(result * 0.5, 0.5);
        } else if (mode == 3u) {
            outColor = vec4(result * 0.25, 0.0);
        } else {
            outColor = vec4(result, 0.0);
        }
    } else {
        outColor = vec4(result, 1.0);
    }
}

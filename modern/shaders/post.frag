#version 450
// FXAA: the local contrast's direction found from four diagonal taps, then
// two or four taps along it; the wider blend is kept unless it leaves the
// range of the five lumas (it crossed another edge). Alpha is the centre's.
// The pass runs at the picture's size, so the centre and diagonal taps fall
// on texel centres and are read directly (clamped at the border, as the
// sampler would); only the taps along the direction are filtered. Where the
// diagonals give no direction every tap along it is the centre, which is
// then the answer: the software driver skips the filtered taps there.

layout(location = 0) in vec2 vUv;
layout(set = 2, binding = 0) uniform sampler2D picture;
layout(location = 0) out vec4 outColor;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

float LumaAt(ivec2 p, ivec2 last)
{
    return dot(texelFetch(picture, clamp(p, ivec2(0), last), 0).rgb, kLuma);
}

void main()
{
    ivec2 size = textureSize(picture, 0);
    ivec2 last = size - 1;
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 m = texelFetch(picture, p, 0);
    float lnw = LumaAt(p + ivec2(-1, -1), last);
    float lne = LumaAt(p + ivec2(1, -1), last);
    float lsw = LumaAt(p + ivec2(-1, 1), last);
    float lse = LumaAt(p + ivec2(1, 1), last);
    float lm = dot(m.rgb, kLuma);
    vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
    if (dir == vec2(0.0)) {
        outColor = m;
        return;
    }
    float lowest = min(lm, min(min(lnw, lne), min(lsw, lse)));
    float highest = max(lm, max(max(lnw, lne), max(lsw, lse)));
    float reduce = max((lnw + lne + lsw + lse) * 0.25 / 8.0, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * (1.0 / vec2(size));
    vec3 a = (textureLod(picture, vUv - dir / 6.0, 0.0).rgb + textureLod(picture, vUv + dir / 6.0, 0.0).rgb) * 0.5;
    vec3 b = a * 0.5 +
             (textureLod(picture, vUv - dir / 2.0, 0.0).rgb + textureLod(picture, vUv + dir / 2.0, 0.0).rgb) * 0.25;
    float lb = dot(b, kLuma);
    outColor = vec4((lb < lowest || lb > highest) ? a : b, m.a);
}

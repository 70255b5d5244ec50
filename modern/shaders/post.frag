#version 450
// FXAA: the local contrast's direction found from four diagonal taps, then
// two or four taps along it; the wider blend is kept unless it leaves the
// range of the five lumas (it crossed another edge). Alpha is the centre's.

layout(location = 0) in vec2 vUv;
layout(set = 2, binding = 0) uniform sampler2D picture;
layout(location = 0) out vec4 outColor;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

void main()
{
    vec2 t = 1.0 / vec2(textureSize(picture, 0));
    vec4 m = texture(picture, vUv);
    float lnw = dot(texture(picture, vUv + vec2(-1.0, -1.0) * t).rgb, kLuma);
    float lne = dot(texture(picture, vUv + vec2(1.0, -1.0) * t).rgb, kLuma);
    float lsw = dot(texture(picture, vUv + vec2(-1.0, 1.0) * t).rgb, kLuma);
    float lse = dot(texture(picture, vUv + vec2(1.0, 1.0) * t).rgb, kLuma);
    float lm = dot(m.rgb, kLuma);
    float lowest = min(lm, min(min(lnw, lne), min(lsw, lse)));
    float highest = max(lm, max(max(lnw, lne), max(lsw, lse)));
    vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
    float reduce = max((lnw + lne + lsw + lse) * 0.25 / 8.0, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * t;
    vec3 a = (texture(picture, vUv - dir / 6.0).rgb + texture(picture, vUv + dir / 6.0).rgb) * 0.5;
    vec3 b = a * 0.5 + (texture(picture, vUv - dir / 2.0).rgb + texture(picture, vUv + dir / 2.0).rgb) * 0.25;
    float lb = dot(b, kLuma);
    outColor = vec4((lb < lowest || lb > highest) ? a : b, m.a);
}

#version 450
// The glow's halo, added to the target.
layout(location = 0) in vec2 vCorner;

layout(std140, set = 3, binding = 0) uniform GlowColor
{
    vec4 color;
} glowColor;

layout(location = 0) out vec4 outColor;

void main()
{
    float r2 = dot(vCorner, vCorner);
    float halo = exp(-4.0 * r2) * (1.0 - smoothstep(0.3, 1.0, r2));
    outColor = vec4(glowColor.color.rgb * halo, 0.0);
}

#version 450
// A lamp's glow: one clip-space quad around the lamp.
layout(std140, set = 1, binding = 0) uniform Glow
{
    vec4 center; // clip-space position
    vec4 radius; // xy clip-space half size
} glow;

layout(location = 0) out vec2 vCorner;

void main()
{
    const vec2 kCorners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(-1.0, 1.0),
                                     vec2(1.0, -1.0), vec2(1.0, 1.0));
    vec2 corner = kCorners[gl_VertexIndex];
    gl_Position = vec4(glow.center.xy + corner * glow.radius.xy, glow.center.zw);
    vCorner = corner;
}

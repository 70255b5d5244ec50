#version 450
// One textured quad of the settings overlay: six vertices from the corners
// of a clip-space rectangle and its texture rectangle.

layout(set = 1, binding = 0) uniform OverlayQuad {
    vec4 rect;   // x0, y0, x1, y1 in clip space
    vec4 uvRect; // u0, v0, u1, v1
    vec4 tint;
};

layout(location = 0) out vec2 uv;
layout(location = 1) out vec4 colour;

void main()
{
    const vec2 kCorners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0),
                                     vec2(0.0, 1.0), vec2(1.0, 0.0), vec2(1.0, 1.0));
    vec2 corner = kCorners[gl_VertexIndex];
    gl_Position = vec4(mix(rect.xy, rect.zw, corner), 0.0, 1.0);
    uv = mix(uvRect.xy, uvRect.zw, corner);
    colour = tint;
}

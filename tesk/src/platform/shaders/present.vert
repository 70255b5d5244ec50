#version 450
// One triangle that covers the whole target.

layout(location = 0) out vec2 uv;

void main()
{
    const vec2 kPositions[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
    const vec2 kUvs[3] = vec2[3](vec2(0.0, 1.0), vec2(2.0, 1.0), vec2(0.0, -1.0));
    gl_Position = vec4(kPositions[gl_VertexIndex], 0.0, 1.0);
    uv = kUvs[gl_VertexIndex];
}

#version 450
// One triangle that covers the screen: corners (-1, -1), (3, -1), (-1, 3),
// with the texture's top row at the top of the picture.

layout(location = 0) out vec2 vUv;

void main()
{
    vec2 corner = vec2((gl_VertexIndex * 2) & 2, gl_VertexIndex & 2);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
    vUv = vec2(corner.x, 1.0 - corner.y);
}

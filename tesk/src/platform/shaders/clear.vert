#version 450
// Rectangle fills: corners on pixel edges, no drawing offset.

layout(location = 0) in ivec2 pos;
layout(location = 1) in vec4 color;

layout(location = 0) out vec4 fillColor;

void main()
{
    gl_Position = vec4(float(pos.x) / 512.0 - 1.0, -(float(pos.y) / 256.0 - 1.0), 0.0, 1.0);
    fillColor = color;
}

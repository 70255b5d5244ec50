#version 450
// The panel texture holds premultiplied colour; the tint scales all four
// channels.

layout(location = 0) in vec2 uv;
layout(location = 1) in vec4 colour;

layout(set = 2, binding = 0) uniform sampler2D panel;

layout(location = 0) out vec4 outColor;

void main()
{
    outColor = texture(panel, uv) * colour;
}

#version 450
// The 2D replay's vertex: clip-space position, texel, colour and the words
// the fragment stage reads the console's rules from, passed through.

layout(location = 0) in vec4 position;
layout(location = 1) in vec2 texel;
layout(location = 2) in uvec4 colour;
layout(location = 3) in uint drawWord;
layout(location = 4) in uint window;
layout(location = 5) in uint palette;

layout(location = 0) out vec4 vColour;
layout(location = 1) out vec2 vTexel;
layout(location = 2) flat out uint vAttribute;
layout(location = 3) flat out uint vWindow;
layout(location = 4) flat out uint vPalette;

void main()
{
    gl_Position = position;
    vColour = vec4(colour) / 255.0;
    vTexel = texel;
    vAttribute = drawWord;
    vWindow = window;
    vPalette = palette;
}

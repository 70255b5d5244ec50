layout(std140, set = 1, binding = 0) uniform NativeCamera
{
    vec4 position;
    vec4 viewRow0;
    vec4 viewRow1;
    vec4 viewRow2;
    vec4 projection; // x scale, y scale, depth scale, depth offset
    vec4 fogColor;   // w > 0: the vertices carry CPU fog
    vec4 fogRange;   // near, far, 1 / near, 1 / near - 1 / far
} camera;

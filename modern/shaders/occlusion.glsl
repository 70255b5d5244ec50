// What the ambient-occlusion programs share: their uniform block, the main
// depth and its linear reading (sky has none).

layout(set = 3, binding = 0) uniform Occlusion {
    vec4 projection; // x, y scale; linear depth = w / (device depth - z)
    vec4 sampling;   // radius, power, fade start, fade end
    vec4 screen;     // texel size, blur step
};

const float kSkyDepth = 0.99999;

// The linear depth at st, or 0 for sky.
float LinearDepth(sampler2D depthMap, vec2 st)
{
    float d = texture(depthMap, st).r;
    return d >= kSkyDepth ? 0.0 : projection.w / (d - projection.z);
}

// Local placement of template vertices (mode 1 Euler, 2 matrix; 0 leaves
// world-space vertices alone), shared by the native and shadow vertex
// programs.
layout(std140, set = 1, binding = 2) uniform NativeLocal
{
    vec4 positionMode; // xyz translation, w mode
    vec4 scaleFog;     // xyz scale, w fog flag
    vec4 rotation0;    // mode 1 cosines, mode 2 row 0; w decal lift
    vec4 rotation1;    // mode 1 sines, mode 2 row 1
    vec4 rotation2;    // mode 2 row 2
} local;

vec3 NativeRotate(vec3 v)
{
    vec3 matrix = vec3(dot(local.rotation0.xyz, v), dot(local.rotation1.xyz, v), dot(local.rotation2.xyz, v));
    vec3 c = local.rotation0.xyz;
    vec3 s = local.rotation1.xyz;
    v.yz = vec2(v.y * c.x - v.z * s.x, v.y * s.x + v.z * c.x);
    v.xz = vec2(v.x * c.y + v.z * s.y, -v.x * s.y + v.z * c.y);
    v.xy = vec2(v.x * c.z - v.y * s.z, v.x * s.z + v.y * c.z);
    return mix(v, matrix, bvec3(local.positionMode.w > 1.5));
}

// The fog point is the placed position before the decal lift.
//
// The mode chooses by selection, never by a branch: a branch on uniform data
// alone lets the software Vulkan driver compile the program again with those
// values folded in, for every draw whose uniforms change, and keep every copy
// while the device lives (megabytes a frame).
void NativePlace(inout vec3 p, inout vec3 n, inout vec4 fog)
{
    bool placed = local.positionMode.w >= 0.5;
    vec3 q = NativeRotate(p * local.scaleFog.xyz) + local.positionMode.xyz;
    vec3 m = NativeRotate(n);
    float len = length(m);
    vec3 lift = m * (local.rotation0.w / len);
    fog = mix(fog, vec4(q, local.scaleFog.w), bvec4(placed));
    p = mix(p, q + mix(vec3(0.0), lift, bvec3(len > 0.0)), bvec3(placed));
    n = mix(n, m, bvec3(placed));
}

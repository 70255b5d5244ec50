#version 450
#extension GL_GOOGLE_include_directive : require
// Ambient occlusion from the depth alone: the pixel's view position and a
// normal from its nearer neighbours, then 16 samples over the hemisphere
// (a spiral turned by per-pixel noise) counted as hidden where the depth
// map shows a surface in front of them that is near enough to matter.
#include "occlusion.glsl"

layout(location = 0) in vec2 vUv;
layout(set = 2, binding = 0) uniform sampler2D depthMap;
layout(location = 0) out vec4 outColor;

vec3 ViewPosition(vec2 st, float z)
{
    vec2 device = vec2(2.0 * st.x - 1.0, 1.0 - 2.0 * st.y);
    return vec3(device * z / projection.xy, -z);
}

// The neighbour's depth, the centre's where it is sky.
float Neighbour(vec2 st, float centre)
{
    float z = LinearDepth(depthMap, st);
    return z > 0.0 ? z : centre;
}

// The difference toward the neighbour whose depth is nearer the centre's.
vec3 Derivative(vec3 p, vec2 step, float z)
{
    vec2 st1 = vUv + step, st0 = vUv - step;
    float z1 = Neighbour(st1, z), z0 = Neighbour(st0, z);
    return abs(z1 - z) < abs(z - z0) ? ViewPosition(st1, z1) - p : p - ViewPosition(st0, z0);
}

void main()
{
    float z = LinearDepth(depthMap, vUv);
    if (z <= 0.0) {
        outColor = vec4(1.0);
        return;
    }
    float radius = sampling.x;
    vec3 p = ViewPosition(vUv, z);
    vec3 dx = Derivative(p, vec2(screen.x, 0.0), z);
    vec3 dy = Derivative(p, vec2(0.0, screen.y), z);
    vec3 n = normalize(cross(dy, dx));
    if (dot(n, p) > 0.0) {
        n = -n;
    }
    vec3 up = abs(n.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 tangent = normalize(cross(up, n));
    vec3 bitangent = cross(n, tangent);
    float phase = fract(52.98291778564453 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715)))) *
                  6.283185307;
    float occlusion = 0.0;
    for (int i = 0; i < 16; i++) {
        float t = (float(i) + 0.5) / 16.0;
        float angle = phase + float(i) * 2.3999631;
        float ring = sqrt(t);
        vec3 direction = (tangent * cos(angle) + bitangent * sin(angle)) * ring + n * sqrt(1.0 - t);
        vec3 s = p + direction * (mix(0.15, 1.0, t * t) * radius);
        float depth = -s.z;
        if (depth <= 0.0) {
            continue;
        }
        vec2 device = s.xy * projection.xy / depth;
        vec2 st = vec2(device.x * 0.5 + 0.5, 0.5 - device.y * 0.5);
        if (any(lessThan(st, vec2(0.0))) || any(greaterThan(st, vec2(1.0)))) {
            continue;
        }
        float seen = LinearDepth(depthMap, st);
        if (seen <= 0.0) {
            continue;
        }
        float hidden = depth - seen > 0.02 * radius + 0.0005 * z ? 1.0 : 0.0;
        occlusion += hidden * smoothstep(0.0, 1.0, radius / max(abs(z - seen), 0.0001));
    }
    float visibility = pow(clamp(1.0 - occlusion / 16.0, 0.0, 1.0), sampling.y);
    float fade = 1.0 - smoothstep(sampling.z, sampling.w, z);
    outColor = vec4(vec3(mix(1.0, visibility, fade)), 1.0);
}

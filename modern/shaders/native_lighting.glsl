// Sun, shadow cascades and spot lights of the native fragment programs. The
// includer defines NATIVE_SHADOW_SLOT, the shadow atlas's sampler slot.
struct SpotLight {
    vec4 positionRange; // position, range
    vec4 directionOuter; // unit direction, cosine of the outer cone
    vec4 colorInner;    // colour, cosine of the inner cone
};

layout(std140, set = 3, binding = 0) uniform NativeSceneLight
{
    vec4 direction; // towards the sun
    vec4 ambient;
    vec4 diffuse;
    vec4 skyTop;
    vec4 skyHorizon;
    vec4 skyBottom;
    vec4 shadowParams; // x cascade count, y one atlas texel in texture coordinates
    vec4 shadowTexel;  // world size of a texel, one per cascade
    vec4 shadowRows[12];
    vec4 spotCount;
    SpotLight spots[72];
} light;

layout(set = 2, binding = NATIVE_SHADOW_SLOT) uniform sampler2DShadow shadowAtlas;

const int kNativeCascades = 4;
const int kNativeSpots = 72;

// The native programs never branch, nor bound a loop, on uniform data alone:
// the software Vulkan driver would fold those values into the program and
// compile it again for every draw whose uniforms change, keeping each copy
// while the device lives. Such choices are selections (mix with a boolean);
// a loop count from the light block is also bounded by the atlas's width,
// raised to the limit so that it never cuts the count (the atlas is only 2
// texels wide with shadows off).
int NativeLoopCount(float value, int limit)
{
    return min(clamp(int(floor(value)), 0, limit), max(textureSize(shadowAtlas, 0).x, limit));
}

// A zero vector stays zero instead of turning into NaN.
vec3 NativeSafeNormalize(vec3 v)
{
    float len2 = dot(v, v);
    return mix(vec3(0.0), v * inversesqrt(len2), bvec3(len2 > 0.0));
}

vec3 NativeSurfaceNormal(vec3 normal)
{
    return dot(normal, normal) <= 0.000001 ? vec3(0.0, 1.0, 0.0) : normalize(normal);
}

// One cascade's 3 x 3 tent of comparisons; -1 when the point lies outside
// the cascade's tile (a point on the border included) or its depth range.
float NativeCascade(int c, vec3 p, vec3 n, vec3 l, out float edge)
{
    float nl = dot(n, l);
    float s = sqrt(max(1.0 - nl * nl, 0.0));
    vec3 q = p + n * (light.shadowTexel[c] * 1.5 * s);
    vec4 row0 = light.shadowRows[3 * c];
    vec4 row1 = light.shadowRows[3 * c + 1];
    vec4 row2 = light.shadowRows[3 * c + 2];
    vec2 a = vec2(dot(row0.xyz, q) + row0.w, dot(row1.xyz, q) + row1.w);
    float z = dot(row2.xyz, q) + row2.w;
    vec2 t = 2.0 * a - vec2(float(c & 1), float(c >> 1));
    edge = min(min(t.x, t.y), min(1.0 - t.x, 1.0 - t.y));
    if (edge <= 0.0 || z <= 0.0 || z >= 1.0) {
        return -1.0;
    }
    z -= 0.00012;
    float sum = 0.0;
    for (int j = -1; j <= 1; j++) {
        for (int i = -1; i <= 1; i++) {
            float weight = (i == 0 ? 2.0 : 1.0) * (j == 0 ? 2.0 : 1.0);
            vec2 at = a + vec2(float(i), float(j)) * light.shadowParams.y;
            sum += weight * texture(shadowAtlas, vec3(at, z));
        }
    }
    return sum / 16.0;
}

// The first cascade that holds the point, blended toward the next one (or
// toward lit) inside its 0.08 border; lit when none holds it.
float NativeSunVisibility(vec3 p, vec3 n, vec3 l)
{
    int count = NativeLoopCount(light.shadowParams.x + 0.5, kNativeCascades);
    for (int c = 0; c < count; c++) {
        float edge;
        float v = NativeCascade(c, p, n, l, edge);
        if (v < 0.0) {
            continue;
        }
        float blend = 1.0 - smoothstep(0.0, 0.08, edge);
        if (blend > 0.0) {
            float next = 1.0;
            if (c + 1 < count) {
                float nextEdge;
                float lookup = NativeCascade(c + 1, p, n, l, nextEdge);
                next = lookup < 0.0 ? 1.0 : lookup;
            }
            v = mix(v, next, blend);
        }
        return v;
    }
    return 1.0;
}

// Sum of the spot lights, compressed per channel to S / (1 + S). A cone
// whose inner cosine is not above the outer one has a hard edge.
vec3 NativeSpotLight(vec3 p, vec3 n)
{
    int count = NativeLoopCount(light.spotCount.x, kNativeSpots);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < count; i++) {
        SpotLight spot = light.spots[i];
        vec3 o = p - spot.positionRange.xyz;
        float o2 = dot(o, o);
        float range2 = spot.positionRange.w * spot.positionRange.w;
        if (o2 >= range2 || o2 < 0.000001 || dot(n, -o) <= 0.0) {
            continue;
        }
        vec3 dir = o * inversesqrt(o2);
        float cone = dot(dir, spot.directionOuter.xyz);
        float cosOuter = spot.directionOuter.w;
        float cosInner = spot.colorInner.w;
        if (cone <= cosOuter) {
            continue;
        }
        float edge = mix(1.0, smoothstep(cosOuter, cosInner, cone), cosInner > cosOuter);
        float fall = 1.0 - o2 / range2;
        sum += spot.colorInner.rgb * (edge * fall * fall * max(dot(n, -dir), 0.0));
    }
    return sum / (1.0 + sum);
}

// Sun and ambient light of a surface with lighting m and visibility v,
// never below 0.18 per channel, washed to 1 by the fog.
vec3 NativeSunLight(float m, vec3 environment, float diffuse, float v, float fogWeight)
{
    vec3 lit = environment * (light.ambient.rgb * mix(0.55, 1.0, v) + light.diffuse.rgb * diffuse * mix(0.1, 1.0, v));
    vec3 result = mix(vec3(1.0), lit, m);
    result *= mix(1.0, mix(0.66, 1.0, v), m);
    result = max(result, vec3(0.18));
    return mix(result, vec3(1.0), fogWeight);
}

float NativeVisibility(float reception, float m, float fogWeight, vec3 p, vec3 n, vec3 l)
{
    return (reception > 0.5 && m > 0.0 && fogWeight < 1.0) ? NativeSunVisibility(p, n, l) : 1.0;
}

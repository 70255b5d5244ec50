#version 450
#extension GL_GOOGLE_include_directive : require
// Textured native surfaces: the untextured program's light on a
// premultiplied texture, GGX specular and a sky reflection under the coat,
// spots, emission and the car's lamp patches.
#define NATIVE_VARYING in
#define NATIVE_SHADOW_SLOT 1
#include "native_interface.glsl"
#include "native_lighting.glsl"
#include "native_depth.glsl"

struct LampPatch {
    vec4 bounds;   // umin, vmin, umax, vmax
    vec4 emission; // rgb; w 1 circular lens, 0 rectangle
};

layout(std140, set = 3, binding = 1) uniform NativeMaterial
{
    vec4 baseColor;
    vec4 emissiveAndShading; // w: 1 lit, 0 unlit, -1 the instance's lighting
    vec4 surface;            // roughness, metallic, alpha mode, coat strength
    LampPatch lamps[8];
} material;

layout(set = 2, binding = 0) uniform sampler2D materialTexture;

#include "native_material_texel.glsl"

layout(location = 0) out vec4 outColor;

const float kPi = 3.14159265;
const int kLampPatches = 8;

float Pow5(float x)
{
    return x * x * x * x * x;
}

vec3 SkyColour(vec3 r)
{
    if (r.y >= 0.0) {
        return mix(light.skyHorizon.rgb, light.skyTop.rgb, smoothstep(0.0, 0.8, r.y));
    }
    return mix(light.skyHorizon.rgb, light.skyBottom.rgb, smoothstep(0.0, 0.55, -r.y));
}

vec3 LampEmission(vec2 uv)
{
    vec3 sum = vec3(0.0);
    for (int i = 0; i < kLampPatches; i++) {
        vec4 b = material.lamps[i].bounds;
        if (uv.x < b.x || uv.x >= b.z || uv.y < b.y || uv.y >= b.w) {
            continue;
        }
        vec2 centre = (b.xy + b.zw) * 0.5;
        vec2 q = (uv - centre) / max((b.zw - b.xy) * 0.5, vec2(0.00001));
        if (all(bvec2(material.lamps[i].emission.w > 0.5, dot(q, q) > 1.0))) {
            continue; // outside a circular lens
        }
        sum += material.lamps[i].emission.rgb;
    }
    return sum;
}

void main()
{
    vec4 texel = NativeMaterialTexel(materialTexture, vUv);
    float alphaMode = material.surface.z;
    bool masked = all(bvec2(alphaMode > 1.5, alphaMode < 2.5));
    if (any(bvec2(all(bvec2(masked, texel.a < 0.5)), texel.a <= 0.001))) {
        discard;
    }
    texel.rgb /= texel.a;

    vec3 n = NativeSurfaceNormal(vNormal);
    vec3 l = NativeSafeNormalize(light.direction.xyz);
    vec3 toEye = NativeSafeNormalize(vViewDirection);
    float diffuse = max(dot(n, l), 0.0);
    float m = mix(vShading.x, material.emissiveAndShading.w, material.emissiveAndShading.w >= 0.0);
    float fogWeight = vFog.w;
    float v = NativeVisibility(vShading.y, m, fogWeight, vWorldPosition, n, l);
    vec3 sun = NativeSunLight(m, vEnvironment, diffuse, v, fogWeight);
    vec3 fogged = mix(vColor.rgb, vFog.rgb, fogWeight);
    vec3 modulation = min(2.0 * fogged, vec3(1.0));
    vec3 albedo = texel.rgb * material.baseColor.rgb;
    vec3 base = albedo * modulation * sun;

    float r = clamp(material.surface.x, 0.0, 1.0);
    float metal = clamp(material.surface.y, 0.0, 1.0);
    float coat = smoothstep(0.18, 0.55, 1.0 - r) * min(material.surface.w, 1.0);
    vec3 h = NativeSafeNormalize(l + toEye);
    float ndl = max(dot(n, l), 0.0);
    float ndv = max(dot(n, toEye), 0.001);
    float ndh = max(dot(n, h), 0.0);
    float vdh = max(dot(toEye, h), 0.0);

    vec3 spec0 = mix(vec3(0.06), albedo, metal);
    vec3 fresnel = spec0 + (1.0 - spec0) * Pow5(1.0 - vdh);
    float alpha = max(r * r, 0.025);
    float alpha2 = alpha * alpha;
    float lobe = ndh * ndh * (alpha2 - 1.0) + 1.0;
    float distribution = alpha2 / max(kPi * lobe * lobe, 0.0001);
    float k = (r + 1.0) * (r + 1.0) * 0.125;
    float geometry = ndv / (ndv * (1.0 - k) + k) * ndl / (ndl * (1.0 - k) + k);
    vec3 direct = light.diffuse.rgb * fresnel * (distribution * geometry * ndl / max(4.0 * ndv * ndl, 0.001));

    float zone = smoothstep(0.3, 0.85, min(vEnvironment.r, min(vEnvironment.g, vEnvironment.b)));
    float strength = coat * zone * mix(0.03, 0.18, Pow5(1.0 - ndv)) * mix(0.85, 1.15, metal);
    vec3 sky = SkyColour(reflect(-toEye, n));
    vec3 reflected = mix(vec3(dot(sky, vec3(0.2126, 0.7152, 0.0722))), sky, 0.65);
    base = mix(base, reflected, clamp(strength, 0.0, 0.85) * (1.0 - fogWeight));

    vec3 specular = m >= 0.001 ? direct * coat * zone : vec3(0.0);
    base += albedo * modulation * NativeSpotLight(vWorldPosition, n) * (1.0 - fogWeight);
    vec3 emissive = texel.rgb * material.emissiveAndShading.rgb + LampEmission(vUv);
    outColor = vec4(base + (specular + emissive) * (1.0 - fogWeight), texel.a * vColor.a * material.baseColor.a);
    gl_FragDepth = NativeFragmentDepth();
}

/*
 * Computes reference colours for three kinds of pixel: a plain vertex-coloured surface, a textured
 * material surface, and a sky pixel. Both surface paths share the sun term, which scales ambient
 * and diffuse light by a shadow visibility found by filtered depth comparisons in a 2x2 atlas of
 * cascades, then add tone-mapped spot light and mix toward the fog colour. The textured path also
 * adds a specular lobe, a coat reflection of the sky gradient and emissive lamp patches, and
 * writes -1 to every channel for a discarded texel. The sky path builds the view ray, picks a
 * gradient colour and overlays a panorama texel.
 */
#include "tests/modern/native_reference.h"

#include <math.h>

namespace zvnative {

namespace {

// Small float vector; multiplying two of them is per-channel, not a dot product.
struct V3 {
    float x, y, z;
};

V3 Load(const float *v)
{
    return {v[0], v[1], v[2]};
}
V3 operator+(V3 a, V3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
V3 operator*(V3 a, V3 b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
float Dot(V3 a, V3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 Splat(float s)
{
    return {s, s, s};
}
// Unclamped linear blend: t=0 gives a, t=1 gives b.
V3 Mix(V3 a, V3 b, float t)
{
    return a + (b - a) * t;
}
float Mix(float a, float b, float t)
{
    return a + (b - a) * t;
}
float Clamp(float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}
// Hermite step clamped to [0,1]; with a=0, b=0.08, x=0.04 it gives t=0.5 and returns 0.5.
float Smoothstep(float a, float b, float x)
{
    float t = Clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
// A zero vector stays zero instead of becoming NaN.
V3 Normalised(V3 v)
{
    float len2 = Dot(v, v);
    return len2 > 0.0f ? v * (1.0f / sqrtf(len2)) : Splat(0.0f);
}
// Normals of near-zero length fall back to straight up so shading still has a direction.
V3 SurfaceNormal(const float *normal)
{
    V3 n = Load(normal);
    return Dot(n, n) <= 0.000001f ? V3{0, 1, 0} : Normalised(n);
}
float Pow5(float x)
{
    return x * x * x * x * x;
}

// A comparison sample: the four nearest texels' results, weighted bilinearly.
float Compare(const ReferenceAtlas &atlas, float u, float v, float z)
{
    // Texel centres sit at half steps: with side 4 and u=0.5, x=1.5, so texels 1 and 2 get weight
    // 0.5 each; the clamps keep edge taps inside 0..side-1.
    float x = u * (float)atlas.side - 0.5f;
    float y = v * (float)atlas.side - 0.5f;
    float x0 = floorf(x), y0 = floorf(y);
    float fx = x - x0, fy = y - y0;
    float sum = 0.0f;
    for (int j = 0; j < 2; j++) {
        for (int i = 0; i < 2; i++) {
            int tx = (int)Clamp(x0 + (float)i, 0.0f, (float)atlas.side - 1.0f);
            int ty = (int)Clamp(y0 + (float)j, 0.0f, (float)atlas.side - 1.0f);
            float stored = (*atlas.depths)[(size_t)ty * atlas.side + (size_t)tx];
            float weight = (i ? fx : 1.0f - fx) * (j ? fy : 1.0f - fy);
            sum += weight * (z <= stored ? 1.0f : 0.0f);
        }
    }
    return sum;
}

// Returns -1 when the point falls outside cascade c's tile or depth range; edge is written in
// every case.
float Cascade(const NativeSceneLight &light, const ReferenceAtlas &atlas, int c, V3 p, V3 n, V3 l, float *edge)
{
    float nl = Dot(n, l);
    // s is the sine of the angle between normal and light, so the normal offset is zero for
    // head-on light and largest at grazing angles.
    float s = sqrtf(fmaxf(1.0f - nl * nl, 0.0f));
    V3 q = p + n * (light.shadowTexel[c] * 1.5f * s);
    const float *r0 = light.shadowRows[3 * c];
    const float *r1 = light.shadowRows[3 * c + 1];
    const float *r2 = light.shadowRows[3 * c + 2];
    float a[2] = {Dot(Load(r0), q) + r0[3], Dot(Load(r1), q) + r1[3]};
    float z = Dot(Load(r2), q) + r2[3];
    // Cascade c uses the atlas quarter offset by c&1 across and c>>1 down; with c=3 and
    // a=(0.75,0.6), t=(0.5,0.2) and edge=0.2.
    float t[2] = {2.0f * a[0] - (float)(c & 1), 2.0f * a[1] - (float)(c >> 1)};
    *edge = fminf(fminf(t[0], t[1]), fminf(1.0f - t[0], 1.0f - t[1]));
    if (*edge <= 0.0f || z <= 0.0f || z >= 1.0f) {
        return -1.0f;
    }
    z -= 0.00012f;
    float sum = 0.0f;
    for (int j = -1; j <= 1; j++) {
        for (int i = -1; i <= 1; i++) {
            // Tent weights 1,2,1 in each axis sum to 16, so the division keeps visibility in
            // [0,1].
            float weight = (i == 0 ? 2.0f : 1.0f) * (j == 0 ? 2.0f : 1.0f);
            sum += weight * Compare(atlas, a[0] + (float)i * light.shadowParams[1], a[1] + (float)j * light.shadowParams[1], z);
        }
    }
    return sum / 16.0f;
}

float SunVisibility(const NativeSceneLight &light, const ReferenceAtlas &atlas, V3 p, V3 n, V3 l)
{
    // The cascade count is shadowParams[0] rounded and clamped to 0..kNativeCascades.
    int count = (int)Clamp(floorf(light.shadowParams[0] + 0.5f), 0.0f, (float)kNativeCascades);
    // The first cascade that covers the point decides; a point covered by none is fully lit.
    for (int c = 0; c < count; c++) {
        float edge;
        float v = Cascade(light, atlas, c, p, n, l, &edge);
        if (v < 0.0f) {
            continue;
        }
        // Within 0.08 of the tile edge the result fades toward the next cascade: edge 0.04 gives
        // blend 0.5. A missing or non-covering next cascade counts as lit.
        float blend = 1.0f - Smoothstep(0.0f, 0.08f, edge);
        if (blend > 0.0f) {
            float next = 1.0f;
            if (c + 1 < count) {
                float nextEdge;
                float lookup = Cascade(light, atlas, c + 1, p, n, l, &nextEdge);
                next = lookup < 0.0f ? 1.0f : lookup;
            }
            v = Mix(v, next, blend);
        }
        return v;
    }
    return 1.0f;
}

V3 Spots(const NativeSceneLight &light, V3 p, V3 n)
{
    int count = (int)Clamp(floorf(light.spotCount[0]), 0.0f, (float)kNativeSpotLights);
    V3 sum = Splat(0.0f);
    for (int i = 0; i < count; i++) {
        const NativeSpotLight &spot = light.spots[i];
        V3 o = p - Load(spot.positionRange);
        float o2 = Dot(o, o);
        float range2 = spot.positionRange[3] * spot.positionRange[3];
        // Skips lights out of range, exactly at the point, or on the back side of the surface.
        if (o2 >= range2 || o2 < 0.000001f || Dot(n, o * -1.0f) <= 0.0f) {
            continue;
        }
        V3 dir = o * (1.0f / sqrtf(o2));
        float cone = Dot(dir, Load(spot.directionOuter));
        float cosOuter = spot.directionOuter[3], cosInner = spot.colorInner[3];
        if (cone <= cosOuter) {
            continue;
        }
        // When the inner cosine is not above the outer one the cone edge is hard.
        float edge = cosInner > cosOuter ? Smoothstep(cosOuter, cosInner, cone) : 1.0f;
        // Falls to zero at the range: at half range fall=0.75, squared 0.5625.
        float fall = 1.0f - o2 / range2;
        sum = sum + Load(spot.colorInner) * (edge * fall * fall * fmaxf(Dot(n, dir * -1.0f), 0.0f));
    }
    // x/(1+x) keeps each channel below 1; a sum of 1 becomes 0.5.
    return {sum.x / (1.0f + sum.x), sum.y / (1.0f + sum.y), sum.z / (1.0f + sum.z)};
}

V3 SunLight(const NativeSceneLight &light, float m, V3 environment, float diffuse, float v, float fogWeight)
{
    // Shadow dims ambient to 55% and diffuse to 10% of their lit values.
    V3 lit = environment * (Load(light.ambient) * Mix(0.55f, 1.0f, v) + Load(light.diffuse) * (diffuse * Mix(0.1f, 1.0f, v)));
    // m=0 leaves a factor of 1, so unlit surfaces keep their colour; the result is floored at 0.18
    // per channel, then fog pulls it toward 1.
    V3 result = Mix(Splat(1.0f), lit, m) * Mix(1.0f, Mix(0.66f, 1.0f, v), m);
    result = {fmaxf(result.x, 0.18f), fmaxf(result.y, 0.18f), fmaxf(result.z, 0.18f)};
    return Mix(result, Splat(1.0f), fogWeight);
}

float Visibility(const NativeSceneLight &light, const ReferenceAtlas &atlas, const PixelInputs &in, float m, V3 n, V3 l)
{
    // Shadow lookups happen only for receiving, lit surfaces that are not fully fogged.
    return (in.reception > 0.5f && m > 0.0f && in.fog[3] < 1.0f) ? SunVisibility(light, atlas, Load(in.worldPosition), n, l)
                                                                 : 1.0f;
}

// Nearest-texel lookup, clamped to the image, bytes scaled to [0,1].
void Texel(const ReferenceTexture &texture, float u, float v, float out[4])
{
    int x = (int)Clamp(floorf(u * (float)texture.w), 0.0f, (float)texture.w - 1.0f);
    int y = (int)Clamp(floorf(v * (float)texture.h), 0.0f, (float)texture.h - 1.0f);
    const uint8_t *texel = &(*texture.texels)[((size_t)y * texture.w + (size_t)x) * 4];
    for (int k = 0; k < 4; k++) {
        out[k] = (float)texel[k] / 255.0f;
    }
}

} // namespace

void ReferenceShadeColor(const NativeSceneLight &light, const ReferenceAtlas &atlas, const PixelInputs &in, float out[4])
{
    V3 n = SurfaceNormal(in.normal);
    V3 l = Normalised(Load(light.direction));
    float diffuse = fmaxf(Dot(n, l), 0.0f);
    V3 colour = Load(in.color);
    V3 fogged = Mix(colour, Load(in.fog), in.fog[3]);
    float v = Visibility(light, atlas, in, in.lighting, n, l);
    V3 sun = SunLight(light, in.lighting, Load(in.environment), diffuse, v, in.fog[3]);
    // Spot light uses the unfogged colour and fades with the fog weight.
    V3 result = fogged * sun + colour * Spots(light, Load(in.worldPosition), n) * (1.0f - in.fog[3]);
    out[0] = result.x;
    out[1] = result.y;
    out[2] = result.z;
    out[3] = in.color[3];
}

void ReferenceShadeTextured(const NativeSceneLight &light, const NativeMaterial &material,
                            const ReferenceTexture &texture, const ReferenceAtlas &atlas, const PixelInputs &in,
                            float out[4])
{
    float texel[4];
    Texel(texture, in.uv[0], in.uv[1], texel);
    float alphaMode = material.surface[2];
    // An alpha mode near 2 cuts at alpha 0.5; any texel with alpha at or below 0.001 is dropped,
    // and -1 marks the dropped pixel.
    bool masked = alphaMode > 1.5f && alphaMode < 2.5f;
    if ((masked && texel[3] < 0.5f) || texel[3] <= 0.001f) {
        out[0] = out[1] = out[2] = out[3] = -1.0f;
        return;
    }
    // Undoes premultiplied alpha; the check above keeps texel[3] above 0.001.
    V3 rgb = Load(texel) * (1.0f / texel[3]);
    V3 n = SurfaceNormal(in.normal);
    V3 l = Normalised(Load(light.direction));
    V3 toEye = Normalised(Load(in.viewDirection));
    float diffuse = fmaxf(Dot(n, l), 0.0f);
    // A negative material shading value defers to the per-pixel lighting.
    float m = material.emissiveAndShading[3] >= 0.0f ? material.emissiveAndShading[3] : in.lighting;
    float fogWeight = in.fog[3];
    float v = Visibility(light, atlas, in, m, n, l);
    V3 sun = SunLight(light, m, Load(in.environment), diffuse, v, fogWeight);
    V3 fogged = Mix(Load(in.color), Load(in.fog), fogWeight);
    // Vertex colour is doubled and capped, so 0.5 is neutral and 0.25 halves the albedo.
    V3 modulation = {fminf(2.0f * fogged.x, 1.0f), fminf(2.0f * fogged.y, 1.0f), fminf(2.0f * fogged.z, 1.0f)};
    V3 albedo = rgb * Load(material.baseColor);
    V3 base = albedo * modulation * sun;

    float r = Clamp(material.surface[0], 0.0f, 1.0f);
    float metal = Clamp(material.surface[1], 0.0f, 1.0f);
    // Full coat when roughness is 0.45 or less, none from 0.82, scaled by surface[3] capped at 1.
    float coat = Smoothstep(0.18f, 0.55f, 1.0f - r) * fminf(material.surface[3], 1.0f);
    V3 h = Normalised(l + toEye);
    float ndl = fmaxf(Dot(n, l), 0.0f);
    float ndv = fmaxf(Dot(n, toEye), 0.001f);
    float ndh = fmaxf(Dot(n, h), 0.0f);
    float vdh = fmaxf(Dot(toEye, h), 0.0f);
    // Microfacet lobe with Schlick-form Fresnel from 0.06 (non-metal) to albedo (metal); r=0.5
    // gives alpha 0.25 and k 0.28125.
    V3 spec0 = Mix(Splat(0.06f), albedo, metal);
    V3 fresnel = spec0 + (Splat(1.0f) - spec0) * Pow5(1.0f - vdh);
    float alpha = fmaxf(r * r, 0.025f);
    float alpha2 = alpha * alpha;
    float lobe = ndh * ndh * (alpha2 - 1.0f) + 1.0f;
    float distribution = alpha2 / fmaxf(3.14159265f * lobe * lobe, 0.0001f);
    float k = (r + 1.0f) * (r + 1.0f) * 0.125f;
    float geometry = ndv / (ndv * (1.0f - k) + k) * ndl / (ndl * (1.0f - k) + k);
    V3 direct = Load(light.diffuse) * fresnel * (distribution * geometry * ndl / fmaxf(4.0f * ndv * ndl, 0.001f));

    V3 env = Load(in.environment);
    // The coat reflection appears only where the darkest environment channel exceeds 0.3, fully
    // above 0.85.
    float zone = Smoothstep(0.3f, 0.85f, fminf(env.x, fminf(env.y, env.z)));
    float strength = coat * zone * Mix(0.03f, 0.18f, Pow5(1.0f - ndv)) * Mix(0.85f, 1.15f, metal);
    V3 reflected = (n * (2.0f * Dot(n, toEye))) - toEye; // reflect(-V, n)
    // Upward reflections blend horizon to top over y 0..0.8, downward ones horizon to bottom over
    // 0..0.55.
    V3 sky = reflected.y >= 0.0f ? Mix(Load(light.skyHorizon), Load(light.skyTop), Smoothstep(0.0f, 0.8f, reflected.y))
                                 : Mix(Load(light.skyHorizon), Load(light.skyBottom), Smoothstep(0.0f, 0.55f, -reflected.y));
    float luminance = Dot(sky, V3{0.2126f, 0.7152f, 0.0722f});
    // Reflection weight is capped at 0.85, mixes 65% sky with 35% grey of equal luminance, and
    // fades with fog.
    base = Mix(base, Mix(Splat(luminance), sky, 0.65f), Clamp(strength, 0.0f, 0.85f) * (1.0f - fogWeight));

    // Direct highlights appear only on lit surfaces and scale with coat and zone.
    V3 specular = m >= 0.001f ? direct * (coat * zone) : Splat(0.0f);
    base = base + albedo * modulation * Spots(light, Load(in.worldPosition), n) * (1.0f - fogWeight);
    V3 emissive = rgb * Load(material.emissiveAndShading);
    // Each lamp adds emission inside its half-open uv rectangle; emission[3] above 0.5 limits it
    // to the inscribed ellipse, so a corner (qx=qy=1, sum 2) is skipped.
    for (const NativeLampPatch &lamp : material.lamps) {
        const float *b = lamp.bounds;
        if (in.uv[0] < b[0] || in.uv[0] >= b[2] || in.uv[1] < b[1] || in.uv[1] >= b[3]) {
            continue;
        }
        if (lamp.emission[3] > 0.5f) {
            float qx = (in.uv[0] - (b[0] + b[2]) * 0.5f) / fmaxf((b[2] - b[0]) * 0.5f, 0.00001f);
            float qy = (in.uv[1] - (b[1] + b[3]) * 0.5f) / fmaxf((b[3] - b[1]) * 0.5f, 0.00001f);
            if (qx * qx + qy * qy > 1.0f) {
                continue;
            }
        }
        emissive = emissive + Load(lamp.emission);
    }
    V3 result = base + (specular + emissive) * (1.0f - fogWeight);
    out[0] = result.x;
    out[1] = result.y;
    out[2] = result.z;
    // Alpha multiplies texel, vertex and material alpha.
    out[3] = texel[3] * in.color[3] * material.baseColor[3];
}

void ReferenceSky(const NativeCamera &camera, const NativeSkyColors &sky, const ReferenceTexture &panorama, uint32_t x,
                  uint32_t y, uint32_t w, uint32_t h, float out[3])
{
    // The vertex program's ray, linear across the target (clip y up).
    float cx = 2.0f * ((float)x + 0.5f) / (float)w - 1.0f;
    // Pixel centres in clip space; row 0 maps near +1.
    float cy = 1.0f - 2.0f * ((float)y + 0.5f) / (float)h;
    // Inverse projection scales the first two view rows, and the third row is subtracted as the
    // forward axis.
    V3 d = Normalised(Load(camera.viewRow0) * (cx / camera.projection[0]) + Load(camera.viewRow1) * (cy / camera.projection[1]) -
                      Load(camera.viewRow2));
    // Below the horizon stays the bottom colour; above it two gradient stages blend up to the top
    // colour.
    V3 colour = Load(sky.bottom);
    if (d.y >= 0.0f) {
        colour = Mix(Load(sky.horizon), Load(sky.middle), Smoothstep(0.0f, 0.2f, d.y));
        colour = Mix(colour, Load(sky.top), Smoothstep(0.2f, 0.7f, d.y));
    }
    float height = sky.gridParams[3];
    // Pixel rows scale to a 240-unit height; a height of 0 or less gives scale 0 and marks the
    // grid invalid.
    float scale = height > 0.0f ? 240.0f / height : 0.0f;
    float px = ((float)x + 0.5f) * scale - (sky.gridOrigin[3] - 320.0f) * 0.5f;
    float py = ((float)y + 0.5f) * scale;
    // When gridParams[2] is near 1 the grid origin comes from gridParams instead of gridOrigin.
    bool singleRow = fabsf(sky.gridParams[2] - 1.0f) < 0.5f;
    float relX = px - (singleRow ? sky.gridParams[0] : sky.gridOrigin[0]);
    float relY = py - (singleRow ? sky.gridParams[1] : sky.gridOrigin[1]);
    const float *c = sky.gridBasis;
    // band solves the 2x2 basis for the second coordinate; an invalid determinant divides by 1 and
    // the mask below hides the result.
    float det = c[0] * c[3] - c[1] * c[2];
    bool valid = fabsf(det) >= 0.0001f && height > 0.0f;
    float band = (c[0] * relY - c[1] * relX) / (valid ? det : 1.0f);
    float v = band - floorf(band);
    // Panoramas taller than 128 hold two rows chosen by band parity: band 0.25 gives v 0.125, band
    // -0.25 gives row 1 and v 0.875.
    if (panorama.h > 128) {
        float row = -floorf(band);
        v = (row - 2.0f * floorf(row / 2.0f) + (band - floorf(band))) * 0.5f;
    }
    // A vertical ray gets angle 0; 0.63661975 is 2/pi, so u wraps once per quarter turn.
    float angle = sqrtf(d.x * d.x + d.z * d.z) < 0.000001f ? 0.0f : atan2f(d.x, -d.z);
    float u = angle * 0.63661975f + 0.3125f;
    u -= floorf(u);
    float texel[4];
    Texel(panorama, u, v, texel);
    // The panorama shows only above the horizon on a valid grid and, in single-row mode, within
    // band 0..1; its weight is texel alpha times sky.bottom[3].
    bool inBand = !singleRow || (band >= 0.0f && band <= 1.0f);
    float mask = (inBand && d.y >= 0.0f && valid) ? 1.0f : 0.0f;
    V3 result = Mix(colour, Load(texel), texel[3] * sky.bottom[3] * mask);
    out[0] = result.x;
    out[1] = result.y;
    out[2] = result.z;
}

} // namespace zvnative

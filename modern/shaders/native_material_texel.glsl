// A material texel read with its footprint bounded. Anisotropic filtering
// covers at most kNativeAnisotropy texels of the coarsest uploaded level
// along a footprint; a longer one gains nothing, but the software Vulkan
// driver walks every texel inside it (seconds a frame for a far or grazing
// surface), and it takes the footprint from the coordinates' change across
// the 2 x 2 pixel quad even when gradients are given. So where that change
// exceeds the reach, the quad's coordinates are drawn towards the quad's
// centre until it does not; elsewhere they are read as they are.
const float kNativeAnisotropy = 8.0;

vec4 NativeMaterialTexel(sampler2D image, vec2 uv)
{
    vec2 size = vec2(textureSize(image, 0));
    float reach = kNativeAnisotropy * exp2(float(textureQueryLevels(image) - 1));
    // Coarse differences are the same for the whole quad, and so is the
    // scale; the quad's centre is found through them.
    vec2 dx = dFdxCoarse(uv);
    vec2 dy = dFdyCoarse(uv);
    float footprint = max(length(dx * size), length(dy * size));
    float scale = min(1.0, reach / max(footprint, 0.000001));
    bvec2 odd = greaterThan(mod(floor(gl_FragCoord.xy), 2.0), vec2(0.5));
    vec2 centre = uv + mix(dx, -dx, bvec2(odd.x)) * 0.5 + mix(dy, -dy, bvec2(odd.y)) * 0.5;
    vec2 drawn = centre + (uv - centre) * scale;
    return texture(image, mix(drawn, uv, bvec2(scale >= 1.0)));
}

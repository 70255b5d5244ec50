// A material texel read with its footprint bounded. Anisotropic filtering
// covers at most kNativeAnisotropy texels of the coarsest uploaded level
// along a footprint; a longer one gains nothing, but the software Vulkan
// driver walks every texel inside it (seconds a frame for a far or grazing
// surface), and it takes the footprint from the coordinates' change across
// the 2 x 2 pixel quad even when gradients are given. So where the quad's
// change exceeds the reach, its coordinates are drawn towards the quad's
// centre until it does not; elsewhere they are read as they are.
//
// The scale and the centre must be the same for the four pixels, or the
// drawn coordinates differ by more than the scaled change: in perspective
// the two rows of a quad change differently (without bound near a plane's
// horizon), and that driver gives every derivative per row or column, the
// coarse ones too. A fine difference across x of a fine difference across
// y is one value for the whole quad; taken of values signed + - - + over
// the quad's pixels it is their sum. The scale comes from the mean of the
// four footprints, so a quad whose pixels differ reaches at most four times
// as far. Where a device gives coarse values for fine differences the sums
// are 0 and every read is left as it is.
const float kNativeAnisotropy = 8.0;

vec4 NativeMaterialTexel(sampler2D image, vec2 uv)
{
    vec2 size = vec2(textureSize(image, 0));
    float reach = kNativeAnisotropy * exp2(float(textureQueryLevels(image) - 1));
    // Clamped to the edge, a coordinate reads the same texels anywhere
    // outside [0, 1]; within [-1, 2] (and 0.5 for one that is not a number,
    // from a helper pixel past a horizon) the quad's sums stay finite and
    // exact to far below a texel.
    vec2 at = mix(clamp(uv, -1.0, 2.0), vec2(0.5), isnan(uv));
    bvec2 odd = greaterThan(mod(floor(gl_FragCoord.xy), 2.0), vec2(0.5));
    float parity = odd.x == odd.y ? 1.0 : -1.0;
    float footprint = max(length(dFdxFine(at) * size), length(dFdyFine(at) * size));
    float meanFootprint = abs(dFdxFine(dFdyFine(parity * footprint))) * 0.25;
    vec2 centre = dFdxFine(dFdyFine(parity * at)) * 0.25;
    float scale = min(1.0, reach / max(meanFootprint, 0.000001));
    vec2 drawn = centre + (at - centre) * scale;
    return texture(image, mix(drawn, at, bvec2(scale >= 1.0)));
}

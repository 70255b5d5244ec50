// The depth bias of a native fragment: the smaller of the legacy shift (a
// fixed share of the window depth, bias / 2^20) and one bounded by a
// quarter of the bias in world units, with the bias's sign. Worked at the
// fragment's own view depth, so two faces on one plane keep the order of
// their biases at every pixel, however large or wherever their corners.
float NativeFragmentDepth()
{
    float d = 1.0 / gl_FragCoord.w;
    float bias = vDepthBias.x;
    float world = bias * 0.25;
    float legacy = bias / 1048576.0;
    float bounded = (vDepthBias.y * world) / (max(d + world, 1.0) * d);
    return clamp(gl_FragCoord.z + sign(bias) * min(abs(legacy), abs(bounded)), 0.0, 1.0);
}

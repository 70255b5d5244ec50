#version 450
// The sky: a four-colour gradient and the cloud panorama laid on the rows
// of the console's sky tile grid.
layout(location = 0) in vec3 vDirection;

layout(std140, set = 3, binding = 0) uniform NativeSkyColors
{
    vec4 top;
    vec4 middle;
    vec4 horizon;
    vec4 bottom;     // w scales the panorama's opacity
    vec4 gridOrigin; // row-grid anchor xy, tile column, 240 x aspect
    vec4 gridBasis;  // column step xy, row step xy
    vec4 gridParams; // single-row anchor xy, 1 single row, target height
} sky;

layout(set = 2, binding = 0) uniform sampler2D panorama;

layout(location = 0) out vec4 outColor;

void main()
{
    vec3 d = normalize(vDirection);
    float h = d.y;
    vec3 colour = sky.bottom.rgb;
    if (h >= 0.0) {
        colour = mix(sky.horizon.rgb, sky.middle.rgb, smoothstep(0.0, 0.2, h));
        colour = mix(colour, sky.top.rgb, smoothstep(0.2, 0.7, h));
    }

    // The pixel on a 240-line console screen counted from the top, as the
    // console's sky rows are.
    float height = sky.gridParams.w;
    // A choice on the sky's uniforms alone is a selection, never a branch:
    // the software Vulkan driver compiles a program again for every change
    // of the uniforms its branches read.
    float scale = mix(0.0, 240.0 / height, height > 0.0);
    vec2 console = vec2(gl_FragCoord.x * scale - (sky.gridOrigin.w - 320.0) * 0.5, gl_FragCoord.y * scale);

    bool singleRow = abs(sky.gridParams.z - 1.0) < 0.5;
    vec2 rel = console - mix(sky.gridOrigin.xy, sky.gridParams.xy, bvec2(singleRow));
    vec2 c = sky.gridBasis.xy;
    vec2 r = sky.gridBasis.zw;
    float det = c.x * r.y - c.y * r.x;
    bool valid = all(bvec2(abs(det) >= 0.0001, height > 0.0));
    float band = (c.x * rel.y - c.y * rel.x) / mix(1.0, det, valid);

    float v = fract(band);
    if (textureSize(panorama, 0).y > 128) {
        v = (mod(-floor(band), 2.0) + fract(band)) * 0.5;
    }
    float angle = length(d.xz) < 0.000001 ? 0.0 : atan(d.x, -d.z);
    float u = fract(angle * 0.63661975 + 0.3125);
    vec4 texel = texture(panorama, vec2(u, v));

    bool inBand = any(bvec2(!singleRow, band >= 0.0 && band <= 1.0));
    float mask = all(bvec3(inBand, h >= 0.0, valid)) ? 1.0 : 0.0;
    outColor = vec4(mix(colour, texel.rgb, texel.a * sky.bottom.w * mask), 1.0);
}

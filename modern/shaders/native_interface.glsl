// What vs_native hands to the native fragment programs, declared once so
// every reader sees the same locations. The includer defines NATIVE_VARYING
// as "out" (vertex) or "in" (fragment).
layout(location = 0) NATIVE_VARYING vec2 vUv;
layout(location = 1) NATIVE_VARYING vec4 vColor;
layout(location = 2) NATIVE_VARYING vec3 vNormal;
layout(location = 3) NATIVE_VARYING vec3 vEnvironment;
// x lighting, y shadow reception.
layout(location = 4) NATIVE_VARYING vec2 vShading;
layout(location = 5) NATIVE_VARYING vec3 vViewDirection;
layout(location = 6) NATIVE_VARYING vec3 vWorldPosition;
// rgb fog colour, a fog weight.
layout(location = 7) NATIVE_VARYING vec4 vFog;
// The face's depth bias and the camera's negated depth offset, applied per
// fragment (native_depth.glsl).
layout(location = 8) flat NATIVE_VARYING vec2 vDepthBias;

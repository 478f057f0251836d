// The sky: a small sphere around the camera showing the cube map.
//
// Its pixels are pushed onto the far plane (so the near plane never cuts
// them and every surface drawn later covers them) and write no depth. They
// mark themselves as no surface: colour alpha 0 (the combine pass shows
// such pixels at their own colour, unlit), normal (0, 0, 0, 0) and linear
// depth 0 (the light effects leave pixels of depth 0 dark).
// Formats and conventions of effect files: see Source/platform/EffectSource.h.

@common
uniform mat4 gWVP;
uniform samplerCube gEnvMap;

@vertex Sphere
layout(location = POSITION0) in vec3 position;
out vec3 direction;
void main() {
    vec4 clip = gWVP * vec4(position, 1.0);
    gl_Position = clip.xyww;
    direction = position;
}

@fragment Sky
in vec3 direction;
layout(location = TARGET0) out vec4 colourOut;
layout(location = TARGET1) out vec4 normalOut;
layout(location = TARGET2) out float depthOut;
void main() {
    colourOut = vec4(texture(gEnvMap, direction).rgb, 0.0);
    normalOut = vec4(0.0);
    depthOut = 0.0;
}

@sampler gEnvMap filter=linear mipfilter=linear address=clamp

@technique SkyTech
@pass vertex=Sphere fragment=Sky cull=none depthwrite=off

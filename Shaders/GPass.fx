// The geometry pass: each model's colour, normal and linear depth into the
// three geometry targets at once.
//
// TARGET0 colour: texture0 x color, its hot texels (red above green and blue
//   together) brightened by lavaGlow, the damage texture laid over by
//   1 - color.a; alpha 1 marks a lit surface (the sky leaves 0).
// TARGET1 normal: the world normal as n / 2 + 1/2; alpha 1 marks a surface.
// TARGET2 depth: the distance along the view axis (view-space z), the
//   linear depth the edge effect and the light effects read.
//
// "world" is the model's translation alone; normals follow the model's
// turn through "normalWorld" (the inverse scale times the rotation), so a
// rotated model is lit on its turned faces. "View" gives the linear depth.
// TechniqueSkin blends each vertex over four bones of WorldMatrixArray
// (model space) before the model's own matrices; a bone past the array
// stays at rest (the identity), as the program leaves the bones it cannot
// set (see DrawModelData).
// Formats and conventions of effect files: see Source/platform/EffectSource.h.

@common
#define BONES 48
uniform mat4 worldViewProj;
uniform mat4 InvertViewProjection;
uniform mat4 world;
uniform mat4 normalWorld;
uniform mat4 View;
uniform mat4 worldView;
uniform vec4 color = vec4(1.0);
uniform float lavaGlow = 0.5;
uniform sampler2D texture0;
uniform sampler2D damage;
uniform mat4 WorldMatrixArray[BONES];

@vertex Static
layout(location = POSITION0) in vec3 position;
layout(location = NORMAL0) in vec3 normal;
layout(location = TEXCOORD0) in vec2 uv;
out vec2 texCoord;
out vec3 worldNormal;
out float viewDepth;
void main() {
    vec4 local = vec4(position, 1.0);
    gl_Position = worldViewProj * local;
    viewDepth = (worldView * local).z;
    worldNormal = (normalWorld * vec4(normal, 0.0)).xyz;
    texCoord = uv;
}

@vertex Skinned
layout(location = POSITION0) in vec3 position;
layout(location = NORMAL0) in vec3 normal;
layout(location = TEXCOORD0) in vec2 uv;
layout(location = BLENDWEIGHT0) in vec4 weights;
layout(location = BLENDINDICES0) in vec4 bones;
out vec2 texCoord;
out vec3 worldNormal;
out float viewDepth;
void main() {
    vec4 skinned = vec4(0.0);
    vec3 skinnedNormal = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        int bone = int(bones[i] + 0.5);
        mat4 pose = bone < BONES ? WorldMatrixArray[bone] : mat4(1.0);
        skinned += weights[i] * (pose * vec4(position, 1.0));
        skinnedNormal += weights[i] * (pose * vec4(normal, 0.0)).xyz;
    }
    skinned.w = 1.0;
    gl_Position = worldViewProj * skinned;
    viewDepth = (worldView * skinned).z;
    worldNormal = (normalWorld * vec4(skinnedNormal, 0.0)).xyz;
    texCoord = uv;
}

@fragment Surface
in vec2 texCoord;
in vec3 worldNormal;
in float viewDepth;
layout(location = TARGET0) out vec4 colourOut;
layout(location = TARGET1) out vec4 normalOut;
layout(location = TARGET2) out float depthOut;
void main() {
    vec4 texel = texture(texture0, texCoord);
    float hot = step(texel.g + texel.b, texel.r - 0.05);
    vec3 colour = texel.rgb * color.rgb * mix(1.0, lavaGlow, hot);
    vec4 cracks = texture(damage, texCoord);
    colour = mix(colour, colour * cracks.rgb, clamp(1.0 - color.a, 0.0, 1.0) * cracks.a);
    colourOut = vec4(colour, 1.0);
    vec3 n = length(worldNormal) > 0.0 ? normalize(worldNormal) : vec3(0.0, 0.0, -1.0);
    normalOut = vec4(n * 0.5 + 0.5, 1.0);
    depthOut = viewDepth;
}

@sampler texture0 filter=linear mipfilter=linear address=wrap
@sampler damage filter=linear mipfilter=linear address=wrap

@technique Technique
@pass vertex=Static fragment=Surface

@technique TechniqueSkin
@pass vertex=Skinned fragment=Surface

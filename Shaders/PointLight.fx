// Point lights, added into the light map inside their spheres of reach.
//
// "Instance" draws every light at once: the unit sphere (stream 0) scaled
// and placed by each 40-byte instance record (stream 1: position, radius,
// intensity, half-texel vector, colour). "Single" draws one light with
// "World" (its radius and position) and the light's own values. The back
// faces of the sphere are drawn, without depth test, so a light whose
// sphere holds the camera still lights. Positions are rebuilt from the
// linear depth as in DirectionalLight.fx; pixels of normal alpha 0 (the sky)
// get no light.
// Formats and conventions of effect files: see Source/platform/EffectSource.h.

@common
uniform sampler2D ColorTex;
uniform sampler2D NormalTex;
uniform sampler2D DepthTex;
uniform mat4 VP;
uniform mat4 View;
uniform mat4 Projection;
uniform mat4 InvertViewProjection;
uniform mat4 World;
uniform vec3 CameraPosition;
uniform vec2 HalfVector;
uniform vec3 lightPosition;
uniform float lightRadius = 1.0;
uniform vec3 Color = vec3(1.0);
uniform float lightIntensity = 1.0;

vec3 WorldPosition(vec2 uv, float depth) {
    vec2 ndc = vec2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
    float w = depth * Projection[2][3] + Projection[3][3];
    float z = depth * Projection[2][2] + Projection[3][2];
    vec4 world = InvertViewProjection * vec4(ndc * w, z, w);
    return world.xyz / world.w;
}

// The light one point of the screen (uv) gets from a light.
vec3 PointLight(vec2 uv, vec3 centre, float radius, float intensity, vec3 colour) {
    vec4 normal = texture(NormalTex, uv);
    if (normal.a == 0.0) return vec3(0.0);
    vec3 n = normalize(normal.xyz * 2.0 - 1.0);
    vec3 toLight = centre - WorldPosition(uv, texture(DepthTex, uv).r);
    float distance = length(toLight);
    if (distance >= radius) return vec3(0.0);
    float reach = 1.0 - distance / radius;
    float diffuse = distance > 0.0 ? max(dot(n, toLight / distance), 0.0) : 1.0;
    return colour * intensity * diffuse * reach * reach;
}

@vertex Instanced
layout(location = POSITION0) in vec3 position;
layout(location = POSITION1) in vec3 centre;
layout(location = TEXCOORD1) in float radius;
layout(location = TEXCOORD2) in float intensity;
layout(location = TEXCOORD3) in vec2 halfTexel;
layout(location = TEXCOORD4) in vec3 colour;
flat out vec3 lightCentre;
flat out float lightReach;
flat out float lightStrength;
flat out vec2 lightHalfTexel;
flat out vec3 lightColour;
void main() {
    gl_Position = VP * vec4(position * radius + centre, 1.0);
    lightCentre = centre;
    lightReach = radius;
    lightStrength = intensity;
    lightHalfTexel = halfTexel;
    lightColour = colour;
}

@fragment Instanced
flat in vec3 lightCentre;
flat in float lightReach;
flat in float lightStrength;
flat in vec2 lightHalfTexel;
flat in vec3 lightColour;
layout(location = TARGET0) out vec4 result;
void main() {
    vec2 uv = gl_FragCoord.xy * lightHalfTexel * 2.0;
    result = vec4(PointLight(uv, lightCentre, lightReach, lightStrength, lightColour), 1.0);
}

@vertex Single
layout(location = POSITION0) in vec3 position;
void main() { gl_Position = Projection * (View * (World * vec4(position, 1.0))); }

@fragment Single
layout(location = TARGET0) out vec4 result;
void main() {
    vec2 uv = gl_FragCoord.xy * HalfVector * 2.0;
    result = vec4(PointLight(uv, lightPosition, lightRadius, lightIntensity, Color), 1.0);
}

@sampler NormalTex filter=point mipfilter=none address=clamp
@sampler DepthTex filter=point mipfilter=none address=clamp

@technique Instance
@pass vertex=Instanced fragment=Instanced cull=cw depth=off depthwrite=off blend=on srcblend=one destblend=one

@technique Single
@pass vertex=Single fragment=Single cull=cw depth=off depthwrite=off blend=on srcblend=one destblend=one

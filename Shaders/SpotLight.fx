// A spot light, added into the light map inside its cone.
//
// The cone mesh (tip at the light, opening along +z) is drawn scaled,
// turned and placed by "World" / "wvp", back faces only and without depth
// test, so a cone holding the camera still lights. A point is lit by its
// angle to the cone's axis (spotDir, in view space): fully inside spotIn,
// fading out to spotOut, the fade shaped by spotFallOff; and by its
// distance: fading to nothing at lightRadius, divided by
// c0 + c1 d + c2 d^2 with d the distance over the radius. Positions are
// rebuilt from the linear depth as in DirectionalLight.fx.
// Formats and conventions of effect files: see Source/platform/EffectSource.h.

@common
uniform sampler2D ColorTex;
uniform sampler2D NormalTex;
uniform sampler2D DepthTex;
uniform sampler2D ToonTex;
uniform mat4 View;
uniform mat4 Projection;
uniform mat4 InvertViewProjection;
uniform mat4 World;
uniform mat4 wvp;
uniform vec3 CameraPosition;
uniform vec2 HalfVector;
uniform vec3 lightPosition;
uniform float lightRadius = 1.0;
uniform vec3 Color = vec3(1.0);
uniform float lightIntensity = 1.0;
uniform float spotFallOff = 1.0;
uniform float c0 = 1.0;
uniform float c1 = 0.1;
uniform float c2 = 0.0;
uniform float spotIn = 0.2617994;
uniform float spotOut = 0.5235988;
uniform vec4 spotDir = vec4(1.0, 0.0, 0.0, 0.0);

vec3 WorldPosition(vec2 uv, float depth) {
    vec2 ndc = vec2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
    float w = depth * Projection[2][3] + Projection[3][3];
    float z = depth * Projection[2][2] + Projection[3][2];
    vec4 world = InvertViewProjection * vec4(ndc * w, z, w);
    return world.xyz / world.w;
}

@vertex Cone
layout(location = POSITION0) in vec3 position;
void main() { gl_Position = wvp * vec4(position, 1.0); }

@fragment Spot
layout(location = TARGET0) out vec4 result;
void main() {
    vec2 uv = gl_FragCoord.xy * HalfVector * 2.0;
    vec4 normal = texture(NormalTex, uv);
    if (normal.a == 0.0) discard;
    vec3 n = normalize(normal.xyz * 2.0 - 1.0);
    vec3 toLight = lightPosition - WorldPosition(uv, texture(DepthTex, uv).r);
    float distance = length(toLight);
    float radius = max(lightRadius, 1.0e-4);
    if (distance >= radius || distance <= 0.0) discard;
    vec3 l = toLight / distance;
    vec3 axis = spotDir.xyz;
    float angle = length(axis) > 0.0 ? dot(normalize((View * vec4(-l, 0.0)).xyz), normalize(axis)) : 1.0;
    float cone = pow(smoothstep(cos(spotOut), cos(spotIn), angle), max(spotFallOff, 1.0e-3));
    float d = distance / radius;
    float reach = (1.0 - d) / max(c0 + c1 * d + c2 * d * d, 1.0e-4);
    float diffuse = max(dot(n, l), 0.0);
    result = vec4(Color * lightIntensity * diffuse * cone * reach, 1.0);
}

@sampler NormalTex filter=point mipfilter=none address=clamp
@sampler DepthTex filter=point mipfilter=none address=clamp

@technique Spot
@pass vertex=Cone fragment=Spot cull=cw depth=off depthwrite=off blend=on srcblend=one destblend=one

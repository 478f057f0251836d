// A directional light over the whole screen, added into the light map.
//
// Pixels whose normal alpha is 0 are no surface (the sky, the cleared
// background) and get no light. The world position of a pixel is rebuilt
// from its linear depth (DepthTex, view-space z): the projection gives the
// clip position of that depth, InvertViewProjection takes it back to the
// world. "Directional" is a soft diffuse light with a highlight and a little
// ambient light; "DirectionalToon" reads its steps from the ToonTex ramp.
// A white light of intensity 1 stays below full white, so point and spot
// lights still show on the surfaces it lights.
// Formats and conventions of effect files: see Source/platform/EffectSource.h.

@common
uniform sampler2D ColorTex;
uniform sampler2D NormalTex;
uniform sampler2D DepthTex;
uniform sampler2D ToonTex;
uniform mat4 InvView;
uniform mat4 InvertViewProjection;
uniform mat4 Projection;
uniform vec3 CameraPosition;
uniform vec3 LightDirection = vec3(0.0, 0.0, 1.0);
uniform vec3 Color = vec3(1.0);
uniform float Intensity = 1.0;

vec3 WorldPosition(vec2 uv, float depth) {
    vec2 ndc = vec2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
    float w = depth * Projection[2][3] + Projection[3][3];
    float z = depth * Projection[2][2] + Projection[3][2];
    vec4 world = InvertViewProjection * vec4(ndc * w, z, w);
    return world.xyz / world.w;
}

@vertex ScreenQuad
layout(location = POSITION0) in vec3 position;
layout(location = TEXCOORD1) in vec2 uv;
out vec2 texCoord;
void main() {
    gl_Position = vec4(position, 1.0);
    texCoord = uv;
}

@fragment Directional
in vec2 texCoord;
layout(location = TARGET0) out vec4 result;
void main() {
    vec4 normal = texture(NormalTex, texCoord);
    if (normal.a == 0.0) discard;
    vec3 n = normalize(normal.xyz * 2.0 - 1.0);
    vec3 l = -normalize(LightDirection);
    float diffuse = max(dot(n, l), 0.0);
    vec3 position = WorldPosition(texCoord, texture(DepthTex, texCoord).r);
    vec3 toEye = normalize(CameraPosition - position);
    float highlight = diffuse > 0.0 ? pow(max(dot(n, normalize(toEye + l)), 0.0), 24.0) : 0.0;
    result = vec4(Color * Intensity * (0.15 + 0.6 * diffuse + 0.25 * highlight), 1.0);
}

@fragment DirectionalToon
in vec2 texCoord;
layout(location = TARGET0) out vec4 result;
void main() {
    vec4 normal = texture(NormalTex, texCoord);
    if (normal.a == 0.0) discard;
    vec3 n = normalize(normal.xyz * 2.0 - 1.0);
    float diffuse = max(dot(n, -normalize(LightDirection)), 0.0);
    float step = texture(ToonTex, vec2(clamp(diffuse, 0.02, 0.98), 0.5)).r;
    result = vec4(Color * Intensity * (0.15 + 0.65 * step), 1.0);
}

@sampler NormalTex filter=point mipfilter=none address=clamp
@sampler DepthTex filter=point mipfilter=none address=clamp
@sampler ToonTex filter=point mipfilter=none address=clamp

@technique Directional
@pass vertex=ScreenQuad fragment=Directional cull=none depth=off depthwrite=off blend=on srcblend=one destblend=one

@technique DirectionalToon
@pass vertex=ScreenQuad fragment=DirectionalToon cull=none depth=off depthwrite=off blend=on srcblend=one destblend=one

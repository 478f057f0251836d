// The combine pass: the scene's colour (or the post effects' result) times
// the light that reached each pixel, drawn to the back buffer. Pixels whose
// colour alpha is 0 are no surface (the sky): they show their own colour.
// HalfVector: see edgeShader.fx; not used here.
// Formats and conventions of effect files: see Source/platform/EffectSource.h.

@common
uniform sampler2D ColorTex;
uniform sampler2D LightMapTex;
uniform vec2 HalfVector;

@vertex ScreenQuad
layout(location = POSITION0) in vec3 position;
layout(location = TEXCOORD1) in vec2 uv;
out vec2 texCoord;
void main() {
    gl_Position = vec4(position, 1.0);
    texCoord = uv;
}

@fragment Combine
in vec2 texCoord;
layout(location = TARGET0) out vec4 result;
void main() {
    vec4 colour = texture(ColorTex, texCoord);
    vec4 light = texture(LightMapTex, texCoord);
    vec3 lit = colour.a > 0.0 ? colour.rgb * light.rgb : colour.rgb;
    result = vec4(lit, 1.0);
}

@sampler ColorTex filter=point mipfilter=none address=clamp
@sampler LightMapTex filter=point mipfilter=none address=clamp

@technique SceneCombineLights
@pass vertex=ScreenQuad fragment=Combine depth=off blend=off

// Sparkle particles (thrusters, effects): as the explosion particles (see
// Explode.fx), each one a quad built from its birth record, but fading over
// its own lifetime and adding its light to what is behind it.
// Formats and conventions of effect files: see Source/platform/EffectSource.h.

@common
uniform mat4 gWVP = mat4(1.0);
uniform mat4 invWorld = mat4(1.0);
uniform vec3 camPosL;
uniform vec3 gAccel;
uniform float gTime;
uniform int gViewportHeight = 1;
uniform int gViewportWidth = 1;
uniform vec4 color = vec4(1.0);
uniform sampler2D gTex;

const float sizeFalloff = 4.0;

@vertex SparkleVS
layout(location = TEXCOORD5) in vec2 corner;
layout(location = POSITION0) in vec3 birthPosition;
layout(location = TEXCOORD0) in vec3 birthVelocity;
layout(location = TEXCOORD1) in float size;
layout(location = TEXCOORD2) in float birthTime;
layout(location = TEXCOORD3) in float particleLife;
layout(location = TEXCOORD4) in float variation;
layout(location = COLOR0) in vec4 tint;
out vec2 uv;
out vec4 shade;
void main() {
    float age = gTime - birthTime;
    vec3 position = birthPosition + birthVelocity * age + 0.5 * gAccel * age * age;
    vec4 clip = gWVP * vec4(position, 1.0);
    vec3 local = (invWorld * vec4(position, 1.0)).xyz;
    float distance = max(length(local - camPosL), 1.0);
    float height = float(max(gViewportHeight, 1));
    float width = float(max(gViewportWidth, 1));
    float pixels = height * size * variation / (sizeFalloff * distance);
    clip.xy += corner * vec2(pixels / width, pixels / height) * 2.0 * clip.w;
    gl_Position = clip;
    uv = vec2(corner.x + 0.5, 0.5 - corner.y);
    shade = tint * color;
    shade.a *= clamp(1.0 - age / max(particleLife, 1.0e-4), 0.0, 1.0);
}

@fragment SparklePS
in vec2 uv;
in vec4 shade;
layout(location = TARGET0) out vec4 result;
void main() {
    result = texture(gTex, uv) * shade;
}

@sampler gTex filter=linear mipfilter=linear address=clamp

@technique Sparkle
@pass vertex=SparkleVS fragment=SparklePS depth=off depthwrite=off cull=none blend=on srcblend=srcalpha destblend=one

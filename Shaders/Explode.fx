// Explosion particles: smoke and sparks. Every particle is one instance of
// a quad (its corner in TEXCOORD5) built from the particle's birth record:
// where it is now follows from its birth position and velocity, the age
// (gTime - birth time) and the acceleration gAccel; its size in pixels from
// the record's size and variation, the back buffer's height and its
// distance to the camera (camPosL, in the space invWorld leads into). Quads
// have no size limit, unlike the driver's point sprites, so a big puff
// close to the camera keeps its size.
//
// The particles fade out over the explosion's lifetime (lifeTime) and blend
// over what is behind them; depth is neither tested nor written, as for
// every overlay of the frame.
// Formats and conventions of effect files: see Source/platform/EffectSource.h.

@common
uniform mat4 gWVP = mat4(1.0);
uniform mat4 invWorld = mat4(1.0);
uniform vec3 camPosL;
uniform vec3 gAccel;
uniform float gTime;
uniform float lifeTime = 1.0;
uniform int gViewportHeight = 1;
uniform int gViewportWidth = 1;
uniform vec4 color = vec4(1.0);
uniform sampler2D gTex;

// A particle of size 1 at distance 1 covers a quarter of the back buffer's height.
const float sizeFalloff = 4.0;

@vertex ExplodeVS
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
    shade.a *= clamp(1.0 - age / max(lifeTime, 1.0e-4), 0.0, 1.0);
}

@fragment ExplodePS
in vec2 uv;
in vec4 shade;
layout(location = TARGET0) out vec4 result;
void main() {
    result = texture(gTex, uv) * shade;
}

@sampler gTex filter=linear mipfilter=linear address=clamp

@technique Explode
@pass vertex=ExplodeVS fragment=ExplodePS depth=off depthwrite=off cull=none blend=on srcblend=srcalpha destblend=invsrcalpha

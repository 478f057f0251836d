// Sprites whose texture repeats: as "Sprite", but texture coordinates
// outside 0..1 wrap around, so a UV rectangle that moves or reaches beyond
// the texture scrolls and tiles the picture (falling rain).
// Formats and conventions of effect files: see Source/platform/EffectSource.h.

@common
uniform mat4 WorldViewProj;
uniform sampler2D texture0;
uniform vec4 color = vec4(1.0);
uniform vec4 UV = vec4(0.0, 1.0, 0.0, 1.0);

@vertex SpriteVertex
layout(location = POSITION0) in vec3 position;
layout(location = TEXCOORD0) in vec2 uv;
out vec2 texCoord;
void main() {
    gl_Position = WorldViewProj * vec4(position, 1.0);
    texCoord = vec2(mix(UV.x, UV.y, uv.x), mix(UV.z, UV.w, uv.y));
}

@fragment SpriteFragment
in vec2 texCoord;
layout(location = TARGET0) out vec4 result;
void main() {
    result = texture(texture0, texCoord) * color;
}

@sampler texture0 filter=linear mipfilter=linear address=wrap

@technique Cheap
@pass vertex=SpriteVertex fragment=SpriteFragment cull=none depth=off depthwrite=off blend=on srcblend=srcalpha destblend=invsrcalpha

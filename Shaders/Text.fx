// Text: letters of the font sheet (white, coverage in alpha), each vertex
// carrying its markup colour. The text's own colour multiplies it, so
// unmarked letters show the text colour and its alpha fades the whole text.
// The sheet is sampled from its first level only: smaller levels would
// blend neighbouring cells into a letter's edges.
// Formats and conventions of effect files: see Source/platform/EffectSource.h.

@common
uniform mat4 WVP;
uniform sampler2D gTex;
uniform vec4 color = vec4(1.0);

@vertex TextVertex
layout(location = POSITION0) in vec3 position;
layout(location = TEXCOORD0) in vec2 uv;
layout(location = COLOR0) in vec4 letterColour;
out vec2 texCoord;
out vec4 colour;
void main() {
    gl_Position = WVP * vec4(position, 1.0);
    texCoord = uv;
    colour = letterColour;
}

@fragment TextFragment
in vec2 texCoord;
in vec4 colour;
layout(location = TARGET0) out vec4 result;
void main() {
    result = texture(gTex, texCoord) * colour * color;
}

@sampler gTex filter=linear mipfilter=none address=clamp

@technique Text
@pass vertex=TextVertex fragment=TextFragment cull=none depth=off depthwrite=off blend=on srcblend=srcalpha destblend=invsrcalpha

// The post effect between the light pass and the combine pass: outlines
// where the depth jumps, and softens the colour along the outlines.
//
// DepthMap holds each pixel's linear depth as the geometry pass writes it.
// An edge is a jump measured against the depth itself, so outlines do not
// depend on the depth's unit; cameraZ (the camera's distance, at least 2)
// makes the test keener when the camera is far and objects are small.
// HalfVector is set by the program for drivers whose texels sit half a
// pixel off; here they line up with the pixels, so it is not used.
// Formats and conventions of effect files: see Source/platform/EffectSource.h.

@common
uniform sampler2D ColorMap;
uniform sampler2D DepthMap;
uniform vec2 HalfVector;
uniform vec4 edgeColor = vec4(0.0, 0.0, 0.0, 1.0);
uniform float width = 1.0;
uniform float height = 1.0;
uniform float blurWeight = 0.2;
uniform float cameraZ = 2.0;

@vertex ScreenQuad
layout(location = POSITION0) in vec3 position;
layout(location = TEXCOORD1) in vec2 uv;
out vec2 texCoord;
void main() {
    gl_Position = vec4(position, 1.0);
    texCoord = uv;
}

@fragment ColorEdgeDetect
in vec2 texCoord;
layout(location = TARGET0) out vec4 result;

float DepthAt(vec2 offset) { return texture(DepthMap, texCoord + offset).r; }

void main() {
    vec2 texel = vec2(1.0 / width, 1.0 / height);
    float centre = DepthAt(vec2(0.0));
    float left = DepthAt(vec2(-texel.x, 0.0));
    float right = DepthAt(vec2(texel.x, 0.0));
    float up = DepthAt(vec2(0.0, -texel.y));
    float down = DepthAt(vec2(0.0, texel.y));
    // Second differences: silhouettes and creases alike, not smooth slopes.
    float jump = abs(left + right - 2.0 * centre) + abs(up + down - 2.0 * centre);
    float edge = clamp(jump / max(abs(centre), 1.0e-4) * cameraZ * 0.05, 0.0, 1.0);

    vec4 colour = texture(ColorMap, texCoord);
    vec4 around = 0.25 * (texture(ColorMap, texCoord + vec2(texel.x, 0.0)) +
                          texture(ColorMap, texCoord - vec2(texel.x, 0.0)) +
                          texture(ColorMap, texCoord + vec2(0.0, texel.y)) +
                          texture(ColorMap, texCoord - vec2(0.0, texel.y)));
    colour = mix(colour, around, blurWeight * edge);
    result = vec4(mix(colour.rgb, edgeColor.rgb, edge * edgeColor.a), colour.a);
}

@sampler ColorMap filter=point mipfilter=none address=clamp
@sampler DepthMap filter=point mipfilter=none address=clamp

@technique ColorEdgeDetect
@pass vertex=ScreenQuad fragment=ColorEdgeDetect depth=off blend=off

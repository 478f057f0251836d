// A far backdrop: a picture repeated over the whole screen behind every
// model, scrolling a little as the camera moves (Source/rendering/Backdrop.h).
//
// Drawn right after the sky in the geometry pass, over it, without depth, so
// every model drawn later covers it. Like the sky its pixels mark themselves
// as no surface: colour alpha 0 (shown unlit, at the picture's own colour),
// normal (0, 0, 0, 0) and linear depth 0.
// Formats and conventions of effect files: see Source/platform/EffectSource.h.

@common
uniform sampler2D texture0;
// x, y: repeats of the picture across the screen; z, w: where it starts,
// in repeats.
uniform vec4 Placement = vec4(1.0, 1.0, 0.0, 0.0);

@vertex BackdropVertex
layout(location = POSITION0) in vec3 position;
layout(location = TEXCOORD0) in vec2 uv;
out vec2 texCoord;
void main() {
    // The unit quad (-0.5 to 0.5) stretched over the screen.
    gl_Position = vec4(position.xy * 2.0, 0.0, 1.0);
    texCoord = uv * Placement.xy + Placement.zw;
}

@fragment BackdropFragment
in vec2 texCoord;
layout(location = TARGET0) out vec4 colourOut;
layout(location = TARGET1) out vec4 normalOut;
layout(location = TARGET2) out float depthOut;
void main() {
    colourOut = vec4(texture(texture0, texCoord).rgb, 0.0);
    normalOut = vec4(0.0);
    depthOut = 0.0;
}

@sampler texture0 filter=linear mipfilter=linear address=wrap

@technique Backdrop
@pass vertex=BackdropVertex fragment=BackdropFragment cull=none depth=off depthwrite=off

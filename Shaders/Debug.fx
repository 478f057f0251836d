// Debug lines: world-space segments in one colour.
// Formats and conventions of effect files: see Source/platform/EffectSource.h.

@common
uniform mat4 WorldViewProj;
uniform vec4 color = vec4(1.0);

@vertex Line
layout(location = POSITION0) in vec3 position;
void main() { gl_Position = WorldViewProj * vec4(position, 1.0); }

@fragment Line
layout(location = TARGET0) out vec4 result;
void main() { result = color; }

@technique Lines
@pass vertex=Line fragment=Line cull=none blend=off

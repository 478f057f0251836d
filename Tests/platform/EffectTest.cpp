/*
 * Checks effect text from parsing to drawing. The EffectSourceTest cases call the parser alone and
 * compare its messages and line numbers, without a window. The EffectTest cases go through the
 * fixture's device, which compiles and links the shaders, and then set parameters, read them back
 * and draw. Most of the texts are kShaders with a few lines appended, so the expected line numbers
 * depend on its length: adding or removing a line there shifts them.
 */
#include "DeviceFixture.h"

#include "platform/EffectSource.h"

namespace Vantorin {
namespace {

// With a first line of its own: the expected line numbers count it.
const std::string kShaders = "\n" + kWhiteShaders;

TEST(EffectSourceTest, MistakesAreReportedWithFileAndLine) {
    struct Case {
        std::string text;
        const char* error;
    };
    const std::string& s = kShaders;  // lines 2 to 7
    const Case cases[] = {
        {"stray text\n", "test.fx:1: text outside a code section"},
        {s + "@technique T\n@pass vertex=V fragment=F cull=sideways\n",
         "test.fx:9: bad value 'sideways' for cull"},
        {s + "@technique T\n@pass vertex=V fragment=F glow=on\n",
         "test.fx:9: unknown pass state 'glow'"},
        {s + "@technique T\n@pass vertex=V fragment=Missing\n",
         "test.fx:9: no fragment shader 'Missing'"},
        {s + "@technique T\n@pass fragment=F\n", "test.fx:9: a pass needs vertex= and fragment="},
        {s + "@pass vertex=V fragment=F\n", "test.fx:8: @pass before any @technique"},
        {s + "@technique T\n", "test.fx:8: technique 'T' has no pass"},
        {s + "@technique T\n@pass vertex=V fragment=F\n@technique T\n",
         "test.fx:10: technique 'T' is defined twice"},
        {s + "@vertex V\n", "test.fx:8: vertex shader 'V' is defined twice"},
        {s, "test.fx:0: no technique"},
        {s + "@shader X\n", "test.fx:8: unknown directive '@shader'"},
        {s + "@sampler tex filter=cubic\n", "test.fx:8: bad value 'cubic' for filter"},
        {s + "@technique T\n@pass vertex=V fragment=F colorwrite=rgbx\n",
         "test.fx:9: bad colorwrite 'rgbx'"},
    };
    for (const Case& c : cases) {
        EffectSource source;
        std::string error;
        EXPECT_FALSE(EffectSource::Parse(c.text, "test.fx", source, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(EffectSourceTest, ShaderTextKeepsTheLinesOfTheFile) {
    EffectSource source;
    std::string error;
    ASSERT_TRUE(EffectSource::Parse("@common\r\nuniform float a;\r\n" + std::string(kShaders) +
                                        "@technique T\n@pass P vertex=V fragment=F\n",
                                    "test.fx", source, error))
        << error;
    ASSERT_EQ(source.techniques_[0].passes[0].name, "P");
    std::string vertex = source.ShaderText(*source.FindFunction(ShaderStage::Vertex, "V"));
    EXPECT_NE(vertex.find("#line 2\nuniform float a;\n"), std::string::npos);
    EXPECT_NE(vertex.find("#line 5\nlayout(location = POSITION0)"), std::string::npos);
    EXPECT_NE(vertex.find("#define POSITION0 0"), std::string::npos);
}

// A separate suite name gives these tests their own window and device, since the fixture sets both
// up once per suite.
class EffectTest : public DeviceTest {};

TEST_F(EffectTest, CompileAndLinkErrorsNameTheFileAndLine) {
    std::string messages;
    std::string broken = std::string(kShaders) +
                         "@fragment G\nout vec4 colour;\nvoid main() { colour = vec4(1.0) }\n" +
                         "@technique T\n@pass vertex=V fragment=G\n";
    EXPECT_EQ(Device().CreateEffectFromText(broken, "Shaders/broken.fx", &messages), nullptr);
    EXPECT_NE(messages.find("Shaders/broken.fx: fragment shader 'G' does not compile"),
              std::string::npos)
        << messages;
    EXPECT_NE(messages.find("0:10("), std::string::npos) << messages;

    // Missing() is declared but has no body. That is legal when the shader is compiled alone, so
    // the error comes only at the link, which names the technique and the pass index.
    std::string unlinked =
        std::string(kShaders) + "@fragment G\nfloat Missing();\nout vec4 colour;\n" +
        "void main() { colour = vec4(Missing()); }\n@technique T\n@pass vertex=V fragment=G\n";
    EXPECT_EQ(Device().CreateEffectFromText(unlinked, "unlinked.fx", &messages), nullptr);
    EXPECT_NE(messages.find("unlinked.fx: technique 'T' pass 0 does not link"), std::string::npos)
        << messages;

    EXPECT_EQ(Device().CreateEffectFromFile("Shaders/no such effect.fx", &messages), nullptr);
    EXPECT_EQ(messages, "Shaders/no such effect.fx: cannot open the file");
}

TEST_F(EffectTest, ParametersAreKnownByNameAndUnknownOnesAreIgnored) {
    // The shaders use each uniform, because a GLSL linker may drop unused ones. Reading bones[2],
    // the last element, keeps the array at its full three matrices.
    auto effect = MakeEffect(R"(
@common
uniform mat4 worldViewProj;
uniform mat4 bones[3];
uniform vec2 HalfVector = vec2(7.0, 8.0);
uniform vec4 color;
uniform float width;
uniform int mode;
uniform sampler2D ColorMap;
@vertex V
layout(location = POSITION0) in vec3 position;
void main() { gl_Position = worldViewProj * bones[2] * vec4(position * HalfVector.x, 1.0); }
@fragment F
out vec4 result;
void main() { result = color * width * float(mode) * texture(ColorMap, vec2(0.5)); }
@technique Main
@pass vertex=V fragment=F
@technique Other
@pass vertex=V fragment=F
)");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetTechnique(), "Main");
    // A refused name leaves the current technique selected; at the start that is the first one in
    // the text.
    EXPECT_FALSE(effect->SetTechnique("Missing"));
    EXPECT_EQ(effect->GetTechnique(), "Main");
    EXPECT_TRUE(effect->SetTechnique("Other"));
    EXPECT_TRUE(effect->HasTechnique("Main"));

    // Unknown names do nothing, whatever the call.
    const float four[4] = {1, 2, 3, 4};
    EXPECT_FALSE(effect->SetFloat("lavaGlow", 1.0f));
    EXPECT_FALSE(effect->SetVector("notThere", four));
    EXPECT_FALSE(effect->SetTexture("DepthMap", nullptr));
    EXPECT_FALSE(effect->SetValue("cameraZ", four, 4));
    EXPECT_FALSE(effect->HasParameter("cameraZ"));
    // A value of the wrong kind is refused too.
    EXPECT_FALSE(effect->SetTexture("color", nullptr));

    // Initializers are the defaults; eight bytes fill a two-float parameter.
    EXPECT_EQ(*effect->GetFloats("HalfVector"), (std::vector<float>{7, 8}));
    EXPECT_TRUE(effect->SetValue("HalfVector", four, 8));
    EXPECT_EQ(*effect->GetFloats("HalfVector"), (std::vector<float>{1, 2}));
    // The size given is 64 bytes though `four` holds 16. The copy has to stop at the four floats
    // of the parameter, or it would read past the array.
    EXPECT_TRUE(effect->SetValue("color", four, 64));
    EXPECT_EQ(*effect->GetFloats("color"), (std::vector<float>{1, 2, 3, 4}));
    // A vector call passes four floats, and a two-float parameter keeps the first two.
    EXPECT_TRUE(effect->SetVector("HalfVector", four));
    EXPECT_EQ(*effect->GetFloats("HalfVector"), (std::vector<float>{1, 2}));
    // Numbers convert between kinds: an int goes into a float parameter here, and a float and a
    // bool into an int one below.
    EXPECT_TRUE(effect->SetInt("width", 3));
    EXPECT_EQ(*effect->GetFloats("width"), (std::vector<float>{3}));
    EXPECT_TRUE(effect->SetFloat("mode", 2.0f));
    EXPECT_TRUE(effect->SetBool("mode", true));

    std::vector<float> matrices(16 * 5);
    for (size_t i = 0; i < matrices.size(); ++i) matrices[i] = float(i);
    // Five matrices are offered to an array of three, so 3 * 16 = 48 floats are kept and the last
    // one is 47.
    EXPECT_TRUE(effect->SetMatrixArray("bones", matrices.data(), 5));
    const std::vector<float>& bones = *effect->GetFloats("bones");
    ASSERT_EQ(bones.size(), 48u);
    EXPECT_EQ(bones[47], 47.0f);
    EXPECT_TRUE(effect->SetMatrix("worldViewProj", matrices.data() + 16));
    EXPECT_EQ((*effect->GetFloats("worldViewProj"))[0], 16.0f);

    // Drawing with every value set runs through.
    effect->Begin();
    EXPECT_TRUE(effect->BeginPass(0));
    // The technique has one pass, so index 1 is refused. Pass 0 has to stay active after that, as
    // the draw below relies on it.
    EXPECT_FALSE(effect->BeginPass(1));
    const float triangle[9] = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
    Device().SetFixedLayout(FixedPosition);
    // The device is shared by the suite, so the count is compared with its value just before the
    // draw instead of with zero.
    uint32_t skipped = Device().GetSkippedDrawCount();
    // The stride is 12 bytes, three floats of position, to match the fixed layout set above.
    Device().DrawPrimitiveFromMemory(PrimitiveKind::TriangleList, 1, triangle, 12);
    EXPECT_EQ(Device().GetSkippedDrawCount(), skipped);
    effect->EndPass();
    effect->End();
}

}  // namespace
}  // namespace Vantorin

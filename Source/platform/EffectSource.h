#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/RenderTypes.h"

namespace Vantorin {

enum class ShaderStage { Vertex, Fragment };

enum class SamplerFilter { None, Point, Linear };
enum class SamplerAddress { Wrap, Clamp, Mirror };

// How one texture parameter is sampled.
struct SamplerDescription {
    std::string parameter;
    SamplerFilter minFilter = SamplerFilter::Linear;
    SamplerFilter magFilter = SamplerFilter::Linear;
    SamplerFilter mipFilter = SamplerFilter::Linear;
    SamplerAddress addressU = SamplerAddress::Wrap;
    SamplerAddress addressV = SamplerAddress::Wrap;
    SamplerAddress addressW = SamplerAddress::Wrap;
};

using StateSetting = std::pair<RenderState, uint32_t>;

struct PassDescription {
    std::string name;
    std::string vertex;
    std::string fragment;
    // The render states the pass sets when it begins; the others keep
    // whatever value the device has.
    std::vector<StateSetting> states;
    unsigned line = 0;
};

struct TechniqueDescription {
    std::string name;
    std::vector<PassDescription> passes;
    unsigned line = 0;
};

struct CodeBlock {
    std::string code;
    unsigned firstLine = 0;
};

struct ShaderFunction {
    ShaderStage stage = ShaderStage::Vertex;
    std::string name;
    CodeBlock body;
};

// The parsed text of an effect file. The format is ours: GLSL code in
// sections, and the techniques and passes that combine it.
//
//   @common                       code for every shader of the file
//   @vertex Name                  the code of one vertex shader
//   @fragment Name                the code of one fragment shader
//   @technique Name
//   @pass [Name] vertex=V fragment=F [state=value ...]
//   @sampler Parameter filter=point|linear mipfilter=none|point|linear address=wrap|clamp|mirror
//
// Pass states: cull=none|cw|ccw, depth=on|off, depthwrite=on|off,
// depthfunc=never|less|equal|lessequal|greater|notequal|greaterequal|always,
// blend=on|off, srcblend=, destblend= (zero, one, srccolor, invsrccolor,
// srcalpha, invsrcalpha, destalpha, invdestalpha, destcolor, invdestcolor),
// blendop=add|subtract|revsubtract|min|max, separatealpha=on|off,
// srcblendalpha=, destblendalpha=, blendopalpha=, colorwrite=rgba (any of the
// letters, or none).
//
// Lines outside code sections may only be blank or "//" comments.
class EffectSource {
public:
    // Parses `text`; on failure `error` reads "<fileName>:<line>: <reason>".
    static bool Parse(const std::string& text, const std::string& fileName, EffectSource& source,
                      std::string& error);

    const ShaderFunction* FindFunction(ShaderStage stage, const std::string& name) const;
    const TechniqueDescription* FindTechnique(const std::string& name) const;
    const SamplerDescription* FindSampler(const std::string& parameter) const;

    // The complete shader text of one function: version, input and output
    // slot names, the common code and the function, with line markers so
    // that the compiler's messages give lines of the effect file.
    std::string ShaderText(const ShaderFunction& function) const;

    std::vector<CodeBlock> common_;
    std::vector<ShaderFunction> functions_;
    std::vector<TechniqueDescription> techniques_;
    std::vector<SamplerDescription> samplers_;
};

}  // namespace Vantorin

/*
 * Turns the text of an effect file into code blocks, shader functions, techniques and samplers,
 * and later builds the GLSL text of one function from them. Parse goes through the text once, line
 * by line: a line starting with '@' opens a section or records an entry, and other lines go to the
 * open code section. Shader names used by passes are checked only after the last line, so a shader
 * may be defined below the pass that uses it. ShaderText relies on the code blocks and first line
 * numbers that Parse stored.
 */
#include "platform/EffectSource.h"

#include <cctype>
#include <sstream>

#include "platform/VertexLayout.h"

namespace Vantorin {

namespace {

struct Word {
    const char* text;
    uint32_t value;
};

// Shared by the on/off states; true and false are accepted as well.
const Word kOnOff[] = {{"on", 1}, {"off", 0}, {"true", 1}, {"false", 0}};
const Word kCullWords[] = {
    {"none", CullNone}, {"cw", CullClockwise}, {"ccw", CullCounterClockwise}};
const Word kCompareWords[] = {{"never", CompareNever},
                              {"less", CompareLess},
                              {"equal", CompareEqual},
                              {"lessequal", CompareLessEqual},
                              {"greater", CompareGreater},
                              {"notequal", CompareNotEqual},
                              {"greaterequal", CompareGreaterEqual},
                              {"always", CompareAlways}};
const Word kBlendWords[] = {{"zero", BlendZero},           {"one", BlendOne},
                            {"srccolor", BlendSrcColor},   {"invsrccolor", BlendInvSrcColor},
                            {"srcalpha", BlendSrcAlpha},   {"invsrcalpha", BlendInvSrcAlpha},
                            {"destalpha", BlendDestAlpha}, {"invdestalpha", BlendInvDestAlpha},
                            {"destcolor", BlendDestColor}, {"invdestcolor", BlendInvDestColor}};
const Word kOpWords[] = {{"add", BlendOpAdd},
                         {"subtract", BlendOpSubtract},
                         {"revsubtract", BlendOpRevSubtract},
                         {"min", BlendOpMin},
                         {"max", BlendOpMax}};

// Ties a pass key to its render state and to the table its value must come from; count is needed
// because words is only a pointer.
struct StateKey {
    const char* key;
    RenderState state;
    const Word* words;
    size_t count;
};

// Expands to two initializers, the table and its length, which fill words and count together. The
// argument must be a real array, since sizeof on a pointer would give a wrong length.
#define WORDS(table) table, sizeof(table) / sizeof(table[0])
// colorwrite is not listed because its value combines letters instead of being one word; Parse
// handles it before searching here.
const StateKey kStateKeys[] = {
    {"cull", RenderState::CullMode, WORDS(kCullWords)},
    {"depth", RenderState::DepthEnable, WORDS(kOnOff)},
    {"depthwrite", RenderState::DepthWriteEnable, WORDS(kOnOff)},
    {"depthfunc", RenderState::DepthFunc, WORDS(kCompareWords)},
    {"blend", RenderState::AlphaBlendEnable, WORDS(kOnOff)},
    {"srcblend", RenderState::SrcBlend, WORDS(kBlendWords)},
    {"destblend", RenderState::DestBlend, WORDS(kBlendWords)},
    {"blendop", RenderState::BlendOp, WORDS(kOpWords)},
    {"separatealpha", RenderState::SeparateAlphaBlendEnable, WORDS(kOnOff)},
    {"srcblendalpha", RenderState::SrcBlendAlpha, WORDS(kBlendWords)},
    {"destblendalpha", RenderState::DestBlendAlpha, WORDS(kBlendWords)},
    {"blendopalpha", RenderState::BlendOpAlpha, WORDS(kOpWords)},
};
#undef WORDS

// The match is exact, so "On" is not found. On failure value is left untouched, and callers must
// test the result before using it.
bool Lookup(const Word* words, size_t count, const std::string& text, uint32_t& value) {
    for (size_t i = 0; i < count; ++i) {
        if (text == words[i].text) {
            value = words[i].value;
            return true;
        }
    }
    return false;
}

// Extraction skips runs of blanks and tabs, so no word is empty and blank input gives an empty
// list. A setting therefore cannot have spaces around its '='.
std::vector<std::string> SplitWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

bool IsIdentifier(const std::string& text) {
    // The cast matters: the ctype functions are undefined for negative char values.
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Each letter adds its bit, so order and repeats do not matter: "rga" gives red, green and alpha
// without blue. "none" is tested first, as its letters would be rejected. On failure mask may
// already hold the bits of the letters before the bad one.
bool ParseColorWrite(const std::string& text, uint32_t& mask) {
    mask = 0;
    if (text == "none") return true;
    for (char c : text) {
        if (c == 'r')
            mask |= ColorWriteRed;
        else if (c == 'g')
            mask |= ColorWriteGreen;
        else if (c == 'b')
            mask |= ColorWriteBlue;
        else if (c == 'a')
            mask |= ColorWriteAlpha;
        else
            return false;
    }
    return !text.empty();
}

// Only the mip filter may be "none", so the caller says whether that word is allowed. A rejected
// word leaves filter as it was.
bool ParseFilter(const std::string& text, SamplerFilter& filter, bool allowNone) {
    if (text == "point")
        filter = SamplerFilter::Point;
    else if (text == "linear")
        filter = SamplerFilter::Linear;
    else if (text == "none" && allowNone)
        filter = SamplerFilter::None;
    else
        return false;
    return true;
}

bool ParseAddress(const std::string& text, SamplerAddress& address) {
    if (text == "wrap")
        address = SamplerAddress::Wrap;
    else if (text == "clamp")
        address = SamplerAddress::Clamp;
    else if (text == "mirror")
        address = SamplerAddress::Mirror;
    else
        return false;
    return true;
}

// Splits "key=value"; false when there is no '=' or either side is empty.
bool SplitSetting(const std::string& word, std::string& key, std::string& value) {
    // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c".
    size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == word.size()) return false;
    key = word.substr(0, equals);
    value = word.substr(equals + 1);
    return true;
}

}  // namespace

bool EffectSource::Parse(const std::string& text, const std::string& fileName, EffectSource& source,
                         std::string& error) {
    // Drops whatever a reused object held. After a failure the object keeps the entries read up to
    // the bad line.
    source = EffectSource();
    CodeBlock* code = nullptr;  // the section that takes plain lines
    unsigned lineNumber = 0;
    // Reads lineNumber by reference when called, so the checks after the loop can point it at
    // another line first. The result is false so that callers can return it directly.
    auto fail = [&](const std::string& reason) {
        error = fileName + ":" + std::to_string(lineNumber) + ": " + reason;
        return false;
    };

    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ++lineNumber;
        // getline removes only the '\n', so files with CRLF line ends would otherwise carry '\r'
        // into the code and the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        // This holds inside code sections too: a shader line whose first visible character is '@'
        // ends the section.
        bool directive = first != std::string::npos && line[first] == '@';
        if (!directive) {
            if (code != nullptr) {
                // Blank lines and indentation are kept, so line n of the block is line firstLine +
                // n - 1 of the file.
                code->code += line;
                code->code += '\n';
            } else if (first != std::string::npos && line.compare(first, 2, "//") != 0) {
                return fail("text outside a code section");
            }
            continue;
        }

        std::vector<std::string> words = SplitWords(line.substr(first + 1));
        std::string kind = words.empty() ? std::string() : words[0];
        // Any directive closes the open section. This also keeps the pointer valid: it points into
        // a vector element, and the vectors grow only below, after it has been cleared.
        code = nullptr;
        if (kind == "common") {
            if (words.size() != 1) return fail("@common takes no name");
            source.common_.push_back({std::string(), lineNumber + 1});
            code = &source.common_.back();
        } else if (kind == "vertex" || kind == "fragment") {
            if (words.size() != 2 || !IsIdentifier(words[1]))
                return fail("@" + kind + " needs one name");
            ShaderStage stage = kind == "vertex" ? ShaderStage::Vertex : ShaderStage::Fragment;
            // The stage is part of the key, so a vertex and a fragment shader may share a name.
            if (source.FindFunction(stage, words[1]) != nullptr)
                return fail(kind + " shader '" + words[1] + "' is defined twice");
            source.functions_.push_back({stage, words[1], {std::string(), lineNumber + 1}});
            code = &source.functions_.back().body;
        } else if (kind == "technique") {
            if (words.size() != 2) return fail("@technique needs one name");
            if (source.FindTechnique(words[1]) != nullptr)
                return fail("technique '" + words[1] + "' is defined twice");
            source.techniques_.push_back({words[1], {}, lineNumber});
        } else if (kind == "pass") {
            // A pass joins the technique opened last, even when other sections stand between them.
            if (source.techniques_.empty()) return fail("@pass before any @technique");
            PassDescription pass;
            pass.line = lineNumber;
            for (size_t i = 1; i < words.size(); ++i) {
                std::string key, value;
                if (!SplitSetting(words[i], key, value)) {
                    // Only the first word may lack '=' and is then the pass name; a word such as
                    // "=x" is an error even there.
                    if (i == 1 && words[i].find('=') == std::string::npos) {
                        pass.name = words[i];
                        continue;
                    }
                    return fail("expected key=value, found '" + words[i] + "'");
                }
                if (key == "vertex") {
                    pass.vertex = value;
                } else if (key == "fragment") {
                    pass.fragment = value;
                } else if (key == "colorwrite") {
                    uint32_t mask;
                    if (!ParseColorWrite(value, mask))
                        return fail("bad colorwrite '" + value + "'");
                    pass.states.push_back({RenderState::ColorWriteMask, mask});
                } else {
                    const StateKey* found = nullptr;
                    for (const StateKey& entry : kStateKeys)
                        if (key == entry.key) found = &entry;
                    if (found == nullptr) return fail("unknown pass state '" + key + "'");
                    uint32_t stateValue;
                    if (!Lookup(found->words, found->count, value, stateValue))
                        return fail("bad value '" + value + "' for " + key);
                    // Settings are kept in the order written, and a repeated key adds another
                    // entry instead of replacing the first.
                    pass.states.push_back({found->state, stateValue});
                }
            }
            // SplitSetting refuses empty values, so an empty name here means that the key was not
            // given.
            if (pass.vertex.empty() || pass.fragment.empty())
                return fail("a pass needs vertex= and fragment=");
            source.techniques_.back().passes.push_back(pass);
        } else if (kind == "sampler") {
            if (words.size() < 2 || !IsIdentifier(words[1]))
                return fail("@sampler needs a parameter name");
            SamplerDescription sampler;
            sampler.parameter = words[1];
            for (size_t i = 2; i < words.size(); ++i) {
                std::string key, value;
                if (!SplitSetting(words[i], key, value))
                    return fail("expected key=value, found '" + words[i] + "'");
                bool ok = true;
                if (key == "filter") {
                    // Sets minification and magnification but not mip filtering. Settings apply
                    // from left to right: "filter=point magfilter=linear" ends with linear
                    // magnification, while the reverse order ends with point for both.
                    ok = ParseFilter(value, sampler.minFilter, false);
                    sampler.magFilter = sampler.minFilter;
                } else if (key == "minfilter") {
                    ok = ParseFilter(value, sampler.minFilter, false);
                } else if (key == "magfilter") {
                    ok = ParseFilter(value, sampler.magFilter, false);
                } else if (key == "mipfilter") {
                    ok = ParseFilter(value, sampler.mipFilter, true);
                } else if (key == "address") {
                    ok = ParseAddress(value, sampler.addressU);
                    // Copies to all three axes, so "address=clamp addressv=wrap" leaves U and W
                    // clamped and V wrapping.
                    sampler.addressV = sampler.addressW = sampler.addressU;
                } else if (key == "addressu") {
                    ok = ParseAddress(value, sampler.addressU);
                } else if (key == "addressv") {
                    ok = ParseAddress(value, sampler.addressV);
                } else if (key == "addressw") {
                    ok = ParseAddress(value, sampler.addressW);
                } else {
                    return fail("unknown sampler setting '" + key + "'");
                }
                if (!ok) return fail("bad value '" + value + "' for " + key);
            }
            source.samplers_.push_back(sampler);
        } else {
            return fail("unknown directive '@" + kind + "'");
        }
    }

    // Runs after the whole file is read, because passes may name shaders defined further down.
    for (const TechniqueDescription& technique : source.techniques_) {
        lineNumber = technique.line;
        if (technique.passes.empty()) return fail("technique '" + technique.name + "' has no pass");
        for (const PassDescription& pass : technique.passes) {
            // Makes a missing shader be reported at its @pass line and not at the end of the file.
            lineNumber = pass.line;
            if (source.FindFunction(ShaderStage::Vertex, pass.vertex) == nullptr)
                return fail("no vertex shader '" + pass.vertex + "'");
            if (source.FindFunction(ShaderStage::Fragment, pass.fragment) == nullptr)
                return fail("no fragment shader '" + pass.fragment + "'");
        }
    }
    if (source.techniques_.empty()) {
        lineNumber = 0;
        return fail("no technique");
    }
    return true;
}

// The pointer refers to an element of functions_ and is valid only until that vector changes.
const ShaderFunction* EffectSource::FindFunction(ShaderStage stage, const std::string& name) const {
    for (const ShaderFunction& function : functions_)
        if (function.stage == stage && function.name == name) return &function;
    return nullptr;
}

const TechniqueDescription* EffectSource::FindTechnique(const std::string& name) const {
    for (const TechniqueDescription& technique : techniques_)
        if (technique.name == name) return &technique;
    return nullptr;
}

// Null means the file has no @sampler line for this parameter; with several, the earliest one is
// returned.
const SamplerDescription* EffectSource::FindSampler(const std::string& parameter) const {
    for (const SamplerDescription& sampler : samplers_)
        if (sampler.parameter == parameter) return &sampler;
    return nullptr;
}

std::string EffectSource::ShaderText(const ShaderFunction& function) const {
    // GLSL requires the version directive before everything else but blanks and comments, so it
    // comes ahead of the defines.
    std::string text = "#version 330 core\n";
    if (function.stage == ShaderStage::Vertex) {
        text += "#define VERTEX_SHADER 1\n";
        text += VertexLayout::SlotDefinitions();
    } else {
        text += "#define FRAGMENT_SHADER 1\n";
        text += "#define TARGET0 0\n#define TARGET1 1\n#define TARGET2 2\n#define TARGET3 3\n";
    }
    // The common code comes before the function, so the function can use its declarations. Each
    // block gets its own line marker because blocks may come from different places in the file.
    for (const CodeBlock& block : common_)
        text += "#line " + std::to_string(block.firstLine) + "\n" + block.code;
    if (function.stage == ShaderStage::Vertex) {
        // The vertex shader writes positions in the engine's clip space
        // (depth 0..1, as the projection matrices make it); the wrapper maps
        // them to the driver's (depth -1..1) and turns the picture upside
        // down, so that row 0 of every render target is its top row, like
        // row 0 of a texture loaded from a file.
        text += "#define main EffectVertexMain\n";
        text += "#line " + std::to_string(function.body.firstLine) + "\n" + function.body.code;
        // The macro is removed first, or this main would be renamed as well. Depth is scaled
        // before the division by w: with w = 2, z = 0 becomes -2 and z = 2 stays 2, which after
        // division are -1 and 1.
        text +=
            "#undef main\n"
            "void main() {\n"
            "    EffectVertexMain();\n"
            "    gl_Position.y = -gl_Position.y;\n"
            "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
            "}\n";
    } else {
        text += "#line " + std::to_string(function.body.firstLine) + "\n" + function.body.code;
    }
    return text;
}

}  // namespace Vantorin

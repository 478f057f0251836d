/*
 * Turns a parsed effect source into GL programs, one for each pass, and keeps the parameter values
 * in memory until they are needed for drawing. Compile gathers the active uniforms of the programs
 * by name into one parameter list, and gives each pass bindings that join a parameter's index to
 * that program's own uniform location. The setters change only the copy in memory and call Touch;
 * Flush then uploads what the active pass has not yet received, comparing versions. The order of
 * use is SetTechnique, Begin, BeginPass, then setters and Flush, then EndPass and End, which puts
 * back the render states Begin saved.
 */
#include "platform/Effect.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "core/Matrix.h"
#include "platform/BaseTexture.h"
#include "platform/DeviceRecording.h"
#include "platform/EffectSource.h"
#include "platform/RenderDevice.h"

namespace Vantorin {

namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating zero in the length, so 1 already means an empty log.
    if (length <= 1) return std::string();
    std::string log(size_t(length), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, &log[0]);
    else
        glGetShaderInfoLog(object, length, nullptr, &log[0]);
    // Drops the terminating zero GL wrote into the string and any trailing newlines, so that an
    // otherwise blank log comes back empty and the callers add no message for it.
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n' || log.back() == ' '))
        log.pop_back();
    return log;
}

// GL has one minifying setting for both the filter within a level and the choice between levels,
// so the two are combined here. Any filter but Point counts as linear: Linear with a mip filter of
// Point gives GL_LINEAR_MIPMAP_NEAREST. A mip filter of None samples the base level only.
GLint FilterOf(SamplerFilter filter, SamplerFilter mip) {
    bool linear = filter != SamplerFilter::Point;
    switch (mip) {
        case SamplerFilter::None:
            return linear ? GL_LINEAR : GL_NEAREST;
        case SamplerFilter::Point:
            return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        case SamplerFilter::Linear:
            return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
    return GL_LINEAR;
}

GLint AddressOf(SamplerAddress address) {
    switch (address) {
        case SamplerAddress::Clamp:
            return GL_CLAMP_TO_EDGE;
        case SamplerAddress::Mirror:
            return GL_MIRRORED_REPEAT;
        case SamplerAddress::Wrap:
            return GL_REPEAT;
    }
    return GL_REPEAT;
}

}  // namespace

// Sorts a GL uniform type by the storage it needs; components is the size of one array element, so
// an array of four 3x3 matrices takes 4 * 9 = 36 floats. For an unsupported type it returns false
// and leaves both outputs as they were.
bool Effect::Describe(unsigned type, Kind& kind, int& components) {
    switch (type) {
        case GL_FLOAT:
            kind = Kind::Float;
            components = 1;
            return true;
        case GL_FLOAT_VEC2:
            kind = Kind::Float;
            components = 2;
            return true;
        case GL_FLOAT_VEC3:
            kind = Kind::Float;
            components = 3;
            return true;
        case GL_FLOAT_VEC4:
            kind = Kind::Float;
            components = 4;
            return true;
        // A 2x2 matrix and a four-component vector look the same from here on, which is why the
        // parameter also keeps its GL type for Flush to choose the upload call.
        case GL_FLOAT_MAT2:
            kind = Kind::Float;
            components = 4;
            return true;
        case GL_FLOAT_MAT3:
            kind = Kind::Float;
            components = 9;
            return true;
        case GL_FLOAT_MAT4:
            kind = Kind::Float;
            components = 16;
            return true;
        // Booleans are stored as ints, because GL accepts the integer upload calls for them.
        case GL_INT:
        case GL_BOOL:
            kind = Kind::Int;
            components = 1;
            return true;
        case GL_INT_VEC2:
        case GL_BOOL_VEC2:
            kind = Kind::Int;
            components = 2;
            return true;
        case GL_INT_VEC3:
        case GL_BOOL_VEC3:
            kind = Kind::Int;
            components = 3;
            return true;
        case GL_INT_VEC4:
        case GL_BOOL_VEC4:
            kind = Kind::Int;
            components = 4;
            return true;
        case GL_SAMPLER_2D:
            kind = Kind::Texture2D;
            components = 1;
            return true;
        case GL_SAMPLER_CUBE:
            kind = Kind::TextureCube;
            components = 1;
            return true;
        default:
            return false;
    }
}

// Needs a linked program and storage already sized for the whole array. GL reads back one element
// per call, so each is asked for by its own name: element 2 of a three-component array lands at
// floats[2 * 3], which is floats[6].
void Effect::ReadInitialValues(unsigned program, Parameter& parameter) {
    // Initializers written in the shader are the parameter's defaults.
    if (parameter.kind != Kind::Float && parameter.kind != Kind::Int) return;
    size_t components = size_t(parameter.components);
    for (int element = 0; element < parameter.count; ++element) {
        std::string name = parameter.count > 1
                               ? parameter.name + "[" + std::to_string(element) + "]"
                               : parameter.name;
        GLint location = glGetUniformLocation(program, name.c_str());
        // An element without a location keeps the zero it was given when the storage was made.
        if (location < 0) continue;
        if (parameter.kind == Kind::Float)
            glGetUniformfv(program, location, &parameter.floats[element * components]);
        else
            glGetUniformiv(program, location, &parameter.ints[element * components]);
    }
}

Effect::Effect(RenderDevice* device) : GpuResource(device) {}

// May follow an earlier ReleaseGpu, which leaves only zero handles and an empty shader list
// behind.
Effect::~Effect() {
    ReleaseGpu();
}

// Deletes the GL objects but keeps the parameter values, techniques and states. The device is told
// to end this effect's pass before any program goes. Without a device the GL objects are still
// deleted.
void Effect::ReleaseGpu() {
    RenderDevice* device = GetDevice();
    if (device != nullptr) device->EndEffectPass(this);
    for (Technique& technique : techniques_) {
        for (Pass& pass : technique.passes) {
            if (pass.program == 0) continue;
            // Comes before the deletion, because GL may give the same program number to a later
            // program.
            if (device != nullptr) device->ForgetProgram(pass.program);
            glDeleteProgram(pass.program);
            pass.program = 0;
        }
    }
    // The programs go first: a shader still attached to a program would only be marked for
    // deletion.
    for (unsigned shader : shaders_) glDeleteShader(shader);
    shaders_.clear();
    for (Parameter& parameter : parameters_) {
        if (parameter.sampler != 0) glDeleteSamplers(1, &parameter.sampler);
        parameter.sampler = 0;
    }
}

// Goes on after an error so that messages lists the problems of all passes, and returns null at
// the end if any was fatal. Warnings go into the same text, so a non-empty messages does not mean
// failure.
std::unique_ptr<Effect> Effect::Compile(RenderDevice* device, const EffectSource& source,
                                        const std::string& fileName, std::string& messages) {
    std::unique_ptr<Effect> effect(new Effect(device));
    // Keyed by function, so a shader named by several passes is compiled once. A failure is
    // remembered as 0, which keeps its message from being repeated.
    std::map<const ShaderFunction*, GLuint> compiled;
    bool failed = false;
    auto note = [&messages](const std::string& text) {
        if (!messages.empty()) messages += "\n";
        messages += text;
    };

    auto compile = [&](const ShaderFunction* function) -> GLuint {
        auto found = compiled.find(function);
        if (found != compiled.end()) return found->second;
        bool vertex = function->stage == ShaderStage::Vertex;
        GLuint shader = glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
        // Handed to the effect before compiling, so that a shader that fails is deleted with it
        // too.
        effect->shaders_.push_back(shader);
        std::string text = source.ShaderText(*function);
        const char* pointer = text.c_str();
        glShaderSource(shader, 1, &pointer, nullptr);
        glCompileShader(shader);
        GLint ok = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        std::string log = InfoLog(shader, false);
        std::string what =
            std::string(vertex ? "vertex" : "fragment") + " shader '" + function->name + "'";
        if (!ok) {
            note(fileName + ": " + what + " does not compile:\n" + log);
            failed = true;
            shader = 0;
        } else if (!log.empty()) {
            note(fileName + ": " + what + ":\n" + log);
        }
        compiled[function] = shader;
        return shader;
    };

    // The loop below makes each new program current to set its sampler units; the caller's program
    // is put back afterwards, on failure as well.
    GLint previousProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    for (const TechniqueDescription& description : source.techniques_) {
        Technique technique;
        technique.name = description.name;
        for (const PassDescription& passDescription : description.passes) {
            GLuint vertex =
                compile(source.FindFunction(ShaderStage::Vertex, passDescription.vertex));
            GLuint fragment =
                compile(source.FindFunction(ShaderStage::Fragment, passDescription.fragment));
            Pass pass;
            pass.states = passDescription.states;
            // The pass is added even without a program, so that the pass numbers in later messages
            // still match the source.
            if (vertex == 0 || fragment == 0) {
                technique.passes.push_back(pass);
                continue;
            }
            pass.program = glCreateProgram();
            // Stored before linking, so the effect deletes the program even when the link fails.
            // The reference taken next stays valid because no further pass is added until the
            // bindings are complete.
            technique.passes.push_back(pass);
            Pass& stored = technique.passes.back();
            glAttachShader(stored.program, vertex);
            glAttachShader(stored.program, fragment);
            glLinkProgram(stored.program);
            GLint ok = GL_FALSE;
            glGetProgramiv(stored.program, GL_LINK_STATUS, &ok);
            std::string log = InfoLog(stored.program, true);
            std::string what = "technique '" + description.name + "' pass " +
                               std::to_string(technique.passes.size() - 1);
            if (!ok) {
                note(fileName + ": " + what + " does not link:\n" + log);
                failed = true;
                continue;
            }
            if (!log.empty()) note(fileName + ": " + what + ":\n" + log);

            // Every active uniform becomes a parameter of the effect, shared
            // with the other passes that use the same name.
            glUseProgram(stored.program);
            GLint uniforms = 0;
            glGetProgramiv(stored.program, GL_ACTIVE_UNIFORMS, &uniforms);
            // Units are numbered from 0 in each program, over its samplers alone: a float, a flat
            // texture and a cube texture take no unit, unit 0 and unit 1.
            int unit = 0;
            for (GLint i = 0; i < uniforms; ++i) {
                char nameBuffer[256];
                GLsizei length = 0;
                GLint size = 0;
                GLenum type = 0;
                glGetActiveUniform(stored.program, GLuint(i), sizeof(nameBuffer), &length, &size,
                                   &type, nameBuffer);
                std::string name(nameBuffer, size_t(length));
                // GL reports an array under the name of its first element. "bones[0]" becomes
                // "bones", the name the setters look for.
                if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0)
                    name.resize(name.size() - 3);
                if (name.compare(0, 3, "gl_") == 0) continue;
                Kind kind = Kind::Float;
                int components = 0;
                // Only a warning: the uniform gets no parameter, so setters called with its name
                // return false.
                if (!Describe(type, kind, components)) {
                    note(fileName + ": parameter '" + name +
                         "' has a type effects do not support; it is ignored");
                    continue;
                }
                GLint location = glGetUniformLocation(stored.program, name.c_str());
                // Members of uniform blocks are active but have no location, and cannot be set one
                // by one.
                if (location < 0) continue;
                int index = -1;
                for (size_t p = 0; p < effect->parameters_.size(); ++p)
                    if (effect->parameters_[p].name == name) index = int(p);
                if (index < 0) {
                    Parameter parameter;
                    parameter.name = name;
                    parameter.glType = type;
                    parameter.kind = kind;
                    parameter.components = components;
                    // At least one element, and Describe gives at least one component, so SetInt
                    // can write index 0 without checking.
                    parameter.count = std::max<GLint>(size, 1);
                    if (parameter.kind == Kind::Float)
                        parameter.floats.assign(size_t(components) * parameter.count, 0.0f);
                    if (parameter.kind == Kind::Int)
                        parameter.ints.assign(size_t(components) * parameter.count, 0);
                    // The defaults come from the first program that uses the name; initializers in
                    // later passes are not read.
                    ReadInitialValues(stored.program, parameter);
                    effect->parameters_.push_back(parameter);
                    // Bindings hold an index, not a pointer, since the list may move in memory
                    // while it grows.
                    index = int(effect->parameters_.size() - 1);
                } else if (effect->parameters_[size_t(index)].glType != type) {
                    note(fileName + ": parameter '" + name + "' has different types in two passes");
                    failed = true;
                    continue;
                } else if (size > effect->parameters_[size_t(index)].count) {
                    Parameter& parameter = effect->parameters_[size_t(index)];
                    parameter.count = size;
                    if (parameter.kind == Kind::Float)
                        parameter.floats.resize(size_t(components) * size, 0.0f);
                    if (parameter.kind == Kind::Int)
                        parameter.ints.resize(size_t(components) * size, 0);
                }
                Binding binding{index, location, -1};
                Kind parameterKind = effect->parameters_[size_t(index)].kind;
                if (parameterKind == Kind::Texture2D || parameterKind == Kind::TextureCube) {
                    // A sampler uniform holds a unit number, not a texture. It is set once here
                    // for the life of the program, and Flush only changes what is bound to that
                    // unit.
                    binding.unit = unit++;
                    glUniform1i(location, binding.unit);
                }
                stored.bindings.push_back(binding);
            }
        }
        effect->techniques_.push_back(std::move(technique));
    }
    glUseProgram(GLuint(previousProgram));
    // Dropping the effect here also deletes the shaders and programs made so far.
    if (failed) return nullptr;

    // Done after all passes are known, so a texture parameter has one sampler object however many
    // passes use it. Parameters the source gives no settings for take the defaults of
    // SamplerDescription.
    for (Parameter& parameter : effect->parameters_) {
        if (parameter.kind != Kind::Texture2D && parameter.kind != Kind::TextureCube) continue;
        SamplerDescription description;
        if (const SamplerDescription* given = source.FindSampler(parameter.name))
            description = *given;
        glGenSamplers(1, &parameter.sampler);
        glSamplerParameteri(parameter.sampler, GL_TEXTURE_MIN_FILTER,
                            FilterOf(description.minFilter, description.mipFilter));
        // Magnifying never uses smaller levels, so the mip filter plays no part.
        glSamplerParameteri(parameter.sampler, GL_TEXTURE_MAG_FILTER,
                            description.magFilter == SamplerFilter::Point ? GL_NEAREST : GL_LINEAR);
        glSamplerParameteri(parameter.sampler, GL_TEXTURE_WRAP_S, AddressOf(description.addressU));
        glSamplerParameteri(parameter.sampler, GL_TEXTURE_WRAP_T, AddressOf(description.addressV));
        glSamplerParameteri(parameter.sampler, GL_TEXTURE_WRAP_R, AddressOf(description.addressW));
    }
    // A warning, not a failure. A uniform that the linker removed as unused counts as missing here
    // as well.
    for (const SamplerDescription& sampler : source.samplers_) {
        if (effect->Find(sampler.parameter.c_str()) == nullptr)
            note(fileName + ": sampler settings for '" + sampler.parameter +
                 "', which no shader uses");
    }
    return effect;
}

// An unknown name returns false and leaves the current technique selected. Choose before Begin,
// which saves states for the technique current at that moment.
bool Effect::SetTechnique(const char* name) {
    for (size_t i = 0; i < techniques_.size(); ++i) {
        if (techniques_[i].name == name) {
            current_ = int(i);
            return true;
        }
    }
    return false;
}

// Needs an effect with at least one technique, as Begin does.
const std::string& Effect::GetTechnique() const {
    return techniques_[size_t(current_)].name;
}

bool Effect::HasTechnique(const char* name) const {
    for (const Technique& technique : techniques_)
        if (technique.name == name) return true;
    return false;
}

// Returns the number of passes, each of which the caller then runs through BeginPass. Render
// states are saved here for all passes together, before any pass has changed one, unless the flags
// ask for no saving.
unsigned Effect::Begin(uint32_t flags) {
    // A Begin left open is closed first, so that its states are restored before the new values are
    // saved; otherwise the old effect's settings would be saved as the caller's.
    if (begun_) End();
    begun_ = true;
    restoreStates_ = (flags & EffectDoNotSaveState) == 0;
    savedStates_.clear();
    const Technique& technique = techniques_[size_t(current_)];
    if (GetDevice() != nullptr && GetDevice()->GetRecording() != nullptr) {
        DeviceEvent event;
        event.kind = DeviceEvent::Kind::Technique;
        event.object = this;
        event.name = technique.name;
        GetDevice()->Record(event);
    }
    if (restoreStates_ && GetDevice() != nullptr) {
        for (const Pass& pass : technique.passes) {
            for (const auto& setting : pass.states) {
                // Each state is saved once, however many passes set it: if pass 0 sets A and B,
                // and pass 1 sets B and C, three values are kept.
                bool known = false;
                for (const auto& saved : savedStates_)
                    known = known || saved.first == setting.first;
                if (!known)
                    savedStates_.push_back(
                        {setting.first, GetDevice()->GetRenderState(setting.first)});
            }
        }
    }
    return unsigned(technique.passes.size());
}

// Returns false, changing nothing, outside Begin and End, without a device, or for an index past
// the last pass. Values set before or after this call both reach the shader, as long as Flush runs
// before the draw.
bool Effect::BeginPass(unsigned index) {
    RenderDevice* device = GetDevice();
    Technique& technique = techniques_[size_t(current_)];
    if (!begun_ || device == nullptr || index >= technique.passes.size()) return false;
    Pass& pass = technique.passes[index];
    if (device->GetRecording() != nullptr) {
        DeviceEvent event;
        event.kind = DeviceEvent::Kind::Pass;
        event.object = this;
        event.index = index;
        event.name = technique.name;
        device->Record(event);
    }
    for (const auto& setting : pass.states) device->SetRenderState(setting.first, setting.second);
    activePass_ = int(index);
    // Ordinary uniforms stay in their program between passes, so their upload marks are kept; only
    // the texture bindings are reset below. Setting the mark to 0 forces a new bind as long as no
    // parameter has version 0.
    device->BeginEffectPass(this, pass.program);
    // Texture units are shared by every program: bind this pass's textures afresh.
    for (Binding& binding : pass.bindings)
        if (binding.unit >= 0) binding.uploaded = 0;
    return true;
}

// Does nothing when no pass is active, which lets End call it in every case.
void Effect::EndPass() {
    if (activePass_ < 0) return;
    activePass_ = -1;
    if (GetDevice() != nullptr) GetDevice()->EndEffectPass(this);
}

// Closes the pass before restoring the states, and may be called without a matching Begin: there
// is then nothing to restore.
void Effect::End() {
    EndPass();
    if (begun_ && restoreStates_ && GetDevice() != nullptr) {
        for (const auto& saved : savedStates_)
            GetDevice()->SetRenderState(saved.first, saved.second);
    }
    savedStates_.clear();
    begun_ = false;
}

// Compares exact names, without any "[0]". The pointer stays good once Compile is done, since the
// list no longer grows.
Effect::Parameter* Effect::Find(const char* name) {
    if (name == nullptr) return nullptr;
    for (Parameter& parameter : parameters_)
        if (std::strcmp(parameter.name.c_str(), name) == 0) return &parameter;
    return nullptr;
}

// The cast is harmless because the other overload only reads; callers here get a const pointer
// back.
const Effect::Parameter* Effect::Find(const char* name) const {
    return const_cast<Effect*>(this)->Find(name);
}

bool Effect::HasParameter(const char* name) const {
    return Find(name) != nullptr;
}

// Gives the effect's own storage, not a copy, so later setters show through it. Null means an
// unknown name or a parameter that does not hold floats.
const std::vector<float>* Effect::GetFloats(const char* name) const {
    const Parameter* parameter = Find(name);
    return parameter != nullptr && parameter->kind == Kind::Float ? &parameter->floats : nullptr;
}

// The count is in floats, not array elements. Surplus values are dropped and places not reached
// keep their old value: 4 floats given to an array of two three-component vectors fill the first
// and the x of the second.
bool Effect::SetFloatArray(const char* name, const float* values, unsigned count) {
    Parameter* parameter = Find(name);
    if (parameter == nullptr || values == nullptr) return false;
    if (parameter->kind == Kind::Float) {
        size_t n = std::min<size_t>(count, parameter->floats.size());
        std::copy(values, values + n, parameter->floats.begin());
    } else if (parameter->kind == Kind::Int) {
        size_t n = std::min<size_t>(count, parameter->ints.size());
        // The fraction is cut off towards zero: 1.9 is stored as 1.
        for (size_t i = 0; i < n; ++i) parameter->ints[i] = int(values[i]);
    } else {
        return false;
    }
    Touch(*parameter);
    return true;
}

bool Effect::SetFloat(const char* name, float value) {
    return SetFloatArray(name, &value, 1);
}

// Writes the first component only, converting for a float parameter; SetBool comes through here,
// so there it stores 1.0 or 0.0.
bool Effect::SetInt(const char* name, int value) {
    Parameter* parameter = Find(name);
    if (parameter == nullptr) return false;
    if (parameter->kind == Kind::Int) {
        parameter->ints[0] = value;
    } else if (parameter->kind == Kind::Float) {
        parameter->floats[0] = float(value);
    } else {
        return false;
    }
    Touch(*parameter);
    return true;
}

bool Effect::SetBool(const char* name, bool value) {
    return SetInt(name, value ? 1 : 0);
}

// The pointer must give four floats unless the parameter is smaller; for a three-component vector
// only three are read.
bool Effect::SetVector(const char* name, const float* values) {
    return SetFloatArray(name, values, 4);
}

// Takes matrices of 16 floats each, packed one after another, and drops those beyond the
// parameter's array length.
bool Effect::SetMatrixArray(const char* name, const float* matrices, unsigned count) {
    Parameter* parameter = Find(name);
    if (parameter == nullptr || matrices == nullptr || parameter->kind != Kind::Float) return false;
    unsigned n = std::min<unsigned>(count, unsigned(parameter->count));
    if (parameter->glType == GL_FLOAT_MAT3 || parameter->glType == GL_FLOAT_MAT2) {
        // The upper-left part of each matrix. A row of the engine's matrix
        // is stored where the shader's column goes, which makes the shader's
        // `matrix * vector` the engine's `vector * matrix`.
        int size = parameter->glType == GL_FLOAT_MAT3 ? 3 : 2;
        // For the second 3x3 matrix (m = 1), row 2, column 0 goes to 9 + 6 + 0 = 15 and comes from
        // 16 + 8 + 0 = 24.
        for (unsigned m = 0; m < n; ++m)
            for (int row = 0; row < size; ++row)
                for (int column = 0; column < size; ++column)
                    parameter->floats[m * size * size + row * size + column] =
                        matrices[m * 16 + row * 4 + column];
    } else {
        // Whole matrices are copied as they lie. The limit on floats matters for parameters that
        // are not 4x4 matrices: an array of four 4-component vectors takes one matrix as its four
        // rows, and a single such vector only the first row.
        size_t floats = std::min<size_t>(size_t(n) * 16, parameter->floats.size());
        std::copy(matrices, matrices + floats, parameter->floats.begin());
    }
    Touch(*parameter);
    return true;
}

// 1 for a parameter that is no array, 0 for an unknown name. It is the length GL reported, which
// may be shorter than the one declared.
unsigned Effect::GetArrayLength(const char* name) const {
    const Parameter* parameter = Find(name);
    return parameter != nullptr ? unsigned(parameter->count) : 0u;
}

bool Effect::SetMatrix(const char* name, const float* matrix) {
    return SetMatrixArray(name, matrix, 1);
}

// Relies on the matrix holding its 16 floats row after row without gaps.
bool Effect::SetMatrix(const char* name, const Matrix& matrix) {
    return SetMatrixArray(name, &matrix.m[0][0], 1);
}

// Copies raw bytes without conversion, so the data must already be floats or ints to match the
// parameter. Shorter data changes only the start: 12 bytes set the first three components of a
// four-component vector.
bool Effect::SetValue(const char* name, const void* data, unsigned bytes) {
    Parameter* parameter = Find(name);
    if (parameter == nullptr || data == nullptr) return false;
    if (parameter->kind == Kind::Float) {
        std::memcpy(parameter->floats.data(), data,
                    std::min<size_t>(bytes, parameter->floats.size() * sizeof(float)));
    } else if (parameter->kind == Kind::Int) {
        std::memcpy(parameter->ints.data(), data,
                    std::min<size_t>(bytes, parameter->ints.size() * sizeof(int)));
    } else {
        return false;
    }
    Touch(*parameter);
    return true;
}

// Keeps the pointer without owning the texture, so ForgetTexture must be called before the texture
// is destroyed. Null clears the parameter. A flat texture given to a cube parameter, or the
// reverse, is accepted here and left unbound by Flush.
bool Effect::SetTexture(const char* name, const BaseTexture* texture) {
    Parameter* parameter = Find(name);
    if (parameter == nullptr ||
        (parameter->kind != Kind::Texture2D && parameter->kind != Kind::TextureCube))
        return false;
    parameter->texture = texture;
    Touch(*parameter);
    return true;
}

void Effect::ForgetTexture(const BaseTexture* texture) {
    for (Parameter& parameter : parameters_) {
        if (parameter.texture == texture) {
            parameter.texture = nullptr;
            // Marks the change so that the next Flush binds 0 in place of the old texture.
            Touch(parameter);
        }
    }
}

// Must run after the last setter and before the draw, with the active pass's program current,
// because the glUniform calls write to the current program.
void Effect::Flush() {
    if (activePass_ < 0) return;
    Pass& pass = techniques_[size_t(current_)].passes[size_t(activePass_)];
    for (Binding& binding : pass.bindings) {
        Parameter& parameter = parameters_[size_t(binding.parameter)];
        // The mark belongs to the binding, not the parameter, because each program has its own
        // copy of a uniform. A value uploaded in pass 0 is thus still sent to pass 1 when that
        // becomes active.
        if (binding.uploaded == parameter.version) continue;
        binding.uploaded = parameter.version;
        GLsizei count = parameter.count;
        switch (parameter.glType) {
            case GL_FLOAT:
                glUniform1fv(binding.location, count, parameter.floats.data());
                break;
            case GL_FLOAT_VEC2:
                glUniform2fv(binding.location, count, parameter.floats.data());
                break;
            case GL_FLOAT_VEC3:
                glUniform3fv(binding.location, count, parameter.floats.data());
                break;
            case GL_FLOAT_VEC4:
                glUniform4fv(binding.location, count, parameter.floats.data());
                break;
            // GL_FALSE leaves the floats in the order SetMatrixArray stored them; transposing here
            // would undo the row and column exchange it relies on.
            case GL_FLOAT_MAT2:
                glUniformMatrix2fv(binding.location, count, GL_FALSE, parameter.floats.data());
                break;
            case GL_FLOAT_MAT3:
                glUniformMatrix3fv(binding.location, count, GL_FALSE, parameter.floats.data());
                break;
            case GL_FLOAT_MAT4:
                glUniformMatrix4fv(binding.location, count, GL_FALSE, parameter.floats.data());
                break;
            case GL_INT:
            case GL_BOOL:
                glUniform1iv(binding.location, count, parameter.ints.data());
                break;
            case GL_INT_VEC2:
            case GL_BOOL_VEC2:
                glUniform2iv(binding.location, count, parameter.ints.data());
                break;
            case GL_INT_VEC3:
            case GL_BOOL_VEC3:
                glUniform3iv(binding.location, count, parameter.ints.data());
                break;
            case GL_INT_VEC4:
            case GL_BOOL_VEC4:
                glUniform4iv(binding.location, count, parameter.ints.data());
                break;
            case GL_SAMPLER_2D:
            case GL_SAMPLER_CUBE: {
                bool cube = parameter.kind == Kind::TextureCube;
                GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
                const BaseTexture* texture = parameter.texture;
                // Binding a texture to a target of the other kind is a GL error, so a mismatch is
                // treated like no texture and 0 is bound.
                bool fits = texture != nullptr && (texture->GetKind() == TextureKind::Cube) == cube;
                // The unit chosen here stays the active one after Flush returns.
                glActiveTexture(GL_TEXTURE0 + GLenum(binding.unit));
                glBindTexture(target, fits ? texture->GetName() : 0);
                // The sampler object overrides the texture's own filter and wrap settings, so one
                // texture can be sampled differently through two parameters.
                glBindSampler(GLuint(binding.unit), parameter.sampler);
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace Vantorin

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/GpuResource.h"
#include "platform/RenderTypes.h"

namespace Vantorin {

class BaseTexture;
class EffectSource;
struct Matrix;

// Flags of Effect::Begin.
enum EffectBeginFlags : uint32_t {
    // Leave the render states the passes set in place after End.
    EffectDoNotSaveState = 1
};

// A compiled effect file: techniques of passes, each pass a vertex and a
// fragment shader with the render states it sets, and parameters known by
// name. Parameters are shared by all passes; a value set is handed to the
// shaders before the next draw. Setting a parameter the effect does not have
// does nothing, so the same values can be offered to every effect.
//
// Matrices are the engine's row-vector matrices (translation in the fourth
// row): shaders apply them as `matrix * vector` and get the same result as
// `vector * matrix` in the engine's math.
class Effect : public GpuResource {
public:
    ~Effect() override;

    // Compiles every pass of a parsed source. Null on failure; `messages`
    // holds the compiler's and linker's text in either case.
    static std::unique_ptr<Effect> Compile(RenderDevice* device, const EffectSource& source,
                                           const std::string& fileName, std::string& messages);

    // The current technique starts as the first of the file. Returns false
    // (and keeps the current one) for an unknown name.
    bool SetTechnique(const char* name);
    const std::string& GetTechnique() const;
    bool HasTechnique(const char* name) const;

    // Starts the current technique; returns its number of passes. Unless
    // EffectDoNotSaveState is given, End puts back the render states that the
    // technique's passes set.
    unsigned Begin(uint32_t flags = 0);
    bool BeginPass(unsigned pass);
    void EndPass();
    void End();

    // Each returns whether the effect has the parameter.
    bool SetFloat(const char* name, float value);
    bool SetInt(const char* name, int value);
    bool SetBool(const char* name, bool value);
    // Four floats; a parameter with fewer components takes the first ones.
    bool SetVector(const char* name, const float* values);
    bool SetFloatArray(const char* name, const float* values, unsigned count);
    // Sixteen floats of a row-vector matrix, row by row.
    bool SetMatrix(const char* name, const float* matrix);
    bool SetMatrix(const char* name, const Matrix& matrix);
    bool SetMatrixArray(const char* name, const float* matrices, unsigned count);
    // Raw bytes into the parameter's storage (floats or integers), as many
    // as it holds.
    bool SetValue(const char* name, const void* data, unsigned bytes);
    bool SetTexture(const char* name, const BaseTexture* texture);
    bool HasParameter(const char* name) const;
    // Elements of an array parameter (1 for a single value, 0 when none).
    unsigned GetArrayLength(const char* name) const;

    // The driver keeps every effect object across a reset: nothing to do.
    void OnLostDevice() {}
    void OnResetDevice() {}

    // The parameter's float values (tests look at what was set).
    const std::vector<float>* GetFloats(const char* name) const;

protected:
    void ReleaseGpu() override;

private:
    friend class RenderDevice;

    enum class Kind { Float, Int, Texture2D, TextureCube };
    struct Parameter {
        std::string name;
        unsigned glType = 0;
        Kind kind = Kind::Float;
        int components = 1;  // floats or ints per element
        int count = 1;       // array length
        std::vector<float> floats;
        std::vector<int> ints;
        const BaseTexture* texture = nullptr;
        unsigned sampler = 0;
        uint32_t version = 1;
    };
    struct Binding {
        int parameter;
        int location;
        int unit;  // texture unit for samplers, else -1
        uint32_t uploaded = 0;
    };
    struct Pass {
        unsigned program = 0;
        std::vector<Binding> bindings;
        std::vector<std::pair<RenderState, uint32_t>> states;
    };
    struct Technique {
        std::string name;
        std::vector<Pass> passes;
    };

    explicit Effect(RenderDevice* device);
    // How a uniform of the driver's type is stored: kind, components per
    // element; false for a type effects do not support.
    static bool Describe(unsigned type, Kind& kind, int& components);
    Parameter* Find(const char* name);
    const Parameter* Find(const char* name) const;
    void Touch(Parameter& parameter) { ++parameter.version; }
    static void ReadInitialValues(unsigned program, Parameter& parameter);
    // Hands changed values to the active pass's program; called before every draw.
    void Flush();
    // Drops every reference to a texture about to be deleted.
    void ForgetTexture(const BaseTexture* texture);

    std::vector<Technique> techniques_;
    std::vector<Parameter> parameters_;
    std::vector<unsigned> shaders_;
    int current_ = 0;
    int activePass_ = -1;
    bool begun_ = false;
    bool restoreStates_ = false;
    std::vector<std::pair<RenderState, uint32_t>> savedStates_;
};

}  // namespace Vantorin

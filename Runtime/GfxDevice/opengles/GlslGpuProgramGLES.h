#pragma once
// The GPU program of the OpenGL ES device. A sub-program arrives as one GLSL text whose
// stages sit in "#ifdef VERTEX" / "#ifdef FRAGMENT" / ... blocks; what lies outside the
// blocks is shared and put in front of every stage. The program links the stages, reads
// the linked program's parameters into the creation record's backend set, and keeps the
// unpatched stage texts when they carry the runtime instancing array-size placeholder,
// so that variants for other array sizes can be linked later.

#include <cstdint>
#include <vector>

#include <GLES3/gl32.h>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/GlslGLES.h"
#include "Runtime/Utilities/CoreString.h"

class ApiLayerGLES;
class GfxDeviceGLES;
struct GLESDeviceState;

inline constexpr const char* kInstancingArraySizePlaceholder = "NUVRO_RUNTIME_INSTANCING_ARRAY_SIZE";
// Creation flag of an instancing program: its parameters keep the variant remapping.
inline constexpr uint32_t kGpuProgramFlagInstancing = 0x2000000;

class GlslGpuProgramGLES final : public GpuProgram
{
public:
    enum Stage
    {
        kStageVertex = 0,
        kStageFragment = 1,
        kStageGeometry = 2,
        kStageHull = 3,
        kStageDomain = 4,
        kStageCount = 5,
    };

    GlslGpuProgramGLES(ApiLayerGLES& api, const char* text, size_t length, GpuProgramCreateInfo& info);
    ~GlslGpuProgramGLES() override;

    // The GL program of the variant in use; 0 when the program was not built.
    GLuint GetGLProgram() const { return m_Variants.empty() ? 0 : m_Variants[CurrentIndex()].program; }
    size_t GetVariantCount() const { return m_Variants.size(); }
    uint32_t GetCurrentVariantKey() const { return m_Variants.empty() ? 0 : m_Variants[CurrentIndex()].key; }
    // The parameters the linked program reported (a copy of the creation record's set).
    const GpuProgramParamSet& GetParameters() const { return m_Parameters; }
    // The GL location of a built-in matrix of the current variant, -1 when absent.
    int GetBuiltinLocation(int slot) const { return m_Variants.empty() ? -1 : m_Variants[CurrentIndex()].builtinLocations[slot]; }

    // Makes the variant for an instancing array size current, building it when the
    // program kept its texts; true when the current variant changed.
    bool SelectVariant(uint32_t arraySize);
    // Writes packed values (loose values into the uniform cache, constant-buffer values
    // into the device's constant buffers, then textures and buffers) under a stamp.
    void ApplyParameters(GfxDeviceGLES& device, uint32_t stamp, const uint8_t* packedValues, bool threadablePath);
    // Selects and binds the variant and uploads the loose values changed since the
    // variant's last upload.
    void ApplyGpuProgram(GLESDeviceState* state, uint32_t stamp, uint32_t arraySize);
    // The next apply binds the program even when the variant did not change.
    void RequestRebind() { m_CurrentVariant |= kRebindBit; }
    // The cached floats of a loose value parameter (tests and diagnostics).
    const float* GetCachedValues(int parameter) const;
    uint32_t GetCachedStamp(int parameter) const { return m_Cache.entries[size_t(parameter)].stamp; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    bool HasStage(Stage stage) const { return m_StagePresent[stage]; }
    int GetGeometryInputTopology() const { return m_GeometryInputTopology; }
    int GetPatchVertexCount() const { return m_PatchVertexCount; }
    uint32_t GetClipDistanceMask() const { return m_ClipDistanceMask; }
    bool KeepsStageSources() const { return !m_StageSources[kStageVertex].empty(); }

    // Splits a program text into its five stage texts (shared text in front of each
    // non-trivial one, all trimmed).
    static void SplitStages(const core::string& text, core::string (&stages)[kStageCount]);

private:
    static constexpr uint32_t kRebindBit = 0x80000000u;
    struct Variant
    {
        uint32_t key = 0; // the instancing array size it was built for; 0 for the first
        GLuint program = 0;
        uint32_t lastUploadStamp = 0;
        std::vector<int> locations; // per loose value parameter
        int builtinLocations[kGpuBuiltinParameterCount] = {-1, -1, -1, -1, -1, -1};
    };
    // The loose values as last set: per parameter its first float and change stamp.
    struct UniformCache
    {
        struct Entry
        {
            int nameId = -1;
            uint32_t offset = 0;
            uint32_t stamp = 0;
        };
        std::vector<Entry> entries;
        std::vector<float> values;
    };

    bool Build(core::string (&stages)[kStageCount], GpuProgramCreateInfo& info);
    void DeleteVariants();
    size_t CurrentIndex() const { return m_CurrentVariant & ~kRebindBit; }
    void BindCurrentVariant();
    void ComputeVariantLocations(Variant& variant);
    void WriteCachedValue(int parameter, uint32_t stamp, const uint8_t* elements, int count);
    void UploadEntry(const Variant& variant, size_t parameter);

    ApiLayerGLES& m_Api;
    std::vector<Variant> m_Variants;
    uint32_t m_CurrentVariant = 0;
    GpuProgramParamSet m_Parameters;
    UniformCache m_Cache;
    GlslVariantRemap m_Remap;
    bool m_HasRemap = false;
    GLESDeviceState* m_DeviceState = nullptr; // binds through the device's state when known
    core::string m_StageSources[kStageCount];
    std::vector<size_t> m_PlaceholderOffsets[kStageCount];
    bool m_StagePresent[kStageCount] = {};
    int m_GeometryInputTopology = 0;
    int m_PatchVertexCount = 0;
    uint32_t m_ClipDistanceMask = 0;
    uint32_t m_ChannelMask = ~0u;
};

// Makes CreateGpuProgramOfType build GLSL programs on the current OpenGL ES layer.
void InstallGlslGpuProgramFactory();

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
#include "Runtime/Utilities/CoreString.h"

class ApiLayerGLES;

inline constexpr int kGlslProgramKind = 6;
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
    GLuint GetGLProgram() const { return m_Variants.empty() ? 0 : m_Variants[m_CurrentVariant].program; }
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
    struct Variant
    {
        uint32_t key = 0; // the instancing array size it was built for; 0 for the first
        GLuint program = 0;
    };

    bool Build(core::string (&stages)[kStageCount], GpuProgramCreateInfo& info);
    void DeleteVariants();

    ApiLayerGLES& m_Api;
    std::vector<Variant> m_Variants;
    size_t m_CurrentVariant = 0;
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

#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GlslSourceSections.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr const char* kStageNames[GlslGpuProgramGLES::kStageCount] = {"VERTEX", "FRAGMENT", "GEOMETRY", "HULL", "DOMAIN"};
constexpr size_t kPlaceholderLength = 35;
constexpr const char* kClipDistancesPrefix = "HLSLcc_ClipDistances_";

core::string Trimmed(const core::string& text)
{
    const std::string_view blanks = " \n\r\t";
    const std::string_view view(text.c_str(), text.size());
    const size_t first = view.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return core::string();
    const size_t last = view.find_last_not_of(blanks);
    return core::string(view.substr(first, last - first + 1));
}

// The number formatted "%d" and padded with blanks to the placeholder's length, so that
// patching never changes a text's length.
core::string PaddedArraySize(int size)
{
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", size);
    core::string padded(digits);
    while (padded.size() < kPlaceholderLength)
        padded += ' ';
    return padded;
}

const char* ShaderName(const GpuProgramCreateInfo& info) { return info.shaderName != nullptr ? info.shaderName : "<unknown>"; }

bool MapGeometryInput(GLint type, int& topology)
{
    switch (type)
    {
    case GL_POINTS: topology = 5; return true;
    case GL_LINES: topology = 3; return true;
    case GL_LINE_STRIP: topology = 4; return true;
    case GL_TRIANGLES: topology = 0; return true;
    case GL_TRIANGLE_STRIP: topology = 1; return true;
    default: return false;
    }
}

GpuProgram* CreateGlslProgram(int, const uint8_t* blob, size_t blobSize, GpuProgramCreateInfo& info)
{
    ApiLayerGLES* api = GetCurrentApiLayerGLES();
    if (api == nullptr)
        return nullptr;
    return new GlslGpuProgramGLES(*api, reinterpret_cast<const char*>(blob), blobSize, info);
}
}

void GlslGpuProgramGLES::SplitStages(const core::string& text, core::string (&stages)[kStageCount])
{
    core::string remaining = text;
    for (int stage = 0; stage < kStageCount; ++stage)
    {
        core::string rest;
        stages[stage] = ExtractIfdefBlocks(kStageNames[stage], remaining, &rest);
        remaining = rest;
    }
    for (core::string& stage : stages)
    {
        if (stage.size() > 2)
        {
            core::string joined = remaining;
            joined += stage;
            stage = joined;
        }
        stage = Trimmed(stage);
    }
}

GlslGpuProgramGLES::GlslGpuProgramGLES(ApiLayerGLES& api, const char* text, size_t length, GpuProgramCreateInfo& info)
    : m_Api(api)
{
    m_ProgramKind = kGlslProgramKind;
    m_NotSupported = true;
    if (text == nullptr || length == 0)
        return;
    core::string stages[kStageCount];
    SplitStages(core::string(std::string_view(text, strnlen(text, length))), stages);
    if (!Build(stages, info))
    {
        DeleteVariants();
        PrintConsole("Note: Creation of internal variant of shader '%s' failed.\n", ShaderName(info));
        return;
    }
    if (info.backendParams != nullptr && int(info.backendParams->GetTextureParams().size()) > GetGraphicsCaps().maxTextureUnits)
    {
        PrintConsole("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n", ShaderName(info));
        return;
    }
    m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES() { DeleteVariants(); }

void GlslGpuProgramGLES::DeleteVariants()
{
    for (Variant& variant : m_Variants)
        if (variant.program != 0)
            DeleteGlslProgram(m_Api, variant.program);
    m_Variants.clear();
    m_CurrentVariant = 0;
}

bool GlslGpuProgramGLES::Build(core::string (&stages)[kStageCount], GpuProgramCreateInfo& info)
{
    // Runtime instancing array sizes: the first two placeholders of a stage belong to its
    // guard; every later one is an array size, patched now with the default and again
    // for each variant.
    bool anyPlaceholder = false;
    for (int stage = 0; stage < kStageCount; ++stage)
    {
        int seen = 0;
        for (size_t at = stages[stage].find(kInstancingArraySizePlaceholder); at != core::string::npos;
             at = stages[stage].find(kInstancingArraySizePlaceholder, at + kPlaceholderLength))
        {
            anyPlaceholder = true;
            if (++seen > 2)
                m_PlaceholderOffsets[stage].push_back(at);
        }
    }
    if (anyPlaceholder)
    {
        const core::string padded = PaddedArraySize(GetGraphicsCapsGLES().defaultInstancingArraySize);
        for (int stage = 0; stage < kStageCount; ++stage)
        {
            m_StageSources[stage] = stages[stage];
            for (size_t offset : m_PlaceholderOffsets[stage])
                stages[stage].replace(offset, kPlaceholderLength, padded);
        }
    }

    if (GetGraphicsCapsGLES().hasClipDistance)
    {
        const core::string& vertex = stages[kStageVertex];
        const size_t prefixLength = std::strlen(kClipDistancesPrefix);
        for (size_t at = vertex.find(kClipDistancesPrefix); at != core::string::npos; at = vertex.find(kClipDistancesPrefix, at + prefixLength))
        {
            uint32_t count = 0;
            for (size_t i = at + prefixLength; i < vertex.size() && vertex[i] >= '0' && vertex[i] <= '9' && count < 0x10000; ++i)
                count = count * 10 + uint32_t(vertex[i] - '0');
            m_ClipDistanceMask |= count;
        }
    }

    GlslStageTexts texts;
    texts.vertex = stages[kStageVertex].c_str();
    texts.fragment = stages[kStageFragment].c_str();
    texts.geometry = stages[kStageGeometry].c_str();
    texts.hull = stages[kStageHull].c_str();
    texts.domain = stages[kStageDomain].c_str();
    m_Variants.push_back(Variant());
    m_CurrentVariant = 0;
    uint32_t channelMask = ~0u;
    GLuint program = 0;
    if (!CompileAndLinkGlslProgram(m_Api, texts, program, channelMask))
    {
        m_Variants[0].program = program != GLuint(-1) ? program : 0;
        return false;
    }
    m_Variants[0].program = program;
    m_ChannelMask = channelMask;

    for (int stage = 0; stage < kStageCount; ++stage)
        m_StagePresent[stage] = !stages[stage].empty();
    if (m_StagePresent[kStageHull])
    {
        GLint vertices = 0;
        m_Api.glGetProgramiv(program, GL_TESS_CONTROL_OUTPUT_VERTICES, &vertices);
        m_PatchVertexCount = vertices;
    }
    if (m_StagePresent[kStageGeometry])
    {
        GLint inputType = 0;
        m_Api.glGetProgramiv(program, GL_GEOMETRY_INPUT_TYPE, &inputType);
        if (!MapGeometryInput(inputType, m_GeometryInputTopology))
        {
            ErrorString("GLSL shader program has a geometry shader with unsupported primitive input type");
            return false;
        }
    }

    info.backendValue = int32_t(m_ChannelMask);
    GpuProgramParamSet& parameters = info.CreateBackendParams();
    const bool tessellation = m_StagePresent[kStageHull] || m_StagePresent[kStageDomain];
    m_Api.UseProgram(program, tessellation);
    GlslVariantRemap remap;
    IntrospectGlslProgram(m_Api, program, parameters, info.usedNames, (info.flags & kGpuProgramFlagInstancing) != 0 ? &remap : nullptr, 0);
    // The device creates each constant buffer the first time it hears of its key.
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        for (const GpuConstantBufferParameter& buffer : parameters.GetConstantBuffers())
            device->UpdateConstantBuffer(buffer.Key(), nullptr, 0);
    return true;
}

void InstallGlslGpuProgramFactory() { SetGlslGpuProgramFactory(&CreateGlslProgram); }

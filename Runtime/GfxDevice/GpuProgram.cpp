/*
 * Judges whether a program type fits the current renderer and creates programs through factories
 * that the GLSL and Metal backends install. Creation repeats the renderer and capability tests
 * instead of relying on an earlier usability check, and yields null when they fail or no factory
 * is set. The factories are plain globals without locking, so they have to be installed before
 * programs are created.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
GpuProgramBackendFactory s_GlslFactory = nullptr;
GpuProgramBackendFactory s_MetalFactory = nullptr;

int CurrentRenderer()
{
    // Without a real device the renderer reads as -1.
    const GfxDevice* device = GetUncheckedRealGfxDevice();
    return device != nullptr ? int(device->GetRenderer()) : -1;
}

bool IsGlslType(int type)
{
    return type >= kGpuProgramGlslFirst && type <= kGpuProgramGlslLast;
}

bool CapsAcceptGlslType(int type)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The reported count is clamped to the array's capacity, so the search below cannot run past
    // its end.
    const int count = std::clamp(int(caps.gpuProgramTypeCount), 0, int(sizeof(caps.gpuProgramTypes) / sizeof(caps.gpuProgramTypes[0])));
    return std::find(caps.gpuProgramTypes, caps.gpuProgramTypes + count, type) != caps.gpuProgramTypes + count;
}

bool IsOtherPlatformType(int type)
{
    return (type >= 10 && type <= 12) || (type >= 15 && type <= 22) || type == 25;
}
}

GpuProgram::GpuProgram()
{
    std::fill(std::begin(m_VertexInputs), std::end(m_VertexInputs), -1);
}

// Starts from the same -1 entries as a program's own table, which the Metal path overwrites with
// this one.
GpuProgramCreateInfo::GpuProgramCreateInfo()
{
    std::fill(std::begin(vertexInputs), std::end(vertexInputs), -1);
}

GpuProgramCreateInfo::~GpuProgramCreateInfo()
{
    // The info owns this set, so a program must not keep a pointer to it beyond the info's
    // lifetime.
    delete backendParams;
}

GpuProgramParamSet& GpuProgramCreateInfo::CreateBackendParams()
{
    // Meant for one call per info, as the destructor deletes only the set the pointer holds last.
    backendParams = new GpuProgramParamSet();
    return *backendParams;
}

// Zero means usable and 1 means not, so the result must not be read as a boolean yes.
int CheckGpuProgramUsable(int type)
{
    const int renderer = CurrentRenderer();
    // Tested first, so the null renderer accepts every type, including those refused below.
    if (renderer == kGfxRendererNull)
        return 0;
    if (IsGlslType(type))
        return IsGLESRenderer(renderer) && CapsAcceptGlslType(type) ? 0 : 1;
    if (type == kGpuProgramMetalVertex || type == kGpuProgramMetalFragment)
        return renderer == kGfxRendererMetal ? 0 : 1;
    if (IsOtherPlatformType(type) || type == 1 || type == 9 || type == 13 || type == 14)
        return 1;
    // Unrecognised: the factory is asked and reports it.
    return 0;
}

GpuProgram* CreateGpuProgramOfType(int type, const uint8_t* blob, size_t blobSize, GpuProgramCreateInfo& info)
{
    const int renderer = CurrentRenderer();
    if (IsGlslType(type))
    {
        if (!IsGLESRenderer(renderer) || !CapsAcceptGlslType(type) || s_GlslFactory == nullptr)
            return nullptr;
        // Returned even when it ended up not supported; callers test IsSupported.
        return s_GlslFactory(type, blob, blobSize, info);
    }
    if (IsOtherPlatformType(type) || type == 1 || type == 9)
        return nullptr;
    if (type == kGpuProgramMetalVertex || type == kGpuProgramMetalFragment)
    {
        if (renderer != kGfxRendererMetal)
            return nullptr;
        GpuProgram* program = nullptr;
        if (type == kGpuProgramMetalVertex && blobSize == 0)
            program = new GpuProgramDummyMetal();
        else if (s_MetalFactory != nullptr)
            program = s_MetalFactory(type, blob, blobSize, info);
        if (program == nullptr)
            return nullptr;
        // Copied after the factory has run, so the program takes what the info holds by then. GLSL
        // programs are returned above without this step.
        program->m_BackendValue = info.backendValue;
        std::copy(std::begin(info.vertexInputs), std::end(info.vertexInputs), program->m_VertexInputs);
        return program;
    }
    WarningString("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset from an old Nuvro version.");
    return nullptr;
}

void SetGlslGpuProgramFactory(GpuProgramBackendFactory factory) { s_GlslFactory = factory; }
void SetMetalGpuProgramFactory(GpuProgramBackendFactory factory) { s_MetalFactory = factory; }

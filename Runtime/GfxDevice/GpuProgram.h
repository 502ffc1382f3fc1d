#pragma once
// Device programs, their creation record and the factory behind GfxDevice::CreateGpuProgram.
// A shader's compiled sub-programs arrive as blobs tagged with a program type:
//   2-8      GLSL, created on the OpenGL ES device when its caps accept the type
//   23, 24   Metal vertex and fragment programs, created on the Metal device
//   10-12, 15-22, 25   other platforms; 1, 9 retired: never created, no message
//   0, 13, 14, 26+     unrecognised: the factory warns

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GpuProgramParamSet.h"

inline constexpr int kGpuProgramVertexInputCount = 14;

enum GpuProgramType : int
{
    kGpuProgramGlslFirst = 2,
    kGpuProgramGlslLast = 8,
    kGpuProgramMetalVertex = 23,
    kGpuProgramMetalFragment = 24,
};

// The program kind of every GLSL program: one program holds all its stages.
inline constexpr int kGlslProgramKind = 6;

class GpuProgram
{
public:
    GpuProgram();
    virtual ~GpuProgram() = default;
    bool IsSupported() const { return !m_NotSupported; }

    int32_t m_ProgramKind = -1;   // set by the backend (the GLSL program sets 6)
    bool m_NotSupported = false;  // set by a backend while the program is unusable
    bool m_SecondFlag = false;
    int32_t m_SecondKind = 1;     // set by the backend (the Metal program sets 2)
    int32_t m_BackendValue = -1;  // copied from the creation record
    // The attribute slot each vertex input channel is read from; -1 where unused.
    int32_t m_VertexInputs[kGpuProgramVertexInputCount];
};

// A Metal vertex program whose blob is empty: it stands in for the program, never null.
class GpuProgramDummyMetal final : public GpuProgram
{
public:
    ~GpuProgramDummyMetal() override = default;
};

// What the caller of GfxDevice::CreateGpuProgram hands in (the parameters from the
// shader data) and receives (the parameters the backend produced). Owns both sets.
struct GpuProgramCreateInfo
{
    GpuProgramCreateInfo();
    ~GpuProgramCreateInfo();
    GpuProgramCreateInfo(const GpuProgramCreateInfo&) = delete;
    GpuProgramCreateInfo& operator=(const GpuProgramCreateInfo&) = delete;

    // A new empty set recorded as the backend parameters (backends call it once).
    GpuProgramParamSet& CreateBackendParams();

    GpuProgramParamSet* backendParams = nullptr;
    GpuProgramParamSet::PropertyIdList* usedNames = nullptr;
    const char* shaderName = nullptr; // "<unknown>" in messages when null
    int32_t backendValue = -1;        // passed in, overwritten by the backend
    int32_t vertexInputs[kGpuProgramVertexInputCount];
    GpuProgramParamSet params;        // filled by the shader loader
    uint32_t flags = 0;
    uint8_t backendScratch[16] = {};
};

// Whether the shader loader should create a program of this type on the running device:
// 0 create it, 1 not for this device.
int CheckGpuProgramUsable(int programType);

// The body of GfxDevice::CreateGpuProgram; null means no program.
GpuProgram* CreateGpuProgramOfType(int programType, const uint8_t* blob, size_t blobSize, GpuProgramCreateInfo& info);

// Backend constructors the OpenGL ES and Metal devices install; null until then.
typedef GpuProgram* (*GpuProgramBackendFactory)(int programType, const uint8_t* blob, size_t blobSize, GpuProgramCreateInfo& info);
void SetGlslGpuProgramFactory(GpuProgramBackendFactory factory);
void SetMetalGpuProgramFactory(GpuProgramBackendFactory factory);

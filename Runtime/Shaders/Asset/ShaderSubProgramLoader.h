#pragma once
// Turns one compiled sub-program of a pass stage into a device program with its parameter
// set: filters by hardware tier and device requirements, reads the sub-program's entry of
// the shader's program blob, renumbers the vertex inputs of old data and registers every
// parameter, refusing programs beyond the device's texture and random-write limits.

#include <cstdint>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/dynamic_array.h"

class Shader;
struct SerializedSubProgram;

// A loaded sub-program: what the runtime shader keeps of one variant.
struct LoadedSubProgram
{
    LoadedSubProgram() = default;
    LoadedSubProgram(const LoadedSubProgram&) = delete;
    LoadedSubProgram& operator=(const LoadedSubProgram&) = delete;
    ~LoadedSubProgram() { delete gpuProgram; }

    int32_t programType = 0;
    ShaderKeywordSet keywords;
    // The parameters (info.params) and vertex inputs handed to the device.
    GpuProgramCreateInfo info;
    GpuProgram* gpuProgram = nullptr; // null when the device made none
    // The vertex channels the program reads; -1 while unknown.
    int32_t channelMask = -1;
};

// Whether the running device takes programs of the type (silently false otherwise).
bool CheckSubProgramType(int programType);

// Null when the sub-program does not suit the device or exceeds its limits. The ids of
// the non-built-in properties the program uses are appended to dependencies. shader may be
// null ("<unknown shader>" in messages, no program blob).
LoadedSubProgram* CreateSubProgramFromSerialized(const SerializedSubProgram& subProgram, GpuProgramParamSet::PropertyIdList& dependencies, const Shader* shader);

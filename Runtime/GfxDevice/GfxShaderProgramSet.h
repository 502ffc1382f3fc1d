#pragma once
// The device programs of one pass application with their parameter sets, per shader
// stage (0 none, 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain); null where a stage
// has no program.

class GpuProgram;
class GpuProgramParamSet;

struct GfxShaderProgramSet
{
    static constexpr int kStageCount = 6;

    GpuProgram* programs[kStageCount] = {};
    const GpuProgramParamSet* params[kStageCount] = {};
};

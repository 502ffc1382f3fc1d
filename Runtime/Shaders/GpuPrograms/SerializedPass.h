#pragma once
// The compiled programs of one serialized pass. Parameter and keyword names are stored
// once per pass in m_NameIndices; parameter records carry m_NameIndex and sub-programs
// carry their keywords as 16-bit name indices, because keyword indices differ per run.

#include <cstdint>
#include <map>

#include "Runtime/Shaders/GpuPrograms/SerializedSubProgram.h"
#include "Runtime/Shaders/SerializedShaderState.h"
#include "Runtime/Shaders/ShaderTags.h"

enum
{
    // Slot 0 has no serialized field; 1 "progVertex", 2 "progFragment", 3 "progGeometry",
    // 4 "progHull", 5 "progDomain".
    kShaderStageSlotCount = 6,
};

struct SerializedProgram
{
    dynamic_array<SerializedSubProgram> m_SubPrograms{kMemShader};
};

// Pass kinds.
enum
{
    kSerializedPassNormal = 0,
    kSerializedPassUse = 1,  // stands for a pass of another shader, named by m_UseName
    kSerializedPassGrab = 2, // grabs the screen into m_TextureName
};

struct SerializedPass
{
    int32_t m_Type = kSerializedPassNormal;
    SerializedShaderState m_State;
    uint32_t m_ProgramMask = 0;
    SerializedProgram m_Programs[kShaderStageSlotCount];
    bool m_HasInstancingVariant = false;
    bool m_HasProceduralInstancingVariant = false;
    // A use pass: the shader name and the pass name joined at the last "/".
    core::string m_UseName;
    core::string m_Name;
    core::string m_TextureName;
    SerializedTagMap m_Tags;
    std::map<core::string, int32_t> m_NameIndices;

    // Before writing: numbers every name in a fixed traversal order and rewrites every
    // sub-program's m_KeywordIndices from its keyword set.
    void BuildNameIndices();
    // After reading: names every record from the table and rebuilds the keyword sets.
    void RestoreNames();
    int GetOrAddNameIndex(const core::string& name);
};

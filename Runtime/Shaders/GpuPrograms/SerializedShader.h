#pragma once
// A shader's compiled description as its asset stores it: properties with defaults,
// subshaders, passes with their render state and program variants.
//
// Every record transfers through the field visitors under its own type name, in a fixed
// field order: that order, the type names, the widths and the alignment points are the
// file format. In memory a few fields differ from their stored form: property names in
// render states become ids, tag words become tag ids, small integers widen.

#include <cstdint>

#include "Runtime/Shaders/GpuPrograms/SerializedPass.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct SerializedProperty
{
    core::string m_Name;
    core::string m_Description;
    dynamic_array<core::string> m_Attributes{kMemShader};
    int32_t m_Type = 0;
    uint32_t m_Flags = 0;
    float m_DefValue[4] = {0, 0, 0, 0};
    SerializedTextureProperty m_DefTexture;
};

struct SerializedProperties
{
    dynamic_array<SerializedProperty> m_Props{kMemShader};
};

struct SerializedSubShader
{
    dynamic_array<SerializedPass> m_Passes{kMemShader};
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;
};

struct SerializedShaderDependency
{
    core::string from;
    core::string to;
};

struct SerializedShader
{
    SerializedProperties m_PropInfo;
    dynamic_array<SerializedSubShader> m_SubShaders{kMemShader};
    core::string m_Name;
    core::string m_CustomEditorName;
    core::string m_FallbackName; // empty for none
    dynamic_array<SerializedShaderDependency> m_Dependencies{kMemShader};
    // Building the runtime shader stays silent when no subshader suits the device.
    bool m_DisableNoSubshadersMessage = false;
};

// The record transfers, run with the adapters of FieldTransfer.h (TypeTreeFields,
// StreamWriteFields, StreamReadFields, CheckedReadFields). Reading a pass names its
// parameters and keywords from its name table afterwards; writing one rebuilds the table
// first. A checked read converts data stored before the current layouts.
template<typename Fields>
void TransferSerializedShader(Fields& fields, const char* name, SerializedShader& shader);
template<typename Fields>
void TransferSerializedPass(Fields& fields, const char* name, SerializedPass& pass);
template<typename Fields>
void TransferSerializedShaderState(Fields& fields, const char* name, SerializedShaderState& state);
template<typename Fields>
void TransferSerializedTagMap(Fields& fields, const char* name, SerializedTagMap& tags);
template<typename Fields>
void TransferSerializedSubProgram(Fields& fields, const char* name, SerializedSubProgram& subProgram);

#pragma once
// GpuProgramParameters: what a device program reads, as the device needs it to feed the
// program: loose value parameters (location or byte offset), constant buffers with their
// own values and structs, textures, buffers, images and the six built-in matrices.
// Names are interned to property ids through the device services; the ids of names that
// are not built in are collected in a sorted dependency list when one is given.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

inline constexpr int kGpuBuiltinParameterCount = 6;

// Value types: 0 float, 1 int, 2 bool, 3 half, 4 short, 5 uint. Flags: bit 0 matrix,
// bit 1 vectorised matrix (declared as vectors).
struct GpuValueParameter
{
    core::string name;
    int nameId = -1;
    int index = 0;       // location, or byte offset inside the constant buffer or struct
    int arraySize = 0;   // 0 for a single value
    uint8_t type = 0;
    uint8_t rows = 1;
    uint8_t columns = 1;
    uint8_t flags = 0;
};

struct GpuStructParameter
{
    core::string name;
    int nameId = -1;
    int index = 0;       // byte offset of the first element in the constant buffer
    int arraySize = 1;   // element count
    int structSize = 0;  // stride between elements
    dynamic_array<GpuValueParameter> members;
};

struct GpuConstantBufferParameter
{
    core::string name;
    int nameId = -1;
    int size = 0;
    int bindIndex = -1;
    int kind = 0;
    bool instancing = false;
    dynamic_array<GpuValueParameter> values;
    dynamic_array<GpuStructParameter> structs;
};

struct GpuTextureParameter
{
    core::string name;
    int nameId = -1;
    int index = 0;
    int samplerIndex = -1;
    bool multisampled = false;
    int dimension = 2;
};

struct GpuBufferParameter
{
    core::string name;
    int nameId = -1;
    int index = 0;
    int counterIndex = -1;
    int counterOffset = -1;
};

struct GpuImageParameter
{
    core::string name;
    int nameId = -1;
    int index = 0;
    uint32_t flags = 0;  // bit 30: a buffer image
};

struct GpuBuiltinParameter
{
    int index = -1;          // location, -1 unused
    bool vectorised = false; // the shader declares the matrix as four vectors
};

class GpuProgramParameters
{
public:
    typedef dynamic_array<int> PropertyIdList;

    // constantBuffer -1 adds to the loose list; structIndex -1 to the buffer itself.
    void AddVectorParam(const char* name, int index, int arraySize, int type, int columns, int constantBuffer, int structIndex, PropertyIdList* dependencies);
    void AddMatrixParam(const char* name, int index, int arraySize, int type, int rows, int columns, int constantBuffer, int structIndex, int flags, PropertyIdList* dependencies);
    void AddTextureParam(const char* name, int index, int samplerIndex, bool multisampled, int dimension, PropertyIdList* dependencies);
    // A null name adds a blank entry (name id -1) that keeps a binding's place.
    void AddBufferParam(const char* name, int index, int counterIndex, int counterOffset, PropertyIdList* dependencies);
    void AddImageParam(const char* name, int index, uint32_t flags, PropertyIdList* dependencies);
    // Returns the new buffer's index.
    int AddConstantBuffer(const char* name, int size, int bindIndex, bool instancing, PropertyIdList* dependencies);
    // Returns the struct's index inside the buffer, or -1 for a buffer index out of range.
    int AddStruct(int constantBuffer, const char* name, int offset, int stride, int count);
    int FindStruct(int constantBuffer, const char* name) const;
    // Computes the byte size of the loose values.
    void Finalize();

    dynamic_array<GpuValueParameter>& GetValueParams() { return m_Values; }
    const dynamic_array<GpuValueParameter>& GetValueParams() const { return m_Values; }
    dynamic_array<GpuConstantBufferParameter>& GetConstantBuffers() { return m_ConstantBuffers; }
    const dynamic_array<GpuConstantBufferParameter>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const dynamic_array<GpuTextureParameter>& GetTextureParams() const { return m_Textures; }
    const dynamic_array<GpuBufferParameter>& GetBufferParams() const { return m_Buffers; }
    const dynamic_array<GpuImageParameter>& GetImageParams() const { return m_Images; }
    dynamic_array<int>& GetAtomicCounterBindings() { return m_AtomicCounterBindings; }
    const GpuBuiltinParameter& GetBuiltinParam(int slot) const { return m_Builtins[slot]; }
    int GetValuesSize() const { return m_ValuesSize; }
    bool IsFinalized() const { return m_Finalized; }

private:
    int Intern(const char* name, PropertyIdList* dependencies, bool* builtin = nullptr) const;
    dynamic_array<GpuValueParameter>* ValueListFor(int constantBuffer, int structIndex);

    dynamic_array<GpuValueParameter> m_Values;
    dynamic_array<GpuConstantBufferParameter> m_ConstantBuffers;
    dynamic_array<GpuTextureParameter> m_Textures;
    dynamic_array<GpuBufferParameter> m_Buffers;
    dynamic_array<GpuImageParameter> m_Images;
    dynamic_array<int> m_AtomicCounterBindings;
    GpuBuiltinParameter m_Builtins[kGpuBuiltinParameterCount];
    int m_ValuesSize = 0;
    bool m_Finalized = false;
};

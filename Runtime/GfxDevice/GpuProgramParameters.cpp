/*
 * Collects a program's inputs by appending them to per-kind lists, turning names into property ids
 * and recording the ids that are not built in as dependencies. Constant buffers and structs are
 * addressed by the index returned when they are added, so a buffer must exist before its structs,
 * and both before the values placed in them. Loose built-in matrices are diverted to fixed slots
 * instead of the value list. A last pass sums the size of the loose values that remain.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"

namespace
{
// Keeps the list sorted and free of duplicates, which the binary search relies on. With 3, 7, 9 in
// the list, adding 7 changes nothing and adding 8 inserts it before 9. A null list or a negative
// id is ignored.
void AddDependency(GpuProgramParameters::PropertyIdList* dependencies, int id)
{
    if (dependencies == nullptr || id < 0)
        return;
    auto position = std::lower_bound(dependencies->begin(), dependencies->end(), id);
    if (position != dependencies->end() && *position == id)
        return;
    dependencies->insert(position, id);
}
}

int GpuProgramParameters::Intern(const char* name, PropertyIdList* dependencies, bool* builtin) const
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    // Without the service callback the id is -1, which AddDependency then drops.
    const int id = services.getPropertyNameID != nullptr ? services.getPropertyNameID(name) : -1;
    int index = 0;
    // The index is scratch space here; only whether one of the lookups succeeds matters.
    const bool isBuiltin = FindBuiltinMatrixParam(name, &index) || FindBuiltinVectorParam(name, &index) ||
        FindBuiltinCameraMatrixParam(name, &index) || FindBuiltinTextureName(name, &index);
    if (builtin != nullptr)
        *builtin = isBuiltin;
    if (!isBuiltin)
        AddDependency(dependencies, id);
    return id;
}

// A negative buffer index selects the loose list whatever structIndex is. The result points into
// growable arrays, so use it before adding another buffer, struct or value list owner.
dynamic_array<GpuValueParameter>* GpuProgramParameters::ValueListFor(int constantBuffer, int structIndex)
{
    if (constantBuffer < 0)
        return &m_Values;
    if (size_t(constantBuffer) >= m_ConstantBuffers.size())
        return nullptr;
    GpuConstantBufferParameter& buffer = m_ConstantBuffers[size_t(constantBuffer)];
    if (structIndex < 0)
        return &buffer.values;
    if (size_t(structIndex) >= buffer.structs.size())
        return nullptr;
    return &buffer.structs[size_t(structIndex)].members;
}

void GpuProgramParameters::AddVectorParam(const char* name, int index, int arraySize, int type, int columns, int constantBuffer, int structIndex, PropertyIdList* dependencies)
{
    // One row and flags of 0 leave the matrix bit clear, so a vector always goes to a list and
    // never to a built-in slot.
    AddMatrixParam(name, index, arraySize, type, 1, columns, constantBuffer, structIndex, 0, dependencies);
}

void GpuProgramParameters::AddMatrixParam(const char* name, int index, int arraySize, int type, int rows, int columns, int constantBuffer, int structIndex, int flags, PropertyIdList* dependencies)
{
    // Resolving the target first means a bad buffer or struct index leaves no dependency behind.
    dynamic_array<GpuValueParameter>* list = ValueListFor(constantBuffer, structIndex);
    if (list == nullptr)
        return;
    GpuValueParameter parameter;
    parameter.name = name;
    parameter.nameId = Intern(name, dependencies);
    parameter.index = index;
    parameter.arraySize = arraySize;
    parameter.type = uint8_t(type);
    parameter.rows = uint8_t(rows);
    parameter.columns = uint8_t(columns);
    parameter.flags = uint8_t(flags);
    // The engine feeds the built-in matrices itself, through their own slots.
    int builtin = -1;
    // Only a loose parameter with the matrix bit set can take a slot; the same name inside a
    // constant buffer stays an ordinary value. Flags of 3 fill the slot as vectorised, flags of 1
    // as a plain matrix.
    if (constantBuffer < 0 && (flags & 1) != 0 && FindBuiltinMatrixParam(name, &builtin) && builtin >= 0 && builtin < kGpuBuiltinParameterCount)
    {
        m_Builtins[builtin].index = index;
        m_Builtins[builtin].vectorised = (flags & 2) != 0;
        return;
    }
    list->push_back(parameter);
}

void GpuProgramParameters::AddTextureParam(const char* name, int index, int samplerIndex, bool multisampled, int dimension, PropertyIdList* dependencies)
{
    GpuTextureParameter& parameter = m_Textures.emplace_back();
    parameter.name = name;
    parameter.nameId = Intern(name, dependencies);
    parameter.index = index;
    parameter.samplerIndex = samplerIndex;
    parameter.multisampled = multisampled;
    parameter.dimension = dimension;
}

void GpuProgramParameters::AddBufferParam(const char* name, int index, int counterIndex, int counterOffset, PropertyIdList* dependencies)
{
    GpuBufferParameter& parameter = m_Buffers.emplace_back();
    if (name != nullptr)
    {
        parameter.name = name;
        parameter.nameId = Intern(name, dependencies);
    }
    // The binding and counter fields are set for unnamed entries too.
    parameter.index = index;
    parameter.counterIndex = counterIndex;
    parameter.counterOffset = counterOffset;
}

void GpuProgramParameters::AddImageParam(const char* name, int index, uint32_t flags, PropertyIdList* dependencies)
{
    GpuImageParameter& parameter = m_Images.emplace_back();
    parameter.name = name;
    parameter.nameId = Intern(name, dependencies);
    parameter.index = index;
    parameter.flags = flags;
}

int GpuProgramParameters::AddConstantBuffer(const char* name, int size, int bindIndex, bool instancing, PropertyIdList* dependencies)
{
    GpuConstantBufferParameter& buffer = m_ConstantBuffers.emplace_back();
    buffer.name = name;
    buffer.nameId = Intern(name, dependencies);
    buffer.size = size;
    buffer.bindIndex = bindIndex;
    buffer.instancing = instancing;
    // Methods here only append, so this index stays usable for later AddStruct and value calls.
    return int(m_ConstantBuffers.size()) - 1;
}

int GpuProgramParameters::AddStruct(int constantBuffer, const char* name, int offset, int stride, int count)
{
    if (constantBuffer < 0 || size_t(constantBuffer) >= m_ConstantBuffers.size())
        return -1;
    dynamic_array<GpuStructParameter>& structs = m_ConstantBuffers[size_t(constantBuffer)].structs;
    GpuStructParameter& parameter = structs.emplace_back();
    parameter.name = name;
    // The null list means a struct's own name is never recorded as a dependency; its members can
    // be, when they are added.
    parameter.nameId = Intern(name, nullptr);
    parameter.index = offset;
    parameter.structSize = stride;
    parameter.arraySize = count;
    return int(structs.size()) - 1;
}

// Linear search that returns the first match if names repeat, and -1 for no match or a bad buffer
// index.
int GpuProgramParameters::FindStruct(int constantBuffer, const char* name) const
{
    if (constantBuffer < 0 || size_t(constantBuffer) >= m_ConstantBuffers.size())
        return -1;
    const dynamic_array<GpuStructParameter>& structs = m_ConstantBuffers[size_t(constantBuffer)].structs;
    for (size_t i = 0; i < structs.size(); ++i)
        if (structs[i].name == name)
            return int(i);
    return -1;
}

void GpuProgramParameters::Finalize()
{
    int size = 0;
    // Each component counts as 4 bytes whatever its type, and an arraySize of 0 counts as one
    // element. A 3 by 4 matrix with arraySize 2 adds 3 * 4 * 2 * 4 = 96 bytes. The sum restarts
    // from zero on each call.
    for (const GpuValueParameter& value : m_Values)
        size += int(value.rows) * int(value.columns) * std::max(value.arraySize, 1) * 4;
    m_ValuesSize = size;
    m_Finalized = true;
}

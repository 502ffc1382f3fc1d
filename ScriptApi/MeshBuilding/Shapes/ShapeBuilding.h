#pragma once
// Small builders the shape generators share: faces and arrays from lists, and the naming
// of a generated object.

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"

namespace Nuvro::MeshBuilding::ShapeBuilding
{
constexpr float kDegreesToRadians = 0.017453292f;

inline ArrayRef<int32_t> IndexArray(std::initializer_list<int32_t> values)
{
    ArrayRef<int32_t> indexes = ScriptRuntime::NewArray<int32_t>(static_cast<int32_t>(values.size()));
    int32_t at = 0;
    for (int32_t value : values)
        (*indexes.Get())[at++] = value;
    return indexes;
}

// A face of the plain constructor over the indexes.
inline ScriptRuntime::Ref<EditableFace> FaceOf(std::initializer_list<int32_t> values)
{
    return EditableFace::New(IndexArray(values));
}

template<typename T>
ArrayRef<T> ToArray(const std::vector<T>& values)
{
    ArrayRef<T> array = ScriptRuntime::NewArray<T>(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        (*array.Get())[static_cast<int32_t>(i)] = values[i];
    return array;
}

inline ScriptRuntime::Ref<EditableMesh> Named(ScriptRuntime::Ref<EditableMesh> mesh, const char* name)
{
    mesh->gameObject()->set_name(System::String::New(name));
    return mesh;
}
} // namespace Nuvro::MeshBuilding::ShapeBuilding

#pragma once
// A reference to a script type that can be kept as text: the type's assembly-qualified
// name, and the type found again from it.

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Nuvro::MeshBuilding
{
class SerializableTypeReference final : public ScriptRuntime::Object
{
public:
    void ctor() {}
    void ctor(ScriptRuntime::Ref<System::Type> newType) { m_Type = std::move(newType); }
    static ScriptRuntime::Ref<SerializableTypeReference> Create(ScriptRuntime::Ref<System::Type> type)
    {
        return ScriptRuntime::New<SerializableTypeReference>(std::move(type));
    }

    const ScriptRuntime::Ref<System::Type>& type() const { return m_Type; }
    // typeName = the type's assembly-qualified name; a null type raises.
    void StoreName();
    // type = the type typeName names among the script host's types: a name without an
    // assembly is tried in this package first, then in the core library; null when none.
    void ResolveType();

    // The name of this package's assembly as qualified names carry it.
    static constexpr const char* kPackageAssembly = "Nuvro.MeshBuilding, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

    ScriptRuntime::Ref<System::String> typeName;
    ScriptRuntime::Ref<System::Type> m_Type;
};
} // namespace Nuvro::MeshBuilding

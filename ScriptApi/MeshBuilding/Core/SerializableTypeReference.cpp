/*
 * Turns a script type into qualified text and back. StoreName writes typeName from m_Type and
 * ResolveType writes m_Type from typeName, so the two fields agree only after one of these has
 * run.
 */
#include "ScriptApi/MeshBuilding/Core/SerializableTypeReference.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Nuvro::MeshBuilding
{
void SerializableTypeReference::StoreName()
{
    if (m_Type.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const ScriptRuntime::Class* klass = ScriptRuntime::ClassFromTypeObject(m_Type.Get());
    if (klass == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // A class without an image gets an empty assembly part instead of raising.
    const std::string assembly = klass->image != nullptr ? klass->image->assemblyName : std::string();
    typeName = System::String::New(klass->FullName() + ", " + assembly + ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
}

void SerializableTypeReference::ResolveType()
{
    if (typeName.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const std::string name = typeName->ToUtf8();
    // Any comma counts as an assembly part. A bare "Nuvro.MeshBuilding.Edge" gets kPackageAssembly
    // appended, which lets the package win over a core type of the same name.
    const std::string first = name.find(',') == std::string::npos ? name + ", " + kPackageAssembly : name;
    ScriptRuntime::Class* found = ScriptRuntime::FindClassByTypeName(first);
    if (found == nullptr)
        found = ScriptRuntime::FindClassByTypeName(name);
    // A failed search overwrites the earlier type with null and raises nothing, so callers must
    // test type() afterwards.
    m_Type = found != nullptr ? ScriptRuntime::Ref<System::Type>(static_cast<System::Type*>(ScriptRuntime::GetTypeObject(found))) : nullptr;
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::SerializableTypeReference, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding",
                   "SerializableTypeReference")
{
    using Nuvro::MeshBuilding::SerializableTypeReference;
    c.Field("typeName", &SerializableTypeReference::typeName);
    c.Field("type", &SerializableTypeReference::m_Type);
    c.Method("get_type", &SerializableTypeReference::type);
    c.Method("StoreName", &SerializableTypeReference::StoreName);
    c.Method("ResolveType", &SerializableTypeReference::ResolveType);
}

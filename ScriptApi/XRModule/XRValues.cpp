/*
 * Gives the XR value types their hashing, equality and text form, then registers them with the
 * script runtime by name. Equality against a boxed object first checks the box's exact class, then
 * hands over to the typed comparison. A mesh result's hash starts from its id's hash and folds in
 * the other fields through HashCombiner. Null engine references are turned into script exceptions
 * before they are dereferenced.
 */
#include "ScriptApi/XRModule/XRValues.h"

#include <cstdio>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::Experimental::XR
{
namespace
{
// Folds the high half onto the low one, so equal halves cancel: 0x100000001 gives 1 ^ 1 = 0.
int32_t HashOf(uint64_t value)
{
    return int32_t(uint32_t(value) ^ uint32_t(value >> 32));
}

int32_t HashOf(NuvroEngine::Object* object)
{
    if (object == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return object->GetHashCode();
}

template<typename T>
const T* Unboxed(ScriptRuntime::Object* boxed)
{
    // The class must match exactly, because the cast below reinterprets the boxed bytes as a T
    // without any check of its own.
    if (boxed == nullptr || ScriptRuntime::GetObjectClass(boxed) != ScriptRuntime::ClassOf<T>())
        return nullptr;
    return static_cast<const T*>(ScriptRuntime::Unbox(boxed));
}
} // namespace

TrackableId TrackableId::s_InvalidId = TrackableId{0, 0};

Ref<System::String> TrackableId::ToString() const
{
    // Sixteen digits, a dash, sixteen digits and the terminator take 34 of the 40 characters.
    char text[40];
    std::snprintf(text, sizeof(text), "%016llX-%016llX", static_cast<unsigned long long>(m_SubId1), static_cast<unsigned long long>(m_SubId2));
    return System::String::New(text);
}

int32_t TrackableId::GetHashCode() const
{
    // Exclusive-or ignores order, so {1, 2} and {2, 1} both hash to 3; only Equals tells them
    // apart.
    return HashOf(m_SubId1) ^ HashOf(m_SubId2);
}

bool TrackableId::Equals(ScriptRuntime::Object* other) const
{
    const TrackableId* id = Unboxed<TrackableId>(other);
    return id != nullptr && Equals(*id);
}

bool MeshGenerationResult::Equals(const MeshGenerationResult& other) const
{
    // The id is compared first, so results with different ids are unequal without their references
    // being looked at, even null ones.
    if (!MeshId.Equals(other.MeshId))
        return false;
    if (Mesh.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    if (!Mesh->Equals(other.Mesh.Get()))
        return false;
    // Reached only when ids and meshes match, so a null collider goes unreported if either
    // differs.
    if (MeshCollider.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return MeshCollider->Equals(other.MeshCollider.Get()) && Status == other.Status && Attributes == other.Attributes;
}

bool MeshGenerationResult::Equals(ScriptRuntime::Object* other) const
{
    const MeshGenerationResult* result = Unboxed<MeshGenerationResult>(other);
    return result != nullptr && Equals(*result);
}

int32_t MeshGenerationResult::GetHashCode() const
{
    // The order of folding is part of the hash, since each step multiplies what came before.
    // Unlike Equals, this always reads both references, so a null one raises whatever the id is.
    int32_t hash = MeshId.GetHashCode();
    hash = HashCombiner::Combine(hash, HashOf(Mesh.Get()));
    hash = HashCombiner::Combine(hash, HashOf(MeshCollider.Get()));
    hash = HashCombiner::Combine(hash, int32_t(Status));
    return HashCombiner::Combine(hash, int32_t(Attributes));
}
} // namespace NuvroEngine::Experimental::XR

using NuvroEngine::Experimental::XR::HashCombiner;
using NuvroEngine::Experimental::XR::MeshGenerationResult;
using NuvroEngine::Experimental::XR::MeshGenerationStatus;
using NuvroEngine::Experimental::XR::MeshVertexAttributes;
using NuvroEngine::Experimental::XR::TrackableId;
namespace
{
constexpr const char* kXRValuesModule = "NuvroEngine.XRModule.dll";
constexpr const char* kXRValuesNamespace = "NuvroEngine.Experimental.XR";
} // namespace

NUVRO_SCRIPT_STRUCT(TrackableId, kXRValuesModule, kXRValuesNamespace, "TrackableId")
{
    c.Field("m_SubId1", &TrackableId::m_SubId1);
    c.Field("m_SubId2", &TrackableId::m_SubId2);
    c.StaticField("s_InvalidId", &TrackableId::s_InvalidId, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldStatic);
    c.Method("ToString", &TrackableId::ToString);
    c.Method("GetHashCode", &TrackableId::GetHashCode);
    // Equals is overloaded, so the cast is needed to pick the version taking a boxed object; the
    // typed one is not registered.
    c.Method("Equals", static_cast<bool (TrackableId::*)(ScriptRuntime::Object*) const>(&TrackableId::Equals));
}
NUVRO_SCRIPT_STRUCT(HashCombiner, kXRValuesModule, kXRValuesNamespace, "HashCombiner")
{
    c.Method("Combine", &HashCombiner::Combine);
}
NUVRO_SCRIPT_STRUCT(MeshGenerationStatus, kXRValuesModule, kXRValuesNamespace, "MeshGenerationStatus")
{
    c.EnumValue("Success", MeshGenerationStatus::Success);
    c.EnumValue("InvalidMeshId", MeshGenerationStatus::InvalidMeshId);
    c.EnumValue("GenerationAlreadyInProgress", MeshGenerationStatus::GenerationAlreadyInProgress);
    c.EnumValue("Canceled", MeshGenerationStatus::Canceled);
    c.EnumValue("UnknownError", MeshGenerationStatus::UnknownError);
}
NUVRO_SCRIPT_STRUCT(MeshVertexAttributes, kXRValuesModule, kXRValuesNamespace, "MeshVertexAttributes")
{
    // The values are separate bits, so 5 would hold Normals and UVs together.
    c.EnumValue("None", MeshVertexAttributes::None);
    c.EnumValue("Normals", MeshVertexAttributes::Normals);
    c.EnumValue("Tangents", MeshVertexAttributes::Tangents);
    c.EnumValue("UVs", MeshVertexAttributes::UVs);
    c.EnumValue("Colors", MeshVertexAttributes::Colors);
}
NUVRO_SCRIPT_STRUCT(MeshGenerationResult, kXRValuesModule, kXRValuesNamespace, "MeshGenerationResult")
{
    c.Field("MeshId", &MeshGenerationResult::MeshId);
    c.Field("Mesh", &MeshGenerationResult::Mesh);
    c.Field("MeshCollider", &MeshGenerationResult::MeshCollider);
    c.Field("Status", &MeshGenerationResult::Status);
    c.Field("Attributes", &MeshGenerationResult::Attributes);
    // As for TrackableId, the cast selects the overload that takes a boxed object.
    c.Method("Equals", static_cast<bool (MeshGenerationResult::*)(ScriptRuntime::Object*) const>(&MeshGenerationResult::Equals));
    c.Method("GetHashCode", &MeshGenerationResult::GetHashCode);
}

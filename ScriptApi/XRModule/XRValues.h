#pragma once
// The XR module's value types ("NuvroEngine.XRModule.dll", namespace
// NuvroEngine.Experimental.XR): the tracking identifier, the hash combiner and the
// result of a mesh generation, with the equality and hashes the native side relies on.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace NuvroEngine::Experimental::XR
{
using ScriptRuntime::Ref;

struct TrackableId
{
    uint64_t m_SubId1;
    uint64_t m_SubId2;

    static TrackableId s_InvalidId;

    // Both ids in sixteen hexadecimal digits, joined by a dash.
    Ref<System::String> ToString() const;
    // The two ids' hashes (low 32 bits exclusive-or high 32 bits) exclusive-or each other.
    int32_t GetHashCode() const;
    bool Equals(const TrackableId& other) const { return m_SubId1 == other.m_SubId1 && m_SubId2 == other.m_SubId2; }
    // False for anything but a boxed TrackableId.
    bool Equals(ScriptRuntime::Object* other) const;
};

struct HashCombiner
{
    // a * 486187739 + b, wrapping in 32 bits.
    static int32_t Combine(int32_t a, int32_t b) { return int32_t(uint32_t(a) * 486187739u + uint32_t(b)); }
};

enum class MeshGenerationStatus : int32_t
{
    Success = 0,
    InvalidMeshId = 1,
    GenerationAlreadyInProgress = 2,
    Canceled = 3,
    UnknownError = 4,
};

enum class MeshVertexAttributes : int32_t
{
    None = 0,
    Normals = 1,
    Tangents = 2,
    UVs = 4,
    Colors = 8,
};

struct MeshGenerationResult
{
    TrackableId MeshId;
    Ref<NuvroEngine::Mesh> Mesh;
    Ref<NuvroEngine::MeshCollider> MeshCollider;
    MeshGenerationStatus Status;
    MeshVertexAttributes Attributes;

    // A null mesh or collider raises NullReferenceException (the receiver's for Equals).
    bool Equals(const MeshGenerationResult& other) const;
    bool Equals(ScriptRuntime::Object* other) const;
    int32_t GetHashCode() const;
};
} // namespace NuvroEngine::Experimental::XR

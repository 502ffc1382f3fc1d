#pragma once
// Mesh cooking: kit collision meshes made from a mesh's positions and triangles with the
// module's cooking object (for mesh colliders and for the meshes' shared collision meshes),
// meshes baked into the kit's cooked bytes, and meshes made again from such bytes, which
// come from outside and are checked by the kit before use. MemoryStream carries the bytes.

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

class Matrix4x4f;
class Mesh;

// Cooking option bits of a mesh collider; others are ignored.
enum MeshColliderCookingOption : int32_t
{
    // The kit's triangle-mesh cooking favours simulation speed (else cooking speed).
    kCookingFavorSimulation = 2,
    // The kit cleans triangle meshes (else its cleaning is switched off).
    kCookingEnableMeshCleaning = 4,
    // Vertices go to the kit as extracted (else bit-identical positions are merged first).
    kCookingKeepExtractedVertices = 8,
};
constexpr int32_t kDefaultCookingOptions = kCookingFavorSimulation | kCookingEnableMeshCleaning | kCookingKeepExtractedVertices;

// The parameters of the physics manager's fast cooker; the module's cooking object takes
// them with the length tolerances of `scale` and the hint favouring simulation.
PhysicsKit::CookingParams FastCookerParams();
PhysicsKit::CookingParams ModuleCookingParams(const PhysicsKit::TolerancesScale& scale);

// Cooked bytes in a buffer that grows as they are written; reads never go past the bytes
// written. A stream over a caller's buffer holds all of its bytes and leaves it to the
// caller; a buffer it grew into is its own.
class MemoryStream final : public PhysicsKit::OutputStream, public PhysicsKit::InputData
{
public:
    // With a null buffer the stream allocates `capacity` bytes of its own, holding none yet.
    MemoryStream(uint8_t* buffer, uint32_t capacity, MemLabelId label);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    uint32_t write(const void* source, uint32_t count) override;
    uint32_t read(void* destination, uint32_t count) override;
    uint32_t getLength() const override { return m_Length; }
    const uint8_t* GetData() const { return m_Buffer; }
    uint32_t GetCapacity() const { return m_Capacity; }

private:
    bool m_OwnsBuffer;
    MemLabelId m_Label;
    uint32_t m_ReadPosition = 0;
    uint32_t m_Length;
    uint32_t m_Capacity;
    uint8_t* m_Buffer;
};

// A kit mesh of one kind or the other, as cooking makes it; null when cooking failed.
struct CookedCollisionMesh
{
    PhysicsKit::ConvexMesh* convex = nullptr;
    PhysicsKit::TriangleMesh* triangles = nullptr;

    bool IsNull() const { return convex == nullptr && triangles == nullptr; }
    // The mesh's handle for the physics interface.
    uintptr_t Handle() const { return convex != nullptr ? reinterpret_cast<uintptr_t>(convex) : reinterpret_cast<uintptr_t>(triangles); }
    static CookedCollisionMesh FromHandle(bool convex, uintptr_t handle);
    void Release();
};

// The mesh's positions and triangles of every sub-mesh, bit-identical positions merged
// when asked; false when it has no vertex, and (with the error) when its vertices are not
// in memory.
bool ExtractCollisionMeshData(Mesh& mesh, bool mergeVertices, dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& triangles);
// The same with the vertices merged, and for every vertex of the mesh the merged vertex it
// became (the identity when none merged).
bool ExtractWeldedCollisionMeshData(Mesh& mesh, dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& triangles, dynamic_array<int32_t>& vertexMap);
// A convex or triangle kit mesh of the mesh under the cooking options, every vertex
// transformed by `matrix` when transformFlags is not zero and triangles wound the other way
// under an odd negative scale; failed convex cooks are logged with the mesh's name.
CookedCollisionMesh CreateMeshForCollider(Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix4x4f& matrix, int32_t transformFlags);
// The mesh cooked into the kit's bytes (merged, untransformed); `bytes` empty on failure.
bool BakeCollisionMesh(Mesh& mesh, bool convex, dynamic_array<uint8_t>& bytes);
// A kit mesh read from cooked bytes (not copied); null for bytes the kit refuses.
CookedCollisionMesh CreateMeshFromBakedData(bool convex, const void* bytes, uint32_t size);

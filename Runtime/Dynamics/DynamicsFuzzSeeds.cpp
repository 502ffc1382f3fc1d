/*
 * Builds the starting inputs for the physics read fuzz target and adds them to its seed folder.
 * Each input is a selector byte followed by a payload: a default object in stored form, in either
 * byte order, or a cube cooked by the kit. Objects live only as long as it takes to store them,
 * and the cooked bytes are made afresh for each mesh seed.
 */
#include "Runtime/Dynamics/DynamicsFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

namespace
{
// Cooked collision-mesh bytes of a unit cube (a hull, or its 12 triangles), from the kit's
// own cooking on a foundation of its own.
FuzzSeedBytes CookedCubeBytes(bool convex)
{
    PhysicsKitBlock& block = GetPhysicsKitBlock();
    PhysicsKit::Foundation* foundation = PhysicsKit::CreateFoundation(PhysicsKit::kFoundationVersion, block.allocator, block.errorStream);
    PhysicsKit::Cooking* cooking = PhysicsKit::CreateCooking(PhysicsKit::kPhysicsVersion, *foundation, FastCookerParams());
    std::vector<Vector3f> corners;
    // The three low bits of the index choose the signs of x, y and z, so corner 5 (binary 101) is
    // (0.5, -0.5, 0.5). The triangle indices below depend on this numbering.
    for (int i = 0; i < 8; ++i)
        corners.push_back(Vector3f(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
    // Two triangles for each of the six faces. The first two use corners 0 to 3, which have bit 2
    // clear and form the face at z = -0.5.
    const uint32_t triangles[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    MemoryStream stream(nullptr, 256, kMemTempAlloc);
    // Only describes the corner array without copying it here, so the vector must stay alive and
    // unchanged until cooking is done.
    const PhysicsKit::BoundedData points{8, sizeof(Vector3f), corners.data()};
    if (convex)
    {
        // A hull needs the points alone: the flag has the kit compute the faces, so the triangle
        // list is left out.
        PhysicsKit::ConvexMeshDesc desc;
        desc.points = points;
        desc.flags = PhysicsKit::kConvexComputeConvex;
        cooking->cookConvexMesh(desc, stream);
    }
    else
    {
        PhysicsKit::TriangleMeshDesc desc;
        desc.points = points;
        desc.triangles = PhysicsKit::BoundedData{12, 3 * sizeof(uint32_t), triangles};
        cooking->cookTriangleMesh(desc, stream);
    }
    // Released before the foundation it was created on.
    cooking->release();
    foundation->release();
    // Copies the bytes out, because the stream ends with this function.
    return FuzzSeedBytes(stream.GetData(), stream.GetData() + stream.getLength());
}

void WritePhysicsSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Dynamics", "PhysicsReadFuzz");
    // The first byte picks the record (bits 0-6 % 11, the target's order) and, with bit 7,
    // the byte order; record 9 is cooked bytes after a byte that is odd for a hull, record
    // 10 a character controller.
    static const char* const kRecords[] = {"manager", "rigidbody", "constant-force", "material", "box", "sphere", "capsule", "terrain", "mesh"};
    // The record numbers are also the indices into kRecords and the cases of the switch, so all
    // three must change together.
    for (uint8_t record = 0; record < 9; ++record)
        for (bool bigEndian : {false, true})
        {
            Object* object = nullptr;
            switch (record)
            {
                case 0: object = NewObject<PhysicsManager>(); break;
                case 1: object = NewObject<Rigidbody>(); break;
                case 2: object = NewObject<ConstantForce>(); break;
                case 3: object = NewObject<PhysicMaterial>(); break;
                case 4: object = NewObject<BoxCollider>(); break;
                case 5: object = NewObject<SphereCollider>(); break;
                case 6: object = NewObject<CapsuleCollider>(); break;
                case 7: object = NewObject<TerrainCollider>(); break;
                default: object = NewObject<MeshCollider>(); break;
            }
            object->ResetToDefaults();
            // One component other than 0 makes the two byte orders of this record differ in the
            // vector's bytes too.
            if (record == 2)
                static_cast<ConstantForce*>(object)->m_Force = Vector3f(0, 10, 0);
            if (record == 8)
                static_cast<MeshCollider*>(object)->SetConvex(true);
            // Record 3 gives 0x03 in little-endian form and 0x83 in big-endian form; the low seven
            // bits are the same, so both select the material.
            FuzzSeedBytes bytes = {uint8_t(record | (bigEndian ? 0x80 : 0))};
            const FuzzSeedBytes stream = StoredObjectBytes(*object, bigEndian);
            bytes.insert(bytes.end(), stream.begin(), stream.end());
            seeds.Add(std::string(kRecords[record]) + (bigEndian ? "-big" : "-little"), bytes);
            Object::DestroyPersistentAware(object);
        }
    for (bool bigEndian : {false, true})
    {
        CharacterController* controller = NewObject<CharacterController>();
        controller->ResetToDefaults();
        // 10 becomes 0x0A or 0x8A. The controller has its own loop because the record between it
        // and the others, 9, is not a stored object.
        FuzzSeedBytes bytes = {uint8_t(10 | (bigEndian ? 0x80 : 0))};
        const FuzzSeedBytes stream = StoredObjectBytes(*controller, bigEndian);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        seeds.Add(bigEndian ? "character-controller-big" : "character-controller-little", bytes);
        Object::DestroyPersistentAware(controller);
    }
    for (bool convex : {true, false})
    {
        // Two leading bytes here: the record, then 1 for a hull or 0 for triangles. Cooked bytes
        // are taken as the kit writes them, so there is no big-endian twin.
        FuzzSeedBytes bytes = {9, uint8_t(convex ? 1 : 0)};
        const FuzzSeedBytes cooked = CookedCubeBytes(convex);
        bytes.insert(bytes.end(), cooked.begin(), cooked.end());
        seeds.Add(convex ? "cooked-convex" : "cooked-triangles", bytes);
    }
}
}  // namespace

// The entry point visible outside this source; the helpers above are local to it.
void WriteDynamicsFuzzSeeds(const std::filesystem::path& root)
{
    WritePhysicsSeeds(root);
}

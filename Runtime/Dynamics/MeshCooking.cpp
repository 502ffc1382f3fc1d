/*
 * Turns a render mesh into physics collision geometry, either as a live convex or triangle mesh or
 * as a byte array to be loaded later. Both cooking routes extract positions and indices, weld them
 * if asked, wrap them in a descriptor and hand that to the shared cooking object with its
 * parameters changed for that one cook. Baking collects the output in a growable memory stream,
 * and loading wraps the stored bytes in the same stream class for the physics object to read.
 * Failures come back as an empty result or false, and some of them also log an error against the
 * mesh.
 */
#include "Runtime/Dynamics/MeshCooking.h"

#include <cstring>

#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/WeldVertices.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr uint32_t kStreamGrowth = 4096;
constexpr uint32_t kBakeStreamCapacity = 4096;

uint8_t* AllocateStreamBuffer(uint32_t size, MemLabelId label)
{
    return static_cast<uint8_t*>(AllocateLabeledWithOptions(size, 16, label, 0, __FILE__, __LINE__));
}

// Each text holds exactly one %s, which the callers fill with the mesh name through FormatString,
// so a new case must keep that shape. Results without a case of their own, kConvexCookingSuccess
// included, get the default text.
const char* ConvexFailureText(PhysicsKit::ConvexCookingResult result)
{
    switch (result)
    {
    case PhysicsKit::kConvexCookingZeroAreaTestFailed:
        return "Failed to create Convex Mesh from source mesh \"%s\". Couldn't pick 4 vertices that don't form a single zero-area triangle.";
    case PhysicsKit::kConvexCookingPolygonsLimitReached:
        return "Failed to create Convex Mesh from source mesh \"%s\". Reached the maximum polygons limit (256). Consider simplifying your mesh.";
    case PhysicsKit::kConvexCookingFailure:
        return "Failed to create Convex Mesh from source mesh \"%s\". An internal unspecified error has occured that could mean the Quickhull algorithm "
               "found the input mesh topologically challenging. ";
    default: return "Failed to create Convex Mesh from source mesh \"%s\". Unexpected error happened.";
    }
}

// The descriptions of the extracted data: points for a hull, or points and triangles.
PhysicsKit::ConvexMeshDesc ConvexDescOf(const dynamic_array<Vector3f>& positions)
{
    // The descriptor only points into the array, so positions must stay alive and unresized until
    // the cook has finished. The same holds for the triangle descriptor.
    PhysicsKit::ConvexMeshDesc desc;
    desc.points = PhysicsKit::BoundedData{uint32_t(positions.size()), sizeof(Vector3f), positions.data()};
    desc.flags = PhysicsKit::kConvexComputeConvex;
    desc.vertexLimit = 255;
    desc.quantizedCount = 255;
    return desc;
}

PhysicsKit::TriangleMeshDesc TriangleDescOf(const dynamic_array<Vector3f>& positions, const dynamic_array<uint32_t>& triangles, bool flipNormals)
{
    PhysicsKit::TriangleMeshDesc desc;
    desc.points = PhysicsKit::BoundedData{uint32_t(positions.size()), sizeof(Vector3f), positions.data()};
    // Three consecutive indices make one element: 12 indices give a count of 4 with a stride of 12
    // bytes. The division drops an incomplete triple at the end.
    desc.triangles = PhysicsKit::BoundedData{uint32_t(triangles.size() / 3), 3 * sizeof(uint32_t), triangles.data()};
    desc.flags = flipNormals ? PhysicsKit::kMeshFlipNormals : 0u;
    return desc;
}

// Sets the cooking object's parameters for one cook and puts the old ones back after.
class ScopedCookingParams
{
public:
    // The old parameters are copied into m_Saved before the body overwrites them. The destructor
    // then restores them on every return path, early failures included.
    ScopedCookingParams(PhysicsKit::Cooking& cooking, const PhysicsKit::CookingParams& params) : m_Cooking(cooking), m_Saved(cooking.getParams())
    {
        m_Cooking.setParams(params);
    }
    ~ScopedCookingParams() { m_Cooking.setParams(m_Saved); }

private:
    PhysicsKit::Cooking& m_Cooking;
    PhysicsKit::CookingParams m_Saved;
};
} // namespace

PhysicsKit::CookingParams FastCookerParams()
{
    PhysicsKit::CookingParams params{PhysicsKit::TolerancesScale()};
    params.targetWord = 1;
    params.skinWidth = 0.025f;
    params.areaTestEpsilon = 0.06f;
    params.planeTolerance = 0.0007f;
    params.convexMeshCookingType = PhysicsKit::kConvexCookingQuickHull;
    params.suppressTriangleMeshRemapTable = params.buildTriangleAdjacencies = params.buildGPUData = false;
    params.scale = PhysicsKit::TolerancesScale{1.0f, 1000.0f, 10.0f};
    params.meshPreprocessParams = 0;
    params.meshCookingHint = PhysicsKit::kMeshCookingHintCookingPerformance;
    params.meshSizePerformanceTradeOff = 0.55f;
    params.meshWeldTolerance = 0.0f;
    params.midphaseWord = 2;
    params.gaussMapLimit = 32;
    return params;
}

// Starts from the fast cooker's values and adapts those that depend on world size. Lengths grow
// linearly and areas with the square: a scale.length of 2 gives a skinWidth of 0.05 and an
// areaTestEpsilon of 0.24.
PhysicsKit::CookingParams ModuleCookingParams(const PhysicsKit::TolerancesScale& scale)
{
    PhysicsKit::CookingParams params = FastCookerParams();
    params.scale = scale;
    params.skinWidth = 0.025f * scale.length;
    params.areaTestEpsilon = 0.06f * scale.length * scale.length;
    params.meshCookingHint = PhysicsKit::kMeshCookingHintSimulationPerformance;
    return params;
}

// MemoryStream.

MemoryStream::MemoryStream(uint8_t* buffer, uint32_t capacity, MemLabelId label)
    : m_OwnsBuffer(buffer == nullptr), m_Label(label), m_Length(buffer != nullptr ? capacity : 0), m_Capacity(capacity),
      m_Buffer(buffer != nullptr ? buffer : AllocateStreamBuffer(capacity, label))
{
}

MemoryStream::~MemoryStream()
{
    // A buffer passed in by the caller is left alone. Only one the stream allocated itself, at
    // construction or while growing, is freed, with the label it was allocated under.
    if (m_OwnsBuffer)
        FreeLabeled(m_Buffer, m_Label);
}

// Appends at m_Length and returns the number of bytes stored, which is either count or 0. A stream
// over a caller's buffer starts with its length equal to its capacity, so its first write moves to
// an owned copy and leaves the caller's bytes unchanged.
uint32_t MemoryStream::write(const void* source, uint32_t count)
{
    // The sum is done in 64 bits so that it can't wrap. An exact fit grows too: 4096 bytes into an
    // empty stream of 4096 raise the capacity to 8192.
    if (uint64_t(m_Length) + count >= m_Capacity)
    {
        // Growth is never smaller than count, so one step is enough. A write of 100 bytes adds
        // 4096, one of 5000 adds 10000.
        const uint64_t growth = count <= kStreamGrowth ? kStreamGrowth : 2ull * count;
        // Capacity is kept in 32 bits. Refusing here, before anything is changed, leaves the
        // existing contents intact.
        if (m_Capacity + growth > UINT32_MAX)
            return 0;
        const uint32_t capacity = uint32_t(m_Capacity + growth);
        uint8_t* buffer = AllocateStreamBuffer(capacity, m_Label);
        if (m_Length != 0)
            std::memcpy(buffer, m_Buffer, m_Length);
        if (m_OwnsBuffer)
            FreeLabeled(m_Buffer, m_Label);
        m_Buffer = buffer;
        m_Capacity = capacity;
        m_OwnsBuffer = true;
    }
    if (count != 0)
        std::memcpy(m_Buffer + m_Length, source, count);
    m_Length += count;
    return count;
}

// Returns the number of bytes copied, which may be fewer than requested: with 10 bytes written and
// the position at 8, asking for 4 yields 2. The unsigned subtraction relies on m_ReadPosition not
// exceeding m_Length.
uint32_t MemoryStream::read(void* destination, uint32_t count)
{
    // Only bytes written are there to read: what lies beyond them up to the capacity is
    // whatever the buffer held before.
    count = std::min(count, m_Length - m_ReadPosition);
    if (count != 0)
        std::memcpy(destination, m_Buffer + m_ReadPosition, count);
    m_ReadPosition += count;
    return count;
}

// Cooked meshes.

CookedCollisionMesh CookedCollisionMesh::FromHandle(bool convex, uintptr_t handle)
{
    // The cast checks nothing, so convex must match the type of the object the handle was made
    // from.
    CookedCollisionMesh mesh;
    if (convex)
        mesh.convex = reinterpret_cast<PhysicsKit::ConvexMesh*>(handle);
    else
        mesh.triangles = reinterpret_cast<PhysicsKit::TriangleMesh*>(handle);
    return mesh;
}

void CookedCollisionMesh::Release()
{
    if (convex != nullptr)
        convex->release();
    if (triangles != nullptr)
        triangles->release();
    // Clearing both pointers makes a second Release do nothing.
    convex = nullptr;
    triangles = nullptr;
}

namespace
{
// Welding rewrites positions and triangles together and fills vertexMap; without mergeVertices the
// map is left as it was passed in. A mesh with no vertices fails silently, while one whose vertex
// data is gone logs an error that names its owner. Success only promises positions, so triangles
// may still be empty.
bool ExtractCollisionMeshDataWithMap(Mesh& mesh, bool mergeVertices, dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& triangles,
                                     dynamic_array<int32_t>& vertexMap)
{
    if (mesh.GetVertexCount() == 0)
        return false;
    if (!mesh.HasVertexData())
    {
        const core::string details = AppendMeshDetails(GetHierarchyPathDescription(Object::IDToPointer(mesh.GetOwnerInstanceID())), mesh.GetName());
        ErrorStringObject(("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. " + details).c_str(),
                          mesh.GetInstanceID());
        return false;
    }
    mesh.ExtractPositions(positions);
    mesh.ExtractTriangles(triangles);
    if (mergeVertices)
        WeldVertexPositions(positions, triangles, vertexMap);
    return !positions.empty();
}
} // namespace

bool ExtractCollisionMeshData(Mesh& mesh, bool mergeVertices, dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& triangles)
{
    // Welding needs somewhere to put its map; this caller has no use for it, so it is dropped on
    // return.
    dynamic_array<int32_t> remap(kMemTempAlloc);
    return ExtractCollisionMeshDataWithMap(mesh, mergeVertices, positions, triangles, remap);
}

bool ExtractWeldedCollisionMeshData(Mesh& mesh, dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& triangles, dynamic_array<int32_t>& vertexMap)
{
    return ExtractCollisionMeshDataWithMap(mesh, true, positions, triangles, vertexMap);
}

// Cooks straight into a live object. The result is empty if the physics objects are absent,
// extraction fails or the cook itself fails, so callers must check the pointer for the kind they
// asked for.
CookedCollisionMesh CreateMeshForCollider(Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix4x4f& matrix, int32_t transformFlags)
{
    CookedCollisionMesh cooked;
    PhysicsKit::Cooking* cooking = GetPhysicsKitBlock().cooking;
    PhysicsKit::Physics* physics = GetKitPhysics();
    if (cooking == nullptr || physics == nullptr)
        return cooked;
    PhysicsKit::CookingParams params = cooking->getParams();
    params.meshCookingHint = (cookingOptions & kCookingFavorSimulation) != 0 ? PhysicsKit::kMeshCookingHintSimulationPerformance
                                                                               : PhysicsKit::kMeshCookingHintCookingPerformance;
    // The option and the kit's flag have opposite senses: asking for cleaning clears the disable
    // bit. The other preprocessing bits keep their current values.
    if ((cookingOptions & kCookingEnableMeshCleaning) != 0)
        params.meshPreprocessParams &= ~uint32_t(PhysicsKit::kMeshDisableCleaning);
    else
        params.meshPreprocessParams |= PhysicsKit::kMeshDisableCleaning;
    // This has to be a named local. An unnamed temporary would be destroyed at the end of the
    // statement and restore the old parameters before the cook.
    const ScopedCookingParams scoped(*cooking, params);

    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    if (!ExtractCollisionMeshData(mesh, (cookingOptions & kCookingKeepExtractedVertices) == 0, positions, triangles))
        return cooked;
    // The matrix is applied after welding, so vertices are merged in the mesh's own space. Zero
    // flags skip the loop and leave positions as extracted.
    if (transformFlags != 0)
        for (Vector3f& position : positions)
            position = matrix.MultiplyPoint3(position);
    if (convex)
    {
        PhysicsKit::ConvexCookingResult result = PhysicsKit::kConvexCookingSuccess;
        cooked.convex = cooking->createConvexMesh(ConvexDescOf(positions), *physics, &result);
        if (cooked.convex == nullptr)
            ErrorStringObject(FormatString(ConvexFailureText(result), mesh.GetName()).c_str(), mesh.GetInstanceID());
    }
    else
        cooked.triangles = cooking->createTriangleMesh(TriangleDescOf(positions, triangles, (transformFlags & kOddNegativeScaleTransform) != 0), *physics);
    return cooked;
}

// Always welds and applies no transform, which is why the triangle descriptor is never asked to
// flip normals. Bytes are cleared first, so a failed bake leaves the array empty and not holding
// older data.
bool BakeCollisionMesh(Mesh& mesh, bool convex, dynamic_array<uint8_t>& bytes)
{
    bytes.clear();
    PhysicsKit::Cooking* cooking = GetPhysicsKitBlock().cooking;
    if (cooking == nullptr)
        return false;
    PhysicsKit::CookingParams params = cooking->getParams();
    params.targetWord = 0;
    const ScopedCookingParams scoped(*cooking, params);
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    if (!ExtractCollisionMeshData(mesh, true, positions, triangles))
        return false;
    MemoryStream stream(nullptr, kBakeStreamCapacity, kMemTempAlloc);
    bool baked = false;
    if (convex)
    {
        PhysicsKit::ConvexCookingResult result = PhysicsKit::kConvexCookingSuccess;
        baked = cooking->cookConvexMesh(ConvexDescOf(positions), stream, &result);
        if (!baked)
            ErrorStringObject(FormatString(ConvexFailureText(result), mesh.GetName()).c_str(), mesh.GetInstanceID());
    }
    else
        baked = cooking->cookTriangleMesh(TriangleDescOf(positions, triangles, false), stream);
    // The stream frees its buffer when the function returns, so the result must be copied out
    // here. The end is the written length, not the capacity, which is usually larger.
    if (baked)
        bytes.assign(stream.GetData(), stream.GetData() + stream.getLength());
    return baked;
}

// The convex flag must be the one the data was baked with, since it alone decides which loader
// reads the bytes. Null bytes or an absent physics object give an empty result without logging.
CookedCollisionMesh CreateMeshFromBakedData(bool convex, const void* bytes, uint32_t size)
{
    CookedCollisionMesh mesh;
    PhysicsKit::Physics* physics = GetKitPhysics();
    if (physics == nullptr || bytes == nullptr)
        return mesh;
    // The stream only reads the caller's bytes; nothing is copied.
    MemoryStream stream(const_cast<uint8_t*>(static_cast<const uint8_t*>(bytes)), size, kMemPhysics);
    if (convex)
        mesh.convex = physics->createConvexMesh(stream);
    else
        mesh.triangles = physics->createTriangleMesh(stream);
    return mesh;
}

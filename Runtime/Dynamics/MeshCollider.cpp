/*
 * Turns a mesh, the collider's settings and the transform's scale into a kit shape, and rebuilds
 * or drops that shape as they change. Create gets a collision mesh from GetPhysicsMesh, either
 * shared with the Mesh or cooked for this collider, and hands it to CreateShape, which may refuse
 * it. ScaleChanged swaps the geometry of a live shape instead of building a new one. m_Shared and
 * m_OwnedMesh record who releases the collision mesh: one cooked here is released once the shape
 * has let go of it, a shared one is left to the Mesh.
 */
#include "Runtime/Dynamics/MeshCollider.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

TypeRecord MeshCollider::s_Type;

namespace
{
constexpr const char* kConcaveTriggerError = "Triggers on concave MeshColliders are not supported";
constexpr const char* kConcaveOnBodyError =
    "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported since Nuvro 5.\nIf you want to use a non-convex mesh either make "
    "the Rigidbody kinematic or remove the Rigidbody component.";
constexpr const char* kConcaveTriggerDeferredError =
    "Non-convex MeshCollider cannot be used as a trigger since Nuvro 5.\nIf you want to use this mesh as a trigger you have to make the "
    "MeshCollider convex.";
constexpr const char* kScaleFailedWarning = "Setting scale failed, ignoring request. Please check all scaling axes are non-zero.";
// Shear below this much off the diagonal of the scale matrix is taken for none.
constexpr float kShearTolerance = 0.01f;

// The transform's scale must be cooked into the vertices: a mirrored hull, or shear.
bool TransformNeedsCooking(const Matrix3x3f& scale, int32_t transformType, bool convex)
{
    if (convex && (scale.Get(0, 0) < 0.0f || scale.Get(1, 1) < 0.0f || scale.Get(2, 2) < 0.0f))
        return true;
    // A uniform scale stays free of shear under rotation, so the matrix need not be searched.
    if ((transformType & kNonUniformScaleTransform) == 0)
        return false;
    // For example, under a parent scaled (1, 3, 1) a child turned 45 degrees about Z gets 2 and 2
    // on the XY diagonal and 1 beside it, far over the tolerance.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && std::fabs(scale.Get(row, column)) > kShearTolerance)
                return true;
    return false;
}
} // namespace

MeshCollider::~MeshCollider()
{
    // The list nodes are members of this object; left linked, they would leave the lists pointing
    // into freed memory.
    UnlinkAll();
}

template<typename Fields>
void MeshCollider::TransferFields(Fields& fields)
{
    Super::TransferFields(fields);
    fields.Version(kVersion);
    fields.Basic("m_Convex", m_Convex);
    // Pads the one-byte bool to four bytes, so stored data holds 1, 0, 0, 0 for a convex collider
    // before the options.
    fields.Align();
    fields.Basic("m_CookingOptions", m_CookingOptions, 0x800000u);
    fields.Align();
    fields.Reference("m_Mesh", m_Mesh, "Mesh");
}

NUVRO_DEFINE_FIELD_TRANSFERS(MeshCollider)

void MeshCollider::UnlinkAll()
{
    m_MeshUserNode.RemoveFromList();
    m_BodyNode.RemoveFromList();
    m_DeferredMessage.node.RemoveFromList();
}

// An early null result leaves scale and shared untouched, so callers set both before the call.
CookedCollisionMesh MeshCollider::GetPhysicsMesh(Vector3f& scale, bool& shared)
{
    Mesh* mesh = m_Mesh.Get();
    Transform* transform = GetTransform();
    if (mesh == nullptr || transform == nullptr || mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return CookedCollisionMesh();
    const int32_t transformType = transform->GetTransformType();
    const Matrix3x3f scaleMatrix = transform->GetWorldScale();
    if (m_CookingOptions != kDefaultCookingOptions || TransformNeedsCooking(scaleMatrix, transformType, m_Convex) || mesh->ForbidsSharedCollisionMesh())
    {
        // Cooking reads the mesh's vertices and sharing does not, so an unreadable mesh is refused
        // on this path alone.
        if (!mesh->IsReadable())
        {
            ErrorStringObject(FormatString("This MeshCollider (GameObject: '%s' Mesh: '%s') requires the mesh to be marked as readable in order to be usable "
                                           "with the given transform.",
                                           GetGameObject()->GetName(), mesh->GetName())
                                  .c_str(),
                              GetInstanceID());
            return CookedCollisionMesh();
        }
        // The scale goes into the cooked vertices; passing it on to the shape as well would apply
        // it twice.
        scale = Vector3f(1, 1, 1);
        shared = false;
        return CreateMeshForCollider(*mesh, m_Convex, m_CookingOptions, Matrix4x4f(scaleMatrix), transformType);
    }
    // The diagonal is enough here, since a matrix with shear above the tolerance took the branch
    // above.
    scale = Vector3f(scaleMatrix.Get(0, 0), scaleMatrix.Get(1, 1), scaleMatrix.Get(2, 2));
    shared = true;
    return CookedCollisionMesh::FromHandle(m_Convex, m_Convex ? mesh->GetBakedConvexMesh() : mesh->GetBakedTriangleMesh());
}

void MeshCollider::Create(const Rigidbody* ignoreRigidbody)
{
    CompletePhysicsJobs();
    if (m_Shape != nullptr)
        Cleanup();
    // Recorded even when no shape comes of it; SetSharedMesh compares against this ID.
    m_MeshInUse = m_Mesh.GetInstanceID();
    m_OptionsInUse = m_CookingOptions;
    // Links the collider to its mesh, whose changes then mark it dirty and whose deletion drops
    // the shape.
    if (Mesh* mesh = m_Mesh.Get())
        mesh->AddUser(m_MeshUserNode);
    Vector3f scale(1, 1, 1);
    bool shared = false;
    CookedCollisionMesh physicsMesh = GetPhysicsMesh(scale, shared);
    if (physicsMesh.IsNull())
        return;
    m_Shared = shared;
    CreateShape(physicsMesh, scale, ignoreRigidbody);
    // A mesh cooked for a shape that could not be made is of no further use.
    if (!shared && m_Shape == nullptr)
        physicsMesh.Release();
    else if (!shared)
        m_OwnedMesh = physicsMesh;
    m_Dirty = false;
}

void MeshCollider::QueueDeferredError(const char* text)
{
    // The mesh's name is taken now because the message is reported later, at a simulation step.
    const Mesh* mesh = m_Mesh.Get();
    m_DeferredMessage.isMeshCollider = mesh != nullptr;
    m_DeferredMessage.meshName = mesh != nullptr ? mesh->GetName() : "";
    QueueDeferredMessage(m_DeferredMessage, text, false);
}

void MeshCollider::CreateShape(const CookedCollisionMesh& mesh, const Vector3f& scale, const Rigidbody* ignoreRigidbody)
{
    // A message still waiting from an earlier attempt no longer holds; this attempt queues its own
    // if it is refused.
    m_DeferredMessage.node.RemoveFromList();
    if (m_Convex)
    {
        if (mesh.convex != nullptr)
            CreateWithGeometry(PhysicsKit::Geometry::ConvexMeshOf(*mesh.convex, ToKit(scale)), ignoreRigidbody);
        return;
    }
    if (Rigidbody* body = FindAttachedRigidbody(ignoreRigidbody))
    {
        // The body rebuilds its concave colliders when it turns kinematic or back.
        body->GetConcaveMeshColliders().push_back(m_BodyNode);
        // The link above comes before this refusal, so a collider left without a shape is still on
        // the body's list and gets one when the body turns kinematic.
        if (!body->GetIsKinematic())
            return QueueDeferredError(kConcaveOnBodyError);
    }
    // SetConvex and SetIsTrigger both refuse this pair, but fields read from stored data can still
    // hold it.
    if (m_IsTrigger)
        return QueueDeferredError(kConcaveTriggerDeferredError);
    if (mesh.triangles != nullptr)
        CreateWithGeometry(PhysicsKit::Geometry::TriangleMeshOf(*mesh.triangles, ToKit(scale)), ignoreRigidbody);
}

void MeshCollider::Cleanup()
{
    CompletePhysicsJobs();
    UnlinkAll();
    // The cooked mesh is set aside while m_Shape still tells whether there is one, and released
    // after Super::Cleanup, when the shape no longer uses it.
    CookedCollisionMesh owned = m_Shape != nullptr && !m_Shared ? m_OwnedMesh : CookedCollisionMesh();
    m_OwnedMesh = CookedCollisionMesh();
    Super::Cleanup();
    owned.Release();
    m_Dirty = false;
}

void MeshCollider::CleanupBeforeDestroy()
{
    UnlinkAll();
    Super::CleanupBeforeDestroy();
}

void MeshCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    CompletePhysicsJobs();
    Vector3f scale(1, 1, 1);
    bool shared = false;
    CookedCollisionMesh physicsMesh = GetPhysicsMesh(scale, shared);
    PhysicsKit::Geometry geometry = m_Shape->getGeometry();
    geometry.meshScale = ToKit(scale);
    geometry.convexMesh = physicsMesh.convex;
    geometry.triangleMesh = physicsMesh.triangles;
    // On failure, as with a scale of (1, 0, 1), the shape keeps its old geometry and m_OwnedMesh
    // stays as it was; a mesh cooked just now is released.
    if (physicsMesh.IsNull() || !m_Shape->setGeometry(geometry))
    {
        if (!shared)
            physicsMesh.Release();
        WarningStringObject(kScaleFailedWarning, GetInstanceID());
        return;
    }
    // The shape holds the new mesh now; the one cooked before goes.
    CookedCollisionMesh previous = m_OwnedMesh;
    m_OwnedMesh = shared ? CookedCollisionMesh() : physicsMesh;
    m_Shared = shared;
    previous.Release();
    UpdateAttachedBodyMass();
}

void MeshCollider::TransformChanged(bool bodyToo)
{
    GameObject* gameObject = GetGameObject();
    // A collider without a shape tries again on a transform change, since its mesh may be usable
    // under the new scale.
    if (m_Shape != nullptr)
        PlaceShape(bodyToo);
    else if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Enabled)
        Create(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    CompletePhysicsJobs();
    if (!convex && m_IsTrigger)
        return ErrorStringObject(kConcaveTriggerError, GetInstanceID());
    m_Convex = convex;
    // Unlike a new mesh, this builds the shape of a disabled collider too.
    GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Create(nullptr);
}

void MeshCollider::SetSharedMesh(const PPtr<Mesh>& mesh)
{
    CompletePhysicsJobs();
    // Both conditions matter: an edited mesh keeps its ID, and m_Dirty alone tells that the shape
    // is out of date.
    if (mesh.GetInstanceID() == m_MeshInUse && !m_Dirty)
        return;
    m_Mesh = mesh;
    GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Enabled)
        Create(nullptr);
}

void MeshCollider::SetIsTrigger(bool trigger)
{
    CompletePhysicsJobs();
    if (trigger && !m_Convex)
        return ErrorStringObject(kConcaveTriggerError, GetInstanceID());
    Super::SetIsTrigger(trigger);
}

void MeshCollider::OnLoaded(int loadMode)
{
    if (m_Shape != nullptr)
    {
        // Loading writes the fields without the setters, so the live shape can be of the other
        // kind; SetConvex then rebuilds it.
        if ((m_Shape->getGeometry().kind == PhysicsKit::Geometry::kConvexMesh) != m_Convex)
            SetConvex(m_Convex);
        if (m_Shape == nullptr)
            return;
        SetSharedMesh(m_Mesh);
    }
    Super::OnLoaded(loadMode);
}

void MeshCollider::ResetToDefaults()
{
    CompletePhysicsJobs();
    Super::ResetToDefaults();
    GameObject* gameObject = GetGameObject();
    if (m_Mesh.IsNull() && gameObject != nullptr)
        if (MeshFilter* filter = gameObject->QueryComponent<MeshFilter>(); filter != nullptr && !filter->GetSharedMesh().IsNull())
        {
            m_Mesh = filter->GetSharedMesh();
            if (gameObject->IsActiveInHierarchy())
                Create(nullptr);
        }
    m_Convex = false;
    m_CookingOptions = m_OptionsInUse = kDefaultCookingOptions;
    // Makes the next SetSharedMesh rebuild even when it is given the mesh already in use.
    m_Dirty = true;
}

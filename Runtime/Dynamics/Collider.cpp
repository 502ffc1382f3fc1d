/*
 * Keeps one kit shape in step with a collider component: builds it, places it, filters its
 * contacts and takes it down as the game object, its transform or the bodies above it change.
 * CreateWithGeometry searches up the hierarchy for an active rigidbody; if there is one, the shape
 * joins its actor with a local pose, otherwise it gets a static actor of its own. A static actor
 * has null userData, and later code tells the two cases apart by that. Methods share m_Shape,
 * where null means nothing is built. Entry points such as PlaceShape, SetMaterial and
 * OnLayersChanged complete the physics jobs before they touch the shape.
 */
#include "Runtime/Dynamics/Collider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsMessages.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/RendererBoundsQuery.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

TypeRecord Collider::s_Type;

namespace
{
constexpr const char* kActorError = "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
constexpr const char* kShapeError = "Could not create shape for collider. Maybe you are attaching too many shapes to rigidbody?";
// Ends in a space because the hierarchy path is appended to it.
constexpr const char* kNonFinitePoseError = "Infinity or NaN floating point numbers appear when calculating the transform matrix for a Collider. ";

bool IsMeshGeometry(const PhysicsKit::Geometry& geometry)
{
    return geometry.kind == PhysicsKit::Geometry::kTriangleMesh || geometry.kind == PhysicsKit::Geometry::kHeightField;
}

bool IsFinite(const PhysicsKit::Pose& pose)
{
    for (float value : {pose.q.x, pose.q.y, pose.q.z, pose.q.w, pose.p.x, pose.p.y, pose.p.z})
        if (!std::isfinite(value))
            return false;
    return true;
}

// Splits the collider's address over two 32-bit words, low half in word1 and high half in word3:
// 0x00007F1234567890 becomes 0x34567890 and 0x00007F12. Code that reads it back must join them in
// the same order.
void WritePointerWords(PhysicsKit::FilterData& data, const Collider& collider)
{
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(&collider));
    data.word1 = uint32_t(address);
    data.word3 = uint32_t(address >> 32);
}

// The shape flags for the trigger state: a trigger never simulates; a mesh or heightfield
// on a body that is not kinematic answers queries only.
uint32_t ShapeFlagsFor(bool trigger, const PhysicsKit::Actor& actor, const PhysicsKit::Geometry& geometry, uint32_t flags)
{
    flags |= PhysicsKit::kShapeSceneQuery;
    if (trigger)
        return (flags & ~uint32_t(PhysicsKit::kShapeSimulation)) | PhysicsKit::kShapeTrigger;
    // Cleared here because the incoming flags may come from a shape that was a trigger until now.
    flags &= ~uint32_t(PhysicsKit::kShapeTrigger);
    // isDynamic is tested first because the cast to RigidDynamic is valid only for such an actor.
    // A static mesh therefore still simulates.
    const bool queryOnly = actor.isDynamic() && (static_cast<const PhysicsKit::RigidDynamic&>(actor).getRigidBodyFlags() & PhysicsKit::kBodyKinematic) == 0 &&
                           IsMeshGeometry(geometry);
    return queryOnly ? (flags & ~uint32_t(PhysicsKit::kShapeSimulation)) : (flags | PhysicsKit::kShapeSimulation);
}
} // namespace

Collider::Collider(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode)
{
    // The offset is taken once, at construction; a later change of the manager's default does not
    // reach this collider through here. Without a manager it starts at 0.
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    m_ContactOffset = manager != nullptr ? manager->GetDefaultContactOffset() : 0.0f;
}

// The layout depends on the type: a collider without material or trigger support has no such field
// in its data. Changing what SupportsMaterial or SupportsTrigger returns therefore changes the
// serialized form. Align pads after the one-byte flags so that the next field starts on a
// boundary.
template<typename Fields>
void Collider::TransferFields(Fields& fields)
{
    if (SupportsMaterial())
        fields.Reference("m_Material", m_Material, "PhysicMaterial");
    if (SupportsTrigger())
        fields.Basic("m_IsTrigger", m_IsTrigger);
    fields.Basic("m_Enabled", m_Enabled, 0x101u);
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(Collider)

void Collider::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_IsTrigger = false;
}

Transform* Collider::GetTransform() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

// Answers from the actor that holds the shape now, not from the hierarchy. A static actor gives
// null through its empty userData, so userData must hold a Rigidbody or nothing.
Rigidbody* Collider::GetAttachedRigidbody() const
{
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return nullptr;
    return static_cast<Rigidbody*>(m_Shape->getActor()->userData);
}

// Starts at the collider's own transform and goes up, so the nearest body wins. Bodies on inactive
// objects and the ignored one are passed over: if the own body is ignored, an active body on the
// parent is returned. Null means the collider is static.
Rigidbody* Collider::FindAttachedRigidbody(const Rigidbody* ignore) const
{
    for (Transform* transform = GetTransform(); transform != nullptr; transform = transform->GetParent())
    {
        GameObject* gameObject = transform->GetGameObject();
        Rigidbody* body = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody>() : nullptr;
        if (body != nullptr && body != ignore && gameObject->IsActiveInHierarchy())
            return body;
    }
    return nullptr;
}

// Falls back to the default when no material is set or when the material has no kit object. The
// result can still be null, so callers check it.
PhysicsKit::Material* Collider::ChooseKitMaterial() const
{
    const PhysicMaterial* material = m_Material.Get();
    if (material != nullptr && material->GetKitMaterial() != nullptr)
        return material->GetKitMaterial();
    return PhysicsManager::GetDefaultKitMaterial();
}

void Collider::QueueDeferredMessage(DeferredColliderMessage& record, const char* text, bool warning)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    // The record is unlinked first, so queueing one that is still waiting moves it instead of
    // linking it twice.
    record.node.RemoveFromList();
    record.text = text;
    record.colliderInstanceID = GetInstanceID();
    record.hierarchyPath = GetHierarchyPath(this);
    record.warning = warning;
    manager->AddDeferredMessage(record);
}

bool Collider::GetRendererLocalBounds(AABB& bounds) const
{
    const GameObject* gameObject = GetGameObject();
    return gameObject != nullptr && QueryGameObjectRendererLocalBounds(*gameObject, bounds);
}

// Builds the shape for the given geometry, replacing an old one. The ignored rigidbody is treated
// as absent, which lets the collider go to a body further up or become static.
void Collider::CreateWithGeometry(const PhysicsKit::Geometry& geometry, const Rigidbody* ignoreRigidbody)
{
    CompletePhysicsJobs();
    if (m_Shape != nullptr)
        Cleanup();
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    m_PhysicsScene = GetPhysicsSceneOf(*gameObject);
    if (Rigidbody* body = FindAttachedRigidbody(ignoreRigidbody))
    {
        // The collider may be built before its body has an actor, so the actor is made on demand
        // and checked again.
        if (body->GetActor() == nullptr)
            body->CreateActor(true);
        if (body->GetActor() == nullptr)
            return ErrorStringObject(kActorError, GetInstanceID());
        CreateShapeOnActor(*body->GetActor(), geometry, body->GetCollisionDetectionMode(), !body->GetDetectCollisions());
        PhysicsKit::Pose pose;
        // If the pose is not finite, the error is logged and the shape keeps the local pose it was
        // created with.
        if (m_Shape != nullptr && body->GetTransform() != nullptr && ComputeShapeLocalPose(*body->GetTransform(), pose))
            m_Shape->setLocalPose(pose);
        // The body's mass depends on its shapes, so it is worked out after the new shape has been
        // placed.
        body->UpdateMassDistribution();
        return;
    }
    PhysicsKit::Physics* physics = GetKitPhysics();
    PhysicsKit::RigidStatic* actor = physics != nullptr ? physics->createRigidStatic(PhysicsKit::Pose{}) : nullptr;
    if (actor == nullptr)
        return ErrorStringObject(kActorError, GetInstanceID());
    // Null marks the actor as static for GetAttachedRigidbody, Cleanup and the filter bits, so it
    // has to be set before CreateShapeOnActor reads it.
    actor->userData = nullptr;
    CreateShapeOnActor(*actor, geometry, 0, false);
    // Without a shape the new actor has no use and no owner, so it is released here.
    if (m_Shape == nullptr)
        return actor->release();
    // The pose is set before the actor enters the scene, so it does not appear at the origin
    // first.
    UpdateStaticActorPose();
    if (m_PhysicsScene != nullptr && m_PhysicsScene->kitScene != nullptr)
        m_PhysicsScene->kitScene->addActor(*actor);
}

// Leaves m_Shape null on failure, which is how CreateWithGeometry learns of it. On success the
// shape points back to this collider through userData, and its filter words carry what the filter
// needs: layer and report bits in word0, the collider's address in word1 and word3, state bits in
// word2.
void Collider::CreateShapeOnActor(PhysicsKit::Actor& actor, const PhysicsKit::Geometry& geometry, int32_t detectionMode, bool collisionsDisabled)
{
    PhysicsKit::Physics* physics = GetKitPhysics();
    PhysicsKit::Material* material = ChooseKitMaterial();
    PhysicsKit::Shape* shape = physics != nullptr && material != nullptr
                                   ? physics->createShape(geometry, &material, 1, true,
                                                          PhysicsKit::kShapeSimulation | PhysicsKit::kShapeSceneQuery | PhysicsKit::kShapeVisualization)
                                   : nullptr;
    if (shape == nullptr || !actor.attachShape(*shape))
    {
        if (shape != nullptr)
            shape->release();
        return ErrorStringObject(kShapeError, GetInstanceID());
    }
    m_Shape = shape;
    m_Shape->userData = this;
    m_Shape->setFlags(ShapeFlagsFor(m_IsTrigger, actor, geometry, m_Shape->getFlags()));

    // Contacts are reported when the collider's game object, or the body's, handles them.
    uint32_t messages = GetGameObject()->GetSupportedMessagesMask();
    if (const Rigidbody* body = static_cast<const Rigidbody*>(actor.userData); body != nullptr && body->GetGameObject() != nullptr)
        messages |= body->GetGameObject()->GetSupportedMessagesMask();
    PhysicsKit::FilterData simulation;
    simulation.word0 = (GetGameObject()->GetLayer() & 0xFF) | ContactReportBits(messages);
    WritePointerWords(simulation, *this);
    simulation.word2 = (IsMeshGeometry(geometry) ? kMeshGeometryBit : 0) | (actor.userData == nullptr ? kStaticActorBit : kDynamicBodyBit);
    m_Shape->setSimulationFilterData(simulation);
    PhysicsKit::FilterData query = simulation;
    // Queries get the same layer and address but none of the state bits.
    query.word2 = 0;
    m_Shape->setQueryFilterData(query);
    m_Shape->setRestOffset(0.0f);
    m_Shape->setContactOffset(m_ContactOffset);
    // Both setters read word2 back and change only their own bits, so they must follow the write
    // of the full filter data, which would otherwise wipe them out.
    SetCollisionsDisabled(collisionsDisabled);
    SetCollisionDetectionMode(detectionMode);
}

// The state is kept only in the shape's filter word, so a call without a shape leaves no trace.
// CreateWithGeometry passes the body's setting in again for each new shape.
void Collider::SetCollisionsDisabled(bool disabled)
{
    if (m_Shape == nullptr)
        return;
    PhysicsKit::FilterData data = m_Shape->getSimulationFilterData();
    data.word2 = disabled ? (data.word2 | kCollisionsDisabledBit) : (data.word2 & ~kCollisionsDisabledBit);
    m_Shape->setSimulationFilterData(data);
}

void Collider::SetCollisionDetectionMode(int32_t mode)
{
    if (m_Shape == nullptr)
        return;
    PhysicsKit::FilterData data = m_Shape->getSimulationFilterData();
    // The old bits go first because the new ones are only added. Mode 1 adds 0x4, modes 2 and 3
    // both add 0xC, and other values leave the bits cleared.
    data.word2 &= ~kContinuousBits;
    if (mode == 1)
        data.word2 |= 0x4;
    else if (mode == 2 || mode == 3)
        data.word2 |= 0xC;
    m_Shape->setSimulationFilterData(data);
}

// Expresses the shape's world frame relative to the body. With an unrotated body at (10, 0, 0) and
// a frame at (12, 1, 0), the local position is (2, 1, 0). The conjugate stands in for the inverse,
// which holds for unit rotations only. On false the pose must not be used.
bool Collider::ComputeShapeLocalPose(Transform& bodyTransform, PhysicsKit::Pose& pose) const
{
    Transform* transform = GetTransform();
    if (transform == nullptr)
        return false;
    const ShapeFrame frame = GetShapeWorldFrame(*transform);
    const Quaternionf inverseBody = Conjugate(bodyTransform.GetRotation());
    pose.q = ToKit(inverseBody * frame.rotation);
    pose.p = ToKit(RotateVectorByQuat(inverseBody, frame.position - bodyTransform.GetPosition()));
    if (IsFinite(pose))
        return true;
    ErrorStringObject((core::string(kNonFinitePoseError) + GetHierarchyPathDescription(const_cast<Collider*>(this))).c_str(), GetInstanceID());
    return false;
}

void Collider::ApplyShapeLocalPose(const PhysicsKit::Pose& pose)
{
    if (m_Shape == nullptr)
        return;
    m_Shape->setLocalPose(pose);
    PhysicsKit::Actor* actor = m_Shape->getActor();
    // Only a dynamic, non-kinematic body that is already in a scene is woken, so that one at rest
    // reacts to its shape having moved.
    if (actor != nullptr && actor->isDynamic() && actor->getScene() != nullptr)
    {
        auto* body = static_cast<PhysicsKit::RigidDynamic*>(actor);
        if ((body->getRigidBodyFlags() & PhysicsKit::kBodyKinematic) == 0)
            body->wakeUp();
    }
}

ShapeFrame Collider::GetShapeWorldFrame(Transform& transform) const
{
    return ShapeFrame{transform.GetRotation(), transform.GetPosition()};
}

// The shape itself stays at its local pose; the whole static actor moves. Calling this for a shape
// on a rigidbody would move the body, so PlaceShape sends only unattached shapes here.
void Collider::UpdateStaticActorPose()
{
    Transform* transform = GetTransform();
    if (m_Shape == nullptr || transform == nullptr || m_Shape->getActor() == nullptr)
        return;
    const ShapeFrame frame = GetShapeWorldFrame(*transform);
    m_Shape->getActor()->setGlobalPose(PhysicsKit::Pose{ToKit(frame.rotation), ToKit(frame.position)});
}

void Collider::PlaceShape(bool bodyToo)
{
    CompletePhysicsJobs();
    if (m_Shape == nullptr)
        return;
    Rigidbody* body = GetAttachedRigidbody();
    if (body == nullptr)
        return UpdateStaticActorPose();
    PhysicsKit::Pose pose;
    if (body->GetTransform() != nullptr && ComputeShapeLocalPose(*body->GetTransform(), pose))
        ApplyShapeLocalPose(pose);
    // A collider on the body's own object moves along with it, so its mass update is skipped
    // unless bodyToo asks for it. A collider on a child may have shifted relative to the body.
    if (body->GetGameObject() != GetGameObject() || bodyToo)
        UpdateAttachedBodyMass();
}

void Collider::UpdateAttachedBodyMass()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassDistribution();
}

// Takes down whatever is built and can be called repeatedly: once m_Shape and m_PhysicsScene are
// null, a further call does nothing.
void Collider::Cleanup()
{
    // The pairs go without exit messages: the kit reports no loss for a removed shape.
    if (m_PhysicsScene != nullptr)
        ForgetColliderPairs(*m_PhysicsScene, *this);
    if (m_Shape != nullptr)
    {
        CompletePhysicsJobs();
        if (IVehicles* vehicles = GetVehiclesManager())
            vehicles->ForgetShape(*this);
        PhysicsKit::Actor* actor = m_Shape->getActor();
        // A rigidbody's actor belongs to the body and stays, so only the shape is taken off. The
        // static actor below was made for this collider alone, so it leaves its scene and is
        // released.
        if (actor != nullptr && actor->userData != nullptr)
        {
            actor->detachShape(*m_Shape);
            m_Shape->release();
        }
        else if (actor != nullptr)
        {
            if (actor->getScene() != nullptr)
                actor->getScene()->removeActor(*actor, true);
            actor->release();
        }
        else
            m_Shape->release();
        m_Shape = nullptr;
    }
    m_PhysicsScene = nullptr;
}

// Rebuilds only what exists; CreateIfActive is the counterpart that builds only what is missing.
void Collider::Recreate()
{
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::CreateIfActive()
{
    GameObject* gameObject = GetGameObject();
    if (m_Shape == nullptr && gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Enabled)
        Create(nullptr);
}

// Compares the body the hierarchy calls for with the one that holds the shape. For a collider that
// stays static both are null, so nothing is rebuilt. True means the shape was recreated.
bool Collider::ReattachIfRigidbodyChanged()
{
    if (m_Shape == nullptr || FindAttachedRigidbody(nullptr) == GetAttachedRigidbody())
        return false;
    Recreate();
    return true;
}

// A change of scale also places the shape, even when position and rotation are unchanged, and
// ScaleChanged follows after that.
void Collider::OnTransformChanged(bool positionOrRotation, bool scale, bool bodyToo)
{
    if (positionOrRotation || scale)
        TransformChanged(bodyToo);
    if (scale)
        ScaleChanged();
}

// Returns early on an unchanged state, so the transform interest is switched once for each real
// change.
void Collider::SetRegistered(bool registered)
{
    if (m_Registered == registered)
        return;
    m_Registered = registered;
    SetColliderTransformInterest(*this, registered);
}

void Collider::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Enabled)
    {
        SetRegistered(true);
        // Loading may have overwritten the fields of a collider that already has a shape, so
        // material and trigger state are sent to it again. CreateIfActive then does nothing for
        // it.
        if (m_Shape != nullptr)
        {
            if (SupportsMaterial())
                SetMaterial(m_Material);
            SetIsTrigger(m_IsTrigger);
        }
        CreateIfActive();
        UpdateAttachedBodyMass();
    }
    else
        Cleanup();
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    CompletePhysicsJobs();
    // Must be set before CreateIfActive below, which reads it: when disabling, Cleanup removes the
    // shape and nothing is built in its place.
    m_Enabled = enabled;
    GameObject* gameObject = GetGameObject();
    if (enabled && gameObject != nullptr && gameObject->IsActiveInHierarchy())
        SetRegistered(true);
    if (!enabled)
        SetRegistered(false);
    // Toggling always rebuilds the shape, so the kit forgets the old shape's pairs.
    Cleanup();
    CreateIfActive();
}

void Collider::OnDeactivate(int deactivateOperation)
{
    SetRegistered(false);
    Cleanup();
    Super::OnDeactivate(deactivateOperation);
}

void Collider::CleanupBeforeDestroy()
{
    // The list is moved out first, so the loop walks a copy of its own. Each listed collider then
    // drops its pointer to this one before the object is gone.
    const std::vector<Collider*> ignored = std::move(m_IgnoredColliders);
    m_IgnoredColliders.clear();
    for (Collider* other : ignored)
        other->SetIgnoreCollision(*this, false);
    SetRegistered(false);
    Cleanup();
    Super::CleanupBeforeDestroy();
}

void Collider::ApplyShapeFlags()
{
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return;
    // The current flags are passed in so that unrelated ones, such as visualization, survive the
    // change.
    m_Shape->setFlags(ShapeFlagsFor(m_IsTrigger, *m_Shape->getActor(), m_Shape->getGeometry(), m_Shape->getFlags()));
    UpdateAttachedBodyMass();
}

// Does not skip an unchanged value, because OnLoaded calls it with the present one to refresh the
// shape's flags.
void Collider::SetIsTrigger(bool trigger)
{
    CompletePhysicsJobs();
    m_IsTrigger = trigger;
    ApplyShapeFlags();
}

void Collider::SetMaterial(const PPtr<PhysicMaterial>& material)
{
    if (!SupportsMaterial())
        ErrorStringObject(FormatString("Setting the Material property is not supported for Colliders of type %s.", GetTypeInfo()->className).c_str(),
                          GetInstanceID());
    CompletePhysicsJobs();
    m_Material = material;
    if (m_Shape == nullptr)
        return;
    // A null material resolves to the default, so clearing the field also resets the shape. If
    // there is no kit material at all, the shape keeps the one it has.
    PhysicsKit::Material* kitMaterial = ChooseKitMaterial();
    if (kitMaterial != nullptr)
        m_Shape->setMaterials(&kitMaterial, 1);
}

void Collider::SetIgnoreCollision(Collider& other, bool ignore)
{
    if (&other == this)
        return;
    // The filter shader reads the list during the step.
    CompletePhysicsJobs();
    // Writing the filter words again makes the kit filter the shape's pairs anew.
    if (m_Shape != nullptr)
        m_Shape->setSimulationFilterData(m_Shape->getSimulationFilterData());
    // The list is kept sorted by address and without duplicates, which the binary search in
    // IsIgnoring relies on. Only this collider's list changes; the other collider has its own.
    auto at = std::lower_bound(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), &other);
    const bool present = at != m_IgnoredColliders.end() && *at == &other;
    if (ignore && !present)
        m_IgnoredColliders.insert(at, &other);
    else if (!ignore && present)
        m_IgnoredColliders.erase(at);
}

bool Collider::IsIgnoring(const Collider& other) const
{
    return std::binary_search(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), const_cast<Collider*>(&other));
}

void Collider::OnLayersChanged()
{
    if (m_Shape == nullptr)
        return;
    CompletePhysicsJobs();
    PhysicsKit::FilterData simulation = m_Shape->getSimulationFilterData();
    // Replaces the low byte and keeps the report bits above it: with word0 at 0xA05 and a new
    // layer 8, the result is 0xA08.
    simulation.word0 = (simulation.word0 & ~0xFFu) | (GetGameObject()->GetLayer() & 0xFF);
    WritePointerWords(simulation, *this);
    m_Shape->setSimulationFilterData(simulation);
    PhysicsKit::FilterData query = m_Shape->getQueryFilterData();
    query.word0 = simulation.word0;
    WritePointerWords(query, *this);
    m_Shape->setQueryFilterData(query);
}

// Leaves shapes on a rigidbody alone, since their report bits also depend on the messages of the
// body's game object and this mask covers one object only.
void Collider::SupportedMessagesChanged(uint32_t mask)
{
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr || m_Shape->getActor()->userData != nullptr)
        return;
    CompletePhysicsJobs();
    if (HandlesTriggerStay(mask) && m_PhysicsScene != nullptr)
        AdoptStayPairs(*m_PhysicsScene, *this);
    PhysicsKit::FilterData simulation = m_Shape->getSimulationFilterData();
    // The reverse of OnLayersChanged: the layer byte stays and the report bits are replaced.
    simulation.word0 = (simulation.word0 & 0xFFu) | ContactReportBits(mask);
    m_Shape->setSimulationFilterData(simulation);
}

// Unlike Recreate, this does not need an existing shape.
void Collider::OnForceRecreate()
{
    GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Enabled)
        Create(nullptr);
}

// Combines the actor's pose with the shape's local pose, undoing what ComputeShapeLocalPose did.
// The shape and its actor must exist; callers check both.
PhysicsKit::Pose Collider::ShapeWorldPose() const
{
    const PhysicsKit::Pose actorPose = m_Shape->getActor()->getGlobalPose();
    const PhysicsKit::Pose localPose = m_Shape->getLocalPose();
    const Quaternionf actorRotation = FromKit(actorPose.q);
    return PhysicsKit::Pose{ToKit(actorRotation * FromKit(localPose.q)),
                            ToKit(FromKit(actorPose.p) + RotateVectorByQuat(actorRotation, FromKit(localPose.p)))};
}

bool Collider::Raycast(const Vector3f& origin, const Vector3f& direction, ColliderRaycastHit& hit, float maxDistance)
{
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return false;
    SyncIfAuto();
    const float length = Magnitude(direction);
    // Written as a negated comparison so that a NaN length is refused along with zero.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    PhysicsKit::RaycastHit kitHit;
    // The direction is normalized so that distances are in world units: (0, 0, 5) is cast as (0,
    // 0, 1). A hit at distance 0 counts as a miss, and hit is left untouched whenever the result
    // is false.
    if (!PhysicsKit::RaycastShape(*m_Shape, ShapeWorldPose(), ToKit(origin), ToKit(direction / length), maxDistance, kitHit) || !(kitHit.distance > 0.0f))
        return false;
    hit.point = FromKit(kitHit.position);
    hit.normal = FromKit(kitHit.normal);
    hit.distance = kitHit.distance;
    hit.collider = this;
    return true;
}

// Needs a shape, for its geometry. A box from (-1, 0, -1) to (3, 2, 1) gives centre (1, 1, 0) and
// extents (2, 1, 1). If the kit cannot compute bounds, only the centre is set, to the pose's
// position.
ColliderBounds Collider::GeometryBoundsAt(const PhysicsKit::Pose& pose) const
{
    ColliderBounds bounds;
    bounds.center = FromKit(pose.p);
    PhysicsKit::Vec3 minimum, maximum;
    if (!PhysicsKit::ComputeWorldBounds(m_Shape->getGeometry(), pose, minimum, maximum))
        return bounds;
    bounds.center = (FromKit(minimum) + FromKit(maximum)) * 0.5f;
    bounds.extents = (FromKit(maximum) - FromKit(minimum)) * 0.5f;
    return bounds;
}

ColliderBounds Collider::GetBounds()
{
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
    {
        ColliderBounds bounds;
        if (Transform* transform = GetTransform())
            bounds.center = transform->GetPosition();
        return bounds;
    }
    SyncIfAuto();
    return GeometryBoundsAt(ShapeWorldPose());
}

// Gives the bounds the shape would have at the passed transform, without reading or moving the
// actor. With no shape, the centre is simply the transform's position.
ColliderBounds Collider::GetBoundsForTransform(Transform& transform)
{
    if (m_Shape == nullptr)
    {
        ColliderBounds bounds;
        bounds.center = transform.GetPosition();
        return bounds;
    }
    const ShapeFrame frame = GetShapeWorldFrame(transform);
    return GeometryBoundsAt(PhysicsKit::Pose{ToKit(frame.rotation), ToKit(frame.position)});
}

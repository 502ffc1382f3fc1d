// Keeps bodies and Transforms in step: Transform changes pushed into bodies and collider
// shapes, solved poses written back parent before child, and the smoothing of
// interpolated and extrapolated bodies between fixed steps.

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Joint2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPose.h"

namespace
{
// Compared separately with the x and the y difference, in world units, and a difference has to
// exceed it: a shift of 0.00005 from the last smoothed pose counts as no move, one of 0.001 as a
// teleport.
constexpr float kInterpolationTeleportDistance = 0.0001f;

// The result can be null in two ways, so callers have to test it: the access carries no storage,
// or the storage's slot holds no Transform.
Transform* TransformOfAccess(const TransformAccess& access)
{
    return access.hierarchy != nullptr ? access.hierarchy->transforms[access.index] : nullptr;
}

// Null for a node without a Transform (an emptied slot) or without a game object.
GameObject* GameObjectOfAccess(const TransformAccess& access)
{
    Transform* transform = TransformOfAccess(access);
    return transform != nullptr ? transform->GetGameObject() : nullptr;
}

// Takes radians and stores the half angle, as a quaternion needs: an angle of 0.5 gives z =
// sin(0.25), about 0.247, and w = cos(0.25), about 0.969. An angle of 0 gives the identity.
Quaternionf RotationAboutZ(float angle)
{
    return Quaternionf(0, 0, std::sin(0.5f * angle), std::cos(0.5f * angle));
}

// A single NaN or infinity in x, y or the angle makes the pose count as lost; WriteBackPoses then
// resets the body as a whole.
bool IsFiniteBodyPose(const b2Body& body)
{
    return std::isfinite(body.GetPosition().x) && std::isfinite(body.GetPosition().y) && std::isfinite(body.GetAngle());
}

// The body sync reads a moved node's Rigidbody2D from the node's storage: the node keeps it
// from the body's creation to its destruction, the span in which the body's systems hear
// of the node.
void KeepRigidbodyOnNode(Transform& transform, Rigidbody2D& body, bool on)
{
    const TransformAccess access = transform.GetTransformAccess();
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    // The kept pointer lives in the hierarchy's storage, so a Transform without storage has
    // nowhere to put it. OnRigidbodyStorageChanged registers a living body again when its node is
    // found not to keep it.
    if (access.hierarchy == nullptr || changes == nullptr)
        return;
    // Clearing first checks that the node still keeps this very body. If another Rigidbody2D has
    // taken the node in the meantime, its entry stays untouched.
    if (on)
        changes->SetKeptComponent(*access.hierarchy, access.index, &body);
    else if (TransformChangeDispatch::GetKeptComponent(access) == &body)
        changes->SetKeptComponent(*access.hierarchy, access.index, nullptr);
}
} // namespace

// Switches one node's interest for either the bodies' group (four change systems and one hierarchy
// system) or the colliders' group (one of each). It is idempotent in how it is used: the storage
// callbacks call it again for nodes that may already be watched.
void PhysicsManager2D::SetTransformInterest(Transform& transform, bool rigidbody, bool on)
{
    // The collider case fills the unused slots with -1, the same value an unallocated system has,
    // so one loop serves both cases and skips either kind of gap.
    const TransformChangeSystemHandle changeSystems[] = {
        rigidbody ? m_RigidbodyTransformChangeSystemHandle_T : m_ColliderTransformChangeSystemHandle_TRS,
        rigidbody ? m_RigidbodyTransformChangeSystemHandle_R : -1, rigidbody ? m_RigidbodyTransformChangeSystemHandle_S : -1,
        rigidbody ? m_RigidbodyTransformChangeSystemHandle_Anim : -1};
    const TransformHierarchyChangeSystemHandle hierarchySystem = rigidbody ? m_RigidbodyTransformChangeParentHierarchy : m_ColliderTransformChangeParentHierarchy;
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
        for (TransformChangeSystemHandle system : changeSystems)
            if (system != -1)
                changes->SetSystemInterested(transform, system, on);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
        if (hierarchySystem != -1)
            hierarchy->SetSystemInterested(transform, hierarchySystem, on);
}

// Interest and kept pointer are set as a pair. SyncBodyChanges depends on that: a watched node
// that keeps no body is taken for abandoned and loses its interest at its next move.
void PhysicsManager2D::RegisterRigidbody(Rigidbody2D& body)
{
    if (Transform* transform = body.GetGameObject()->QueryComponent<Transform>())
    {
        SetTransformInterest(*transform, true, true);
        KeepRigidbodyOnNode(*transform, body, true);
    }
}

// Undoes both halves of RegisterRigidbody, so that no later sync can reach the component through
// the node.
void PhysicsManager2D::UnregisterRigidbody(Rigidbody2D& body)
{
    if (Transform* transform = body.GetGameObject()->QueryComponent<Transform>())
    {
        SetTransformInterest(*transform, true, false);
        KeepRigidbodyOnNode(*transform, body, false);
    }
}

// Interest belongs to the GameObject's node, not to the single collider, so colliders are counted
// per GameObject instance ID. Only the step from 0 to 1 switches the interest on.
void PhysicsManager2D::RegisterCollider(Collider2D& collider)
{
    GameObject* gameObject = collider.GetGameObject();
    auto [entry, inserted] = m_ColliderGameObjects.insert(gameObject->GetInstanceID(), 0);
    // Tests the count before raising it: for two colliders on one GameObject the first call sees 0
    // and sets the interest, the second sees 1 and only counts.
    if (entry->second++ == 0)
    {
        if (Transform* transform = gameObject->QueryComponent<Transform>())
            SetTransformInterest(*transform, false, true);
    }
    (void)inserted;
}

// Calls have to balance those of RegisterCollider. With two colliders the first call lowers the
// count to 1 and returns; the second reaches 0, erases the entry and drops the interest. A
// GameObject without an entry is ignored.
void PhysicsManager2D::UnregisterCollider(Collider2D& collider)
{
    GameObject* gameObject = collider.GetGameObject();
    auto entry = m_ColliderGameObjects.find(gameObject->GetInstanceID());
    if (entry == m_ColliderGameObjects.end())
        return;
    if (--entry->second > 0)
        return;
    m_ColliderGameObjects.erase(entry);
    if (Transform* transform = gameObject->QueryComponent<Transform>())
        SetTransformInterest(*transform, false, false);
}

// Gives 0 for a GameObject that has no entry. OnColliderStorageChanged uses the count to decide
// whether a new node has to be watched.
int32_t PhysicsManager2D::GetRegisteredColliderCount(int32_t gameObjectInstanceID) const
{
    auto entry = m_ColliderGameObjects.find(gameObjectInstanceID);
    return entry != m_ColliderGameObjects.end() ? entry->second : 0;
}

// Files the body under its Transform's depth, which is what lets WriteBackPoses visit parents
// before children.
void PhysicsManager2D::InsertIntoDepthList(PhysicsScene2DData& scene, Rigidbody2D& body)
{
    Transform* transform = body.GetGameObject()->QueryComponent<Transform>();
    // Depths past the last list are clamped into it, where bodies follow each other in order of
    // insertion instead of depth. A body without a Transform goes to list 0.
    const int depth = transform != nullptr ? std::min(transform->GetDepth(), PhysicsScene2DData::kDepthListCount - 1) : 0;
    DebugAssertMsg(depth >= 0, "a transform's depth is negative");
    // Unlinking first lets a body that is already listed be filed again at another depth.
    body.GetDepthNode().RemoveFromList();
    scene.depthLists[depth].push_back(body.GetDepthNode());
    // Tells WriteBackPoses that indices into the interpolation list are stale and have to be
    // handed out anew.
    scene.orderChanged = true;
}

// Takes the body out of both lists. Its interpolation entry is set to null rather than erased,
// because erasing would shift the entries behind it and break the indices their bodies hold; the
// pose passes skip null entries.
void PhysicsManager2D::RemoveFromDepthList(PhysicsScene2DData& scene, Rigidbody2D& body)
{
    body.GetDepthNode().RemoveFromList();
    RigidbodyInterpolationRecord& record = body.GetInterpolationRecord();
    if (record.index != -1)
    {
        // A body's index names its own entry of the list it was last added to.
        DebugAssertMsg(size_t(record.index) >= scene.interpolationList.size() || scene.interpolationList[record.index] == &body,
                       "a body's interpolation index names another body's entry");
        // An index at or past the end of the list names no entry, so nothing is cleared for it.
        if (size_t(record.index) < scene.interpolationList.size())
            scene.interpolationList[record.index] = nullptr;
        record.index = -1;
    }
    scene.orderChanged = true;
}

// Sets the bit of each allocated system: handles 3 and 5, for example, give 8 + 32 = 40. The same
// mask selects the changes to gather and, in WriteBackPoses, the systems that are not to hear of a
// write.
uint64_t PhysicsManager2D::TransformChangeSystems() const
{
    uint64_t systems = 0;
    for (TransformChangeSystemHandle system : {m_RigidbodyTransformChangeSystemHandle_T, m_RigidbodyTransformChangeSystemHandle_R,
                                               m_RigidbodyTransformChangeSystemHandle_S, m_RigidbodyTransformChangeSystemHandle_Anim,
                                               m_ColliderTransformChangeSystemHandle_TRS})
        if (system != -1)
            systems |= uint64_t(1) << system;
    return systems;
}

// On success the two arrays run in parallel: masks[i] holds the bits of the systems that
// accesses[i] changed for. False means that there was no dispatch or no allocated system, and the
// arrays are left untouched.
bool PhysicsManager2D::TakeTransformChanges(dynamic_array<TransformAccess>& accesses, dynamic_array<uint64_t>& masks)
{
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    if (changes == nullptr)
        return false;
    const uint64_t systems = TransformChangeSystems();
    if (systems == 0)
        return false;
    changes->GetChangedTransformsWithMasks(systems, accesses, masks);
    return true;
}

// Gathers the pending changes and drops the arrays, so neither bodies nor shapes are updated from
// them.
void PhysicsManager2D::DiscardTransformChanges()
{
    dynamic_array<TransformAccess> accesses(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);
    TakeTransformChanges(accesses, masks);
}

void PhysicsManager2D::SyncTransformChanges()
{
    // The count stamps bodies in this sync. Zero is skipped when it wraps, so no sync ever carries
    // the stamp 0.
    if (++m_TransformSyncCount == 0)
        m_TransformSyncCount = 1;
    // The bodies' and the colliders' changes are gathered together, in one walk of the
    // changed Transforms: the bodies' pass writes no Transform, so the colliders' pass after
    // it sees the changes it would have gathered on its own, in the same order.
    dynamic_array<TransformAccess> accesses(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);
    if (!TakeTransformChanges(accesses, masks))
        return;
    // The order matters: the bodies' pass stamps m_PositionOnlySync and clears collider bits in
    // masks, and the colliders' pass reads both to leave shapes alone that still fit their body.
    SyncBodyChanges(accesses, masks);
    SyncColliderChanges(accesses, masks);
}

// Carries changed world poses into the solver bodies. The masks are output as well as input, since
// a collider bit is cleared where SyncColliderChanges has nothing to do. Only the position handle
// is tested for -1, so the other three body handles have to be allocated whenever it is.
void PhysicsManager2D::SyncBodyChanges(const dynamic_array<TransformAccess>& accesses, dynamic_array<uint64_t>& masks)
{
    if (m_RigidbodyTransformChangeSystemHandle_T == -1)
        return;
    const uint64_t colliderBit = m_ColliderTransformChangeSystemHandle_TRS != -1 ? uint64_t(1) << m_ColliderTransformChangeSystemHandle_TRS : 0;
    const uint64_t positionBit = uint64_t(1) << m_RigidbodyTransformChangeSystemHandle_T;
    const uint64_t rotationBit = uint64_t(1) << m_RigidbodyTransformChangeSystemHandle_R;
    const uint64_t scaleBit = uint64_t(1) << m_RigidbodyTransformChangeSystemHandle_S;
    const uint64_t animationBit = uint64_t(1) << m_RigidbodyTransformChangeSystemHandle_Anim;
    const uint64_t bodySystems = positionBit | rotationBit | scaleBit | animationBit;
    for (size_t i = 0; i < accesses.size(); ++i)
    {
        if ((masks[i] & bodySystems) == 0)
            continue;
        const TransformAccess& access = accesses[i];
        Rigidbody2D* rigidbody = static_cast<Rigidbody2D*>(TransformChangeDispatch::GetKeptComponent(access));
        if (rigidbody == nullptr)
        {
            // A registered body is always kept beside its interest: a node that keeps none
            // lost its Rigidbody2D to another game object without hearing of it, and lets
            // the interest go at its first move.
            if (Transform* transform = TransformOfAccess(access))
                SetTransformInterest(*transform, true, false);
            continue;
        }
        b2Body* body = rigidbody->GetBody();
        if (body == nullptr)
            continue;
        const bool positionChanged = (masks[i] & positionBit) != 0;
        const bool rotationChanged = (masks[i] & rotationBit) != 0;
        // A move by animation keeps the body's joints and its pose history, so smoothing runs on
        // through it. Static bodies are left out of this: an animated one is handled like any
        // other outside move.
        const bool animated = (masks[i] & animationBit) != 0 && body->GetType() != b2_staticBody;
        RigidbodyInterpolationRecord& record = rigidbody->GetInterpolationRecord();
        // A parent's rotation or scale marks its children's rotation and scale too, so a
        // mask without them leaves the world rotation and scale as they were.
        if (positionChanged && (masks[i] & (rotationBit | scaleBit)) == 0)
            rigidbody->m_PositionOnlySync = m_TransformSyncCount;

        // A change of scale alone skips this block, since a body's pose has no scale; the collider
        // shapes take it up in the colliders' pass.
        if (positionChanged || rotationChanged)
        {
            Vector3f position;
            Quaternionf rotation;
            TransformPose::GetWorldPositionAndRotation(*access.hierarchy, static_cast<int32_t>(access.index), position, rotation);
            bool moved = positionChanged;
            // A position equal to the one interpolation last wrote is no teleport.
            if (moved && record.poseValid && rigidbody->m_Interpolate == kInterpolate)
                moved = std::fabs(position.x - record.output.position.x) > kInterpolationTeleportDistance ||
                        std::fabs(position.y - record.output.position.y) > kInterpolationTeleportDistance;
            // Recorded even when the move was judged to be none, so that the next sync compares
            // with the pose the Transform has now.
            record.output.position = position;
            record.output.rotation = rotation;

            // Starts from the body's own pose and replaces just the parts that changed. A rotation
            // alone therefore keeps the solver's position, which can differ from the Transform's
            // while the body is being smoothed.
            b2Vec2 bodyPosition = body->GetPosition();
            float bodyAngle = body->GetAngle();
            if (positionChanged)
                bodyPosition.Set(position.x, position.y);
            if (rotationChanged)
                bodyAngle = BodyAngleOfRotation(rotation);
            if (rotationChanged || moved)
            {
                // When the new pose is not taken, the colliders, constraints, joints and pose
                // history stay as they were.
                if (SetBodyTransformChecked(*body, bodyPosition, bodyAngle))
                {
                    rigidbody->RefreshColliders();
                    if (rigidbody->HasConstraintsToUpdate(body->IsFixedRotation()))
                        rigidbody->UpdateConstraints(false);
                    if (!animated)
                    {
                        // A body moved from outside the simulation: its joints start anew there.
                        // ReCreateJointsOnBody checks the list too; this check only saves the
                        // call for the many bodies without joints.
                        if (body->GetJointList() != nullptr)
                            ReCreateJointsOnBody(*body, !IsPlayModeActive());
                        // Previous and current are both set to the new pose and the history is
                        // marked invalid, so no later frame blends from the old place to the new
                        // one. StorePosesInRange marks it valid again at a following step.
                        record.poseValid = false;
                        record.previous = record.output;
                        record.current = record.output;
                    }
                }
            }
            if (!animated && rotationChanged)
                rigidbody->RestoreMoveRotation();
        }
        // The colliders' pass is spared a visit to a GameObject whose colliders all follow
        // this position-only move: nothing later in this pass changes what decides it.
        if ((masks[i] & colliderBit) != 0 && rigidbody->m_PositionOnlySync == m_TransformSyncCount && rigidbody->CollidersAllOnBody(Collider2D::GetAttachmentGeneration()))
            masks[i] &= ~colliderBit;
    }
}

// One entry stands for the whole GameObject, which is why RegisterCollider watches its node just
// once; the loop below visits the enabled colliders on it.
void PhysicsManager2D::SyncColliderChanges(const dynamic_array<TransformAccess>& accesses, const dynamic_array<uint64_t>& masks)
{
    if (m_ColliderTransformChangeSystemHandle_TRS == -1)
        return;
    const uint64_t colliderBit = uint64_t(1) << m_ColliderTransformChangeSystemHandle_TRS;
    const TypeRecord* colliderType = Collider2D::GetTypeStatic();
    for (size_t a = 0; a < accesses.size(); ++a)
    {
        if ((masks[a] & colliderBit) == 0)
            continue;
        GameObject* gameObject = GameObjectOfAccess(accesses[a]);
        if (gameObject == nullptr)
            continue;
        // The shapes of colliders on a body's own GameObject depend on its world rotation
        // and scale only: a sync that moved the body's position alone leaves them be.
        const Rigidbody2D* rigidbody = gameObject->QueryComponent<Rigidbody2D>();
        // Null means that nothing may be skipped: there is no body, this sync did not find a move
        // by position alone, or the GameObject is inactive.
        const b2Body* movedBody = rigidbody != nullptr && rigidbody->m_PositionOnlySync == m_TransformSyncCount && gameObject->IsActiveInHierarchy()
                                      ? rigidbody->GetBody()
                                      : nullptr;
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            if (!TypeRecord::IsDerivedFrom(uint32_t(gameObject->GetComponentTypeIndexAt(i)), colliderType))
                continue;
            Nuvro::Component* component = gameObject->GetComponentAt(i);
            if (!component->GetEnabled())
                continue;
            Collider2D* collider = static_cast<Collider2D*>(component);
            // The first fixture tells which body the collider is attached to. A collider without
            // fixtures, or one attached to another body, is still synced.
            if (movedBody != nullptr && !collider->GetFixtures().empty() && collider->GetFixtures()[0]->GetBody() == movedBody)
                continue;
            collider->SyncShapesToTransform();
        }
    }
}

namespace
{
// One pose pass over the scene's interpolation list, cut into at most 16 ranges. Each job
// touches only the records of its range and reads their bodies; it never writes a body
// or a Transform.
struct PosePassJob2D
{
    // Points into the scene's list without owning it, so the list must not grow or be replaced
    // until FinishPosePass has returned. The job itself lives on the caller's stack under the same
    // condition.
    Rigidbody2D* const* entries = nullptr;
    JobRange ranges[16];
    int rangeCount = 0;
    // Seconds by which extrapolated bodies run ahead of their current pose; the storing pass does
    // not use it.
    double elapsed = 0;
    // Blend factor of interpolated bodies: 0 gives the previous pose, 1 the current one.
    float t = 0;
};

void ConfigurePosePass(PosePassJob2D& job, const dynamic_array<Rigidbody2D*>& list)
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // The setting is raised to at least 1, so a zero or negative value cannot reach the job count;
    // without settings 100 records go to a job. With 3 a job, 21 records make 7 ranges.
    const int perJob = settings != nullptr ? std::max(settings->m_JobOptions.m_InterpolationPosesPerJob, 1) : 100;
    job.entries = list.data();
    // An empty list has no ranges (with workers the job count of no items would be 0).
    job.rangeCount = list.empty() ? 0 : ConfigureBlockRanges(job.ranges, int(list.size()), CalculateJobCount(int(list.size()), perJob));
}

// Starts the ranges of a pass on the job system; without one they run at the wait.
void SchedulePosePass(PosePassJob2D& job, JobFence& fence, JobForEachFunc runRange)
{
    if (job.rangeCount > 0 && JobSystemExists())
        ScheduleJobForEach(fence, runRange, &job, uint32_t(job.rangeCount), nullptr);
}

// Has to run before the job goes out of scope. A filled fence is waited for; without a job system
// the ranges run here one after the other; an empty list has no ranges and does nothing.
void FinishPosePass(PosePassJob2D& job, JobFence& fence, JobForEachFunc runRange)
{
    if (!fence.IsEmpty())
    {
        fence.Sync();
        return;
    }
    if (!JobSystemExists())
        for (int i = 0; i < job.rangeCount; ++i)
            runRange(&job, uint32_t(i));
}

// Shifts the last solved pose into previous, and WriteBackPoses then fills current from the new
// step. For a body at 10 units a second and steps of 0.02, previous 0.2 and current 0.4 span one
// step.
void StorePosesInRange(void* userData, uint32_t rangeIndex)
{
    const PosePassJob2D& job = *static_cast<const PosePassJob2D*>(userData);
    const JobRange& range = job.ranges[rangeIndex];
    for (int64_t i = range.start; i < range.start + range.count; ++i)
    {
        Rigidbody2D* rigidbody = job.entries[i];
        if (rigidbody == nullptr || !rigidbody->m_Simulated)
            continue;
        RigidbodyInterpolationRecord& record = rigidbody->GetInterpolationRecord();
        // A body still listed after it stopped smoothing loses its valid flag here, which makes
        // IsInterpolated refuse it until it smooths again.
        if (rigidbody->m_Interpolate != kInterpolateNone)
        {
            record.previous = record.current;
            record.poseValid = true;
        }
        else
            record.poseValid = false;
    }
}

// Whether the record's output pose is moved between steps: a simulated body that smooths,
// with a valid pose history, awake.
bool IsInterpolated(const Rigidbody2D& rigidbody)
{
    // Asked by the pose jobs and again by the main-thread write in InterpolatePoses. Using the
    // same test keeps a stale output from being written for a body the jobs passed over.
    const b2Body* body = rigidbody.GetBody();
    return rigidbody.m_Simulated && rigidbody.m_Interpolate != kInterpolateNone && rigidbody.GetInterpolationRecord().poseValid &&
           body != nullptr && body->IsAwake();
}

void InterpolatePosesInRange(void* userData, uint32_t rangeIndex)
{
    const PosePassJob2D& job = *static_cast<const PosePassJob2D*>(userData);
    const JobRange& range = job.ranges[rangeIndex];
    const float seconds = static_cast<float>(job.elapsed);
    for (int64_t i = range.start; i < range.start + range.count; ++i)
    {
        Rigidbody2D* rigidbody = job.entries[i];
        if (rigidbody == nullptr || !IsInterpolated(*rigidbody))
            continue;
        RigidbodyInterpolationRecord& record = rigidbody->GetInterpolationRecord();
        if (rigidbody->m_Interpolate == kInterpolate)
        {
            // With previous 0.2, current 0.4 and t = 0.5 this gives 0.3. The depth z is not
            // blended but taken from the previous pose.
            record.output.position.x = job.t * record.current.position.x + (1 - job.t) * record.previous.position.x;
            record.output.position.y = job.t * record.current.position.y + (1 - job.t) * record.previous.position.y;
            record.output.position.z = record.previous.position.z;
            record.output.rotation = Slerp(record.previous.rotation, record.current.rotation, job.t);
        }
        else if (rigidbody->m_Interpolate == kExtrapolate)
        {
            // Runs on from the current pose at the body's present velocity: 10 units a second over
            // 0.01 seconds puts the output 0.1 ahead, and a spin of 2 radians a second turns it by
            // 0.02 radians.
            const b2Vec2 velocity = rigidbody->GetBody()->GetLinearVelocity();
            const float spin = rigidbody->GetBody()->GetAngularVelocity();
            record.output.position.x = record.current.position.x + seconds * velocity.x;
            record.output.position.y = record.current.position.y + seconds * velocity.y;
            record.output.position.z = record.previous.position.z;
            record.output.rotation = record.current.rotation;
            if (std::fabs(spin) > 0.00001f)
            {
                const Quaternionf turn = RotationAboutZ(spin * seconds);
                // Keeps Normalize from dividing by a vanishing length. The comparison also fails
                // for a NaN length, and the output then stays at the current rotation set above.
                const float length = Magnitude(turn);
                if (length >= 0.00001f)
                    record.output.rotation = Normalize(turn) * record.current.rotation;
            }
        }
    }
}
} // namespace

// Steps the world once while the previous poses are being stored. The job has to be finished
// before WriteBackPoses runs, or previous could pick up the pose of the step just solved instead
// of the one before it.
void PhysicsManager2D::StepWorldStoringPoses(PhysicsScene2DData& scene, float time, int velocityIterations, int positionIterations)
{
    // The pose store runs beside the world step: it touches only the interpolation
    // records, which the step never reads.
    PosePassJob2D job;
    ConfigurePosePass(job, scene.interpolationList);
    JobFence fence;
    SchedulePosePass(job, fence, &StorePosesInRange);
    // Counted up before the step, so the contacts raised inside it already carry the new number.
    ++scene.contactStepCount;
    scene.contacts->SetStepCount(scene.contactStepCount);
    scene.contacts->CheckCollisionHandlers();
    scene.GetWorld()->Step(time, velocityIterations, positionIterations);
    RefreshSensorContacts(*scene.GetWorld(), &scene.contacts->GetListener());
    scene.kinematicContacts->Update();
    // Waits for the storing jobs, which point at the job on this stack frame.
    FinishPosePass(job, fence, &StorePosesInRange);
}

// Walks the lists from depth 0 downwards, because writing a parent's Transform carries its
// children along: a child has to read its own Transform after that. On the way it renumbers the
// interpolation list if the order changed.
void PhysicsManager2D::WriteBackPoses(PhysicsScene2DData& scene)
{
    // Excluded from the write below, so the solver's own result does not come back at the next
    // sync as a move from outside, which would rebuild joints and drop the pose history.
    const uint64_t ownSystems = TransformChangeSystems();
    for (int depth = 0; depth < PhysicsScene2DData::kDepthListCount; ++depth)
    {
        List<Rigidbody2D>& list = scene.depthLists[depth];
        for (ListNode<Rigidbody2D>* node = list.first(); node != nullptr && node != list.end(); node = node->GetNext())
        {
            Rigidbody2D& rigidbody = *node->GetData();
            // A rebuilt list holds only the bodies added to it below: no other body keeps an
            // index into it, which would name another body's entry.
            if (scene.orderChanged)
                rigidbody.GetInterpolationRecord().index = -1;
            b2Body* body = rigidbody.GetBody();
            Rigidbody2D* parent = rigidbody.GetParentRigidbody();
            // A body under a parent body is written even when asleep, since the parent's write may
            // have moved its Transform. Without a parent body, static bodies below depth 0 are
            // written regardless and the others only while awake.
            bool write = rigidbody.m_Simulated && body != nullptr;
            if (write && parent == nullptr)
                write = depth > 0 && rigidbody.m_BodyType == kRigidbodyStatic ? true : body->IsAwake();
            Transform* transform = rigidbody.GetGameObject()->QueryComponent<Transform>();
            if (write && transform != nullptr)
            {
                RigidbodyInterpolationRecord& record = rigidbody.GetInterpolationRecord();
                const b2Body* parentBody = parent != nullptr ? parent->GetBody() : nullptr;
                if (rigidbody.m_BodyType == kRigidbodyKinematic && parentBody != nullptr && parentBody->IsAwake())
                {
                    // A kinematic child of a moving parent follows its Transform.
                    Pose2D pose;
                    transform->GetPositionAndRotation(pose.position, pose.rotation);
                    SetBodyTransformChecked(*body, b2Vec2(pose.position.x, pose.position.y), BodyAngleOfRotation(pose.rotation));
                    // Awake, this body in turn counts as a moving parent for kinematic children of
                    // its own.
                    body->SetAwake(true);
                    record.current = record.output = pose;
                }
                else
                {
                    // The whole pose goes back to the origin even if one component was lost, and
                    // the velocities are cleared so that the body does not start moving again. Its
                    // joints are made anew because the body no longer stands where they held it.
                    if (!IsFiniteBodyPose(*body))
                    {
                        body->SetTransform(b2Vec2(0, 0), 0);
                        if (body->GetType() != b2_staticBody)
                        {
                            body->SetLinearVelocity(b2Vec2(0, 0));
                            if (!body->IsFixedRotation())
                                body->SetAngularVelocity(0);
                        }
                        ReCreateJointsOnBody(*body, !IsPlayModeActive());
                    }
                    Pose2D pose;
                    transform->GetPositionAndRotation(pose.position, pose.rotation);
                    // A quaternion and its negative are the same rotation; choosing the one with w
                    // not below 0 gives the angle below one fixed representation.
                    if (pose.rotation.w < 0)
                        pose.rotation = pose.rotation * -1.0f;
                    pose.position.x = body->GetPosition().x;
                    pose.position.y = body->GetPosition().y;
                    // Turns the Transform only by the difference between the two angles and
                    // applies it about the world's z axis, so a tilt out of the plane survives.
                    // With the body at 0.5 and the Transform at 0.2 the added turn is 0.3 radians.
                    pose.rotation = RotationAboutZ(body->GetAngle() - BodyAngleOfRotation(pose.rotation)) * pose.rotation;
                    transform->SetPositionAndRotationExcluding(pose.position, pose.rotation, ownSystems);
                    record.current = record.output = pose;
                }
            }
            rigidbody.RestoreMoveRotation();
            if (scene.orderChanged && rigidbody.m_Interpolate != kInterpolateNone)
            {
                // The index is the entry's place at the moment of adding, so the list ends up in
                // write-back order. Bodies that do not smooth keep the -1 given above.
                rigidbody.GetInterpolationRecord().index = int32_t(scene.interpolationList.size());
                scene.interpolationList.push_back(&rigidbody);
            }
        }
    }
}

// The jobs compute output poses into the records, and the main thread copies them into Transforms
// afterwards. Interpolated bodies use t and extrapolated ones use elapsed.
void PhysicsManager2D::InterpolatePoses(PhysicsScene2DData& scene, double elapsed, float t)
{
    PosePassJob2D job;
    ConfigurePosePass(job, scene.interpolationList);
    job.elapsed = elapsed;
    job.t = t;
    JobFence fence;
    SchedulePosePass(job, fence, &InterpolatePosesInRange);
    // All outputs have to be finished before the loop below reads them.
    FinishPosePass(job, fence, &InterpolatePosesInRange);
    // Transforms are main-thread objects: the output poses reach them here.
    for (Rigidbody2D* rigidbody : scene.interpolationList)
    {
        if (rigidbody == nullptr || !IsInterpolated(*rigidbody))
            continue;
        const RigidbodyInterpolationRecord& record = rigidbody->GetInterpolationRecord();
        if (Transform* transform = rigidbody->GetGameObject()->QueryComponent<Transform>())
            transform->SetPositionAndRotation(record.output.position, record.output.rotation);
    }
}

// Registers a body again when its component sits on a node that does not keep it, as after a
// tree's storage was rebuilt. Components without a solver body are passed over, and so are nodes
// that already keep the component.
void PhysicsManager2D::OnRigidbodyStorageChanged(const TransformAccess* accesses, uint32_t count)
{
    PhysicsManager2D* manager = Get();
    if (manager == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        GameObject* gameObject = GameObjectOfAccess(accesses[i]);
        Nuvro::Component* component = gameObject != nullptr ? gameObject->QueryComponentExactType(Rigidbody2D::GetTypeStatic()) : nullptr;
        if (component == nullptr || TransformChangeDispatch::GetKeptComponent(accesses[i]) == component)
            continue;
        Rigidbody2D& rigidbody = *static_cast<Rigidbody2D*>(component);
        if (rigidbody.GetBody() != nullptr)
            manager->RegisterRigidbody(rigidbody);
    }
}

// Only sets the interest again for GameObjects with registered colliders. Going through
// RegisterCollider would count a collider twice, and its single unregistration would then never
// bring the count to 0.
void PhysicsManager2D::OnColliderStorageChanged(const TransformAccess* accesses, uint32_t count)
{
    PhysicsManager2D* manager = Get();
    if (manager == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = TransformOfAccess(accesses[i]);
        GameObject* gameObject = transform != nullptr ? transform->GetGameObject() : nullptr;
        if (gameObject != nullptr && manager->GetRegisteredColliderCount(gameObject->GetInstanceID()) > 0)
            manager->SetTransformInterest(*transform, false, true);
    }
}

// A new place in the tree can change both the parent body and the depth, so both are found anew.
void PhysicsManager2D::OnRigidbodyHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        GameObject* gameObject = GameObjectOfAccess(accesses[i]);
        Nuvro::Component* component = gameObject != nullptr ? gameObject->QueryComponentExactType(Rigidbody2D::GetTypeStatic()) : nullptr;
        if (component == nullptr)
            continue;
        Rigidbody2D& rigidbody = *static_cast<Rigidbody2D*>(component);
        rigidbody.UpdateParentRigidbody(nullptr);
        if (rigidbody.GetScene() != nullptr)
        {
            // Removal also clears the body's interpolation entry and index; insertion files it at
            // its present depth. Together they keep the parent-first order of WriteBackPoses.
            RemoveFromDepthList(*rigidbody.GetScene(), rigidbody);
            InsertIntoDepthList(*rigidbody.GetScene(), rigidbody);
        }
        // Poses stored before the reparenting are not blended with those after it.
        rigidbody.GetInterpolationRecord().poseValid = false;
    }
}

void PhysicsManager2D::OnColliderHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        GameObject* gameObject = GameObjectOfAccess(accesses[i]);
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
            continue;
        for (size_t c = 0; c < gameObject->GetComponentCount(); ++c)
        {
            Nuvro::Component* component = gameObject->GetComponentAt(c);
            // Disabled colliders are passed over in the search, so the one that re-checks is the
            // first enabled collider.
            if (component->Is<Collider2D>() && component->GetEnabled())
            {
                // Only the first collider re-checks its body; the others follow when
                // their own shapes are next rebuilt.
                static_cast<Collider2D*>(component)->RefindBody();
                break;
            }
        }
    }
}

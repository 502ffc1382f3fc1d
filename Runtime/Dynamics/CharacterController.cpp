/*
 * Keeps a kit capsule controller in step with a component and its transform, and turns move
 * requests into sliding motion plus hit messages. Create builds the controller from the stored
 * fields. Move runs the kit's sweep, during which file-level callbacks filter obstacles and
 * collect hits in a shared buffer, then sends the hits to scripts and writes the result back to
 * the transform. Transform and scale changes flow the other way, into the live controller.
 * Receivers run in the middle of Move and may remove the controller, so it is tested again after
 * each message.
 */
#include "Runtime/Dynamics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsMessages.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

TypeRecord CharacterController::s_Type;

namespace
{
// Smallest radius and cylinder length handed to the kit, so a zero scale still gives a capsule of
// some size.
constexpr float kControllerSizeFloor = 1e-5f;
constexpr float kControllerDegreesToRadians = 3.14159265358979323846f / 180.0f;
// Immediate destruction is refused while hit receivers run.
constexpr uint32_t kHitDispatchRestriction = 1;

ControllerHitMaker s_ControllerHitMaker = nullptr;

CharacterController* ControllerComponentOf(const PhysicsKit::Controller& controller)
{
    return static_cast<CharacterController*>(controller.userData);
}

// The low byte of each word is the layer, so both a plain layer number and a full filter word fit:
// 0x105 reads as layer 5. Without a manager, or with a layer outside the matrix, the pair
// collides.
bool ControllerLayersCollide(uint32_t word0A, uint32_t word0B)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const int a = int(word0A & 0xFF), b = int(word0B & 0xFF);
    return manager == nullptr || a >= PhysicsManager::kLayerCount || b >= PhysicsManager::kLayerCount || !manager->GetIgnoreLayerCollision(a, b);
}

// The moving controller's filter of the shapes its sweeps meet: never its own shape, nor a
// collider on its own game object or below it; the layer matrix and the ignore lists apply.
class ControllerContactFilter final : public PhysicsKit::QueryFilterCallback
{
public:
    explicit ControllerContactFilter(CharacterController& controller) : m_Controller(controller) {}
    PhysicsKit::QueryHitType preFilter(const PhysicsKit::FilterData& filterData, const PhysicsKit::Shape* shape, const PhysicsKit::Actor*) override
    {
        if (shape == m_Controller.GetShape())
            return PhysicsKit::kQueryHitNone;
        // With no shape to read a layer or collider from, the hit counts as an obstacle.
        if (shape == nullptr)
            return PhysicsKit::kQueryHitBlock;
        const PhysicsKit::FilterData other = shape->getQueryFilterData();
        const Collider* collider = static_cast<const Collider*>(shape->userData);
        if (!ControllerLayersCollide(filterData.word0, other.word0) || (collider != nullptr && m_Controller.IsIgnoring(*collider)))
            return PhysicsKit::kQueryHitNone;
        const GameObject* own = m_Controller.GetGameObject();
        const Transform* ownTransform = own != nullptr ? own->QueryComponent<Transform>() : nullptr;
        const GameObject* otherObject = collider != nullptr ? collider->GetGameObject() : nullptr;
        // Climbs from the other collider's transform to the root. A collider on a child of a child
        // reaches the controller's own transform after two steps and is skipped; one on a parent
        // object never meets it and still blocks.
        for (Transform* transform = otherObject != nullptr ? otherObject->QueryComponent<Transform>() : nullptr; transform != nullptr;
             transform = transform->GetParent())
            if (transform == ownTransform)
                return PhysicsKit::kQueryHitNone;
        return PhysicsKit::kQueryHitBlock;
    }
    PhysicsKit::QueryHitType postFilter(const PhysicsKit::FilterData&, const PhysicsKit::Shape&) override { return PhysicsKit::kQueryHitBlock; }

private:
    CharacterController& m_Controller;
};

// Whether two controllers block each other: their layers, then their shapes' filter words
// and ignore lists.
class ControllerFilterCallback final : public PhysicsKit::ControllerFilterCallback
{
public:
    bool filter(const PhysicsKit::Controller& a, const PhysicsKit::Controller& b) override
    {
        CharacterController* first = ControllerComponentOf(a);
        CharacterController* second = ControllerComponentOf(b);
        if (first == nullptr || second == nullptr || first->GetGameObject() == nullptr || second->GetGameObject() == nullptr)
            return true;
        // The game objects' current layers are tested first, then the words stored in the shapes;
        // a refusal from either test lets the controllers pass through each other.
        if (!ControllerLayersCollide(first->GetGameObject()->GetLayer(), second->GetGameObject()->GetLayer()))
            return false;
        if (first->GetShape() == nullptr || second->GetShape() == nullptr)
            return true;
        if (!ControllerLayersCollide(first->GetShape()->getQueryFilterData().word0, second->GetShape()->getQueryFilterData().word0))
            return false;
        // One ignore list naming the other controller is enough, whichever of the two is moving.
        return !first->IsIgnoring(*second) && !second->IsIgnoring(*first);
    }
};

// The kit's hits of every controller; kept only for game objects that listen.
class ControllerHitReport final : public PhysicsKit::ControllerHitReport
{
public:
    void onShapeHit(const PhysicsKit::ControllerShapeHit& hit) override
    {
        Add(hit.controller, hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr, hit.worldPos, hit.worldNormal, hit.dir,
            hit.length);
    }
    void onControllerHit(const PhysicsKit::ControllersHit& hit) override
    {
        Add(hit.controller, hit.other != nullptr ? ControllerComponentOf(*hit.other) : nullptr, hit.worldPos, hit.worldNormal, hit.dir, hit.length);
    }
    // Filled while the kit's move runs and swapped out by Move before any message is sent.
    std::vector<ControllerHitRecord> hits;

private:
    // Hits are dropped here when the object does not listen for the message, which saves Move the
    // cost of making script objects nobody receives. Positions are narrowed to float for the
    // record.
    void Add(const PhysicsKit::Controller* moving, Collider* collider, const PhysicsKit::ExtendedVec3& position, const PhysicsKit::Vec3& normal,
             const PhysicsKit::Vec3& direction, float length)
    {
        CharacterController* component = moving != nullptr ? ControllerComponentOf(*moving) : nullptr;
        GameObject* gameObject = component != nullptr ? component->GetGameObject() : nullptr;
        if (gameObject == nullptr || !gameObject->WillHandleMessage(g_ControllerColliderHitMessage, nullptr))
            return;
        hits.push_back(ControllerHitRecord{collider, Vector3f(float(position.x), float(position.y), float(position.z)), FromKit(normal),
                                           FromKit(direction), length});
    }
};

ControllerFilterCallback s_ControllerFilter;
// One buffer serves every controller, so Move has to clear it before the kit call and empty it
// straight after.
ControllerHitReport s_ControllerHits;

// The const is cast away because ApplyRootMotion reports back to the sender through didApply in
// the same data.
void ControllerAnimatorMove(Object* receiver, int32_t, const void* data)
{
    if (data != nullptr)
        static_cast<CharacterController*>(receiver)->ApplyRootMotion(*static_cast<RootMotionData*>(const_cast<void*>(data)));
}
} // namespace

void SetControllerHitMaker(ControllerHitMaker maker)
{
    s_ControllerHitMaker = maker;
}

void CharacterController::InitializeClass()
{
    GetMessageDispatchTable().RegisterHandler(CharacterController::GetTypeStatic(), GetAnimatorMoveBuiltinMessage(), &ControllerAnimatorMove,
                                              GetCoreValueType("RootMotionData"));
}

template<typename Fields>
void CharacterController::TransferFields(Fields& fields)
{
    Super::TransferFields(fields);
    fields.Version(kVersion);
    fields.Basic("m_Height", m_Height);
    fields.Basic("m_Radius", m_Radius);
    fields.Basic("m_SlopeLimit", m_SlopeLimit);
    fields.Basic("m_StepOffset", m_StepOffset);
    fields.Basic("m_SkinWidth", m_SkinWidth);
    fields.Basic("m_MinMoveDistance", m_MinMoveDistance);
    fields.Value("m_Center", m_Center);
    // Has to follow the transfer of m_SlopeLimit, since it limits the value just read: a version 1
    // limit of 60 becomes 45, while 30 stays.
    if constexpr (Fields::kChecked)
        if (fields.GetTransfer().IsStoredVersionAtMost(1))
            m_SlopeLimit = std::min(m_SlopeLimit, 45.0f);
}

NUVRO_DEFINE_FIELD_TRANSFERS(CharacterController)

void CharacterController::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_IsTrigger = false;
    m_MinMoveDistance = 0.001f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_Center = Vector3f(0, 0, 0);
}

// Sizes are measured from the local origin, not from the middle of the bounds. With a bounds
// centre of (0, 0.25, 0) and an extent of (0.4, 0.75, 0.3), the radius becomes 0.4 and the height
// 2 * (0.25 + 0.75) = 2.
void CharacterController::Reset()
{
    Super::Reset();
    CompletePhysicsJobs();
    AABB bounds;
    if (GetRendererLocalBounds(bounds))
    {
        SetRadius(std::max(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.z + bounds.m_Extent.z));
        SetHeight(2.0f * (bounds.m_Center.y + bounds.m_Extent.y));
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(2.0f);
    }
}

// The stored height is the whole capsule, while the kit takes the cylinder between the caps.
// Height 2 and radius 0.3 at scale 1 give a cylinder of 2 - 0.6 = 1.4. The radius follows the
// larger of the X and Z scales, and absolute values keep mirrored transforms positive.
void CharacterController::GetScaledRadiusAndHeight(float& radius, float& height) const
{
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
    const float r = m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
    const float h = std::max(std::fabs(m_Height * scale.y), kControllerSizeFloor) - 2.0f * r;
    // Written as a comparison so that a NaN also falls to the floor value, because NaN >= x is
    // false.
    radius = r >= kControllerSizeFloor ? r : kControllerSizeFloor;
    height = h >= kControllerSizeFloor ? h : kControllerSizeFloor;
}

// World position of the capsule's centre, which is the point the kit controller's position stands
// for; the transform's own position differs from it by m_Center.
Vector3f CharacterController::CentreOnTransform()
{
    Transform* transform = GetTransform();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

// An object inactive in the hierarchy gets no controller here. For an active one it exists before
// the base class runs its load step.
void CharacterController::OnLoaded(int loadMode)
{
    GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Create(nullptr);
    Super::OnLoaded(loadMode);
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringObject("A Character Controller cannot be a trigger.", GetInstanceID());
    m_IsTrigger = false;
}

// Runs after the kit has refused a description. The checks are independent, so several messages
// can appear at once, and the result is true when at least one was logged, the warning included.
bool CharacterController::ReportInvalidDescription()
{
    bool fired = false;
    const int32_t id = GetInstanceID();
    if (m_SlopeLimit > 90.0f)
    {
        ErrorStringObject("Slope Limit must be smaller than 90 degrees.", id);
        fired = true;
    }
    if (m_SlopeLimit < 0.0f)
    {
        WarningStringObject("Slope Limit should be positive or zero, clamping to zero.", id);
        fired = true;
    }
    if (m_SkinWidth <= 0.0f)
    {
        ErrorStringObject("Skin Width must be positive.", id);
        fired = true;
    }
    if (m_StepOffset <= 0.0f)
    {
        ErrorStringObject("Step Offset must be positive.", id);
        fired = true;
    }
    float radius = 0, height = 0;
    GetScaledRadiusAndHeight(radius, height);
    // The sum is the full scaled capsule height: with the default size at scale 1 it is 1.4 + 2 *
    // 0.3 = 2, so a step offset of 2.5 is reported.
    if (m_StepOffset > height + 2.0f * radius)
    {
        ErrorStringObject("Step Offset must be less or equal to <scaled Height> + <scaled Radius> * 2", id);
        fired = true;
    }
    return fired;
}

// The shape belongs to the controller's actor, so its pointer is cleared rather than released.
// Calling this with no controller is harmless.
void CharacterController::ReleaseController()
{
    if (m_Controller != nullptr)
        m_Controller->release();
    m_Controller = nullptr;
    m_Shape = nullptr;
}

// Also serves as a rebuild, as any earlier controller is released on the way. Each failure leaves
// the component without a usable controller or shape, and Move then answers 0 if the controller is
// null.
void CharacterController::Create(const Rigidbody*)
{
    CompletePhysicsJobs();
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    m_PhysicsScene = GetPhysicsSceneOf(*gameObject);
    PhysicsKit::CapsuleControllerDesc desc;
    desc.setToDefault();
    const Vector3f centre = CentreOnTransform();
    desc.position = PhysicsKit::ExtendedVec3{centre.x, centre.y, centre.z};
    desc.upDirection = PhysicsKit::Vec3{0, 1, 0};
    // The kit takes the limit as a cosine: 60 degrees becomes 0.5. Beyond 90 degrees the cosine
    // turns negative and is raised to 0.
    desc.slopeLimit = std::max(std::cos(m_SlopeLimit * kControllerDegreesToRadians), 0.0f);
    desc.invisibleWallHeight = 0.0f;
    desc.contactOffset = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.density = 10.0f;
    desc.scaleCoeff = 0.8f;
    desc.volumeGrowth = 1.5f;
    desc.reportCallback = &s_ControllerHits;
    desc.behaviorCallback = nullptr;
    desc.nonWalkableMode = 0;
    desc.material = PhysicsManager::GetDefaultKitMaterial();
    desc.registerDeletionListener = true;
    // ControllerComponentOf reads this back in the kit's callbacks to find the component.
    desc.userData = this;
    GetScaledRadiusAndHeight(desc.radius, desc.height);
    desc.climbingMode = 1;
    // Comes before the validity check, so a refused description does not leave a controller with
    // outdated settings in the scene.
    ReleaseController();
    if (!desc.isValid())
    {
        if (!ReportInvalidDescription())
            ErrorStringObject("Uncaught error", GetInstanceID());
        return;
    }
    PhysicsKit::ControllerManager* manager = m_PhysicsScene != nullptr ? GetControllerManager(*m_PhysicsScene) : nullptr;
    m_Controller = manager != nullptr ? manager->createController(desc) : nullptr;
    if (m_Controller == nullptr)
        return;
    PhysicsKit::Shape* shape = nullptr;
    m_Controller->getActor()->getShapes(&shape, 1);
    m_Shape = shape;
    if (m_Shape == nullptr)
        return;
    // The hit report and the contact filter cast this back to a Collider pointer, unlike the
    // controller's own userData, which is cast to CharacterController.
    m_Shape->userData = this;
    // The filter words as any collider's: the layer and message bits, this collider's
    // address, a shape on a moving body.
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(this));
    PhysicsKit::FilterData simulation;
    simulation.word0 = (gameObject->GetLayer() & 0xFF) | ContactReportBits(gameObject->GetSupportedMessagesMask());
    // A 64-bit address is split over two words: 0x00007F1234567890 puts 0x34567890 in word1 and
    // 0x00007F12 in word3.
    simulation.word1 = uint32_t(address);
    simulation.word3 = uint32_t(address >> 32);
    simulation.word2 = kDynamicBodyBit;
    m_Shape->setSimulationFilterData(simulation);
    PhysicsKit::FilterData query = simulation;
    // Queries carry the same words except the moving-body bit, which is set for simulation alone.
    query.word2 = 0;
    m_Shape->setQueryFilterData(query);
    // m_DetectCollisions outlives the controller, so the choice has to be applied again to each
    // newly built shape.
    SetCollisionsDisabled(!m_DetectCollisions);
}

void CharacterController::Cleanup()
{
    CompletePhysicsJobs();
    ReleaseController();
    m_PhysicsScene = nullptr;
}

// Works in a fixed order: the kit moves its capsule, receivers hear about the hits, then flags,
// velocity and transform are updated. During the messages the transform therefore still holds its
// position from before the move.
uint32_t CharacterController::Move(const Vector3f& displacement)
{
    if (m_Controller == nullptr)
        return 0;
    CompletePhysicsJobs();
    SyncIfAuto();
    const PhysicsKit::ExtendedVec3 before = m_Controller->getPosition();
    m_Controller->invalidateCache();

    const PhysicsKit::FilterData filterData = m_Shape != nullptr ? m_Shape->getQueryFilterData() : PhysicsKit::FilterData();
    ControllerContactFilter contactFilter(*this);
    PhysicsKit::ControllerFilters filters;
    filters.filterData = &filterData;
    filters.filterCallback = &contactFilter;
    filters.filterFlags = PhysicsKit::kQueryStatic | PhysicsKit::kQueryDynamic | PhysicsKit::kQueryPrefilter;
    filters.controllerFilterCallback = &s_ControllerFilter;

    const TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    // The first move passes 0 elapsed seconds, since no earlier time is known.
    const float elapsed = m_LastMoveTime > 0.0 ? float(now - m_LastMoveTime) : 0.0f;
    m_LastMoveTime = now;
    s_ControllerHits.hits.clear();
    const uint32_t flags = m_Controller->move(ToKit(displacement), m_MinMoveDistance, elapsed, filters);

    Transform* transform = GetTransform();
    // Read before the messages go out, so that a later difference can be put down to a receiver.
    const Vector3f pivotBefore = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    std::vector<ControllerHitRecord> hits;
    // The hits go to a local list because a receiver may call Move again, which clears the shared
    // buffer while this loop is still running.
    hits.swap(s_ControllerHits.hits);
    if (!hits.empty())
    {
        // The records hold raw collider pointers, so destroying a collider in one receiver could
        // leave a later record pointing at freed memory.
        const uint32_t previous = SetExecutionRestrictions(GetExecutionRestrictions() | kHitDispatchRestriction);
        for (const ControllerHitRecord& hit : hits)
        {
            GameObject* gameObject = GetGameObject();
            if (gameObject == nullptr)
                break;
            ScriptingObjectPtr scriptHit = s_ControllerHitMaker != nullptr ? s_ControllerHitMaker(*this, hit) : nullptr;
            gameObject->SendMessageToComponents(g_ControllerColliderHitMessage, &scriptHit);
            // A receiver that removed the controller ends the dispatch.
            if (m_Controller == nullptr)
                break;
        }
        SetExecutionRestrictions(previous);
        // With the controller gone, the stored flags, velocity and transform stay as they were,
        // though the caller still gets this move's flags.
        if (m_Controller == nullptr)
            return flags;
    }

    m_CollisionFlags = flags;
    // Landing ends the fall. Otherwise root motion would go on adding gravity while the character
    // stands, and it would drop at full speed on leaving a ledge. Upward speed is kept.
    if ((flags & PhysicsKit::kControllerCollisionDown) != 0 && m_VerticalSpeed < 0.0f)
        m_VerticalSpeed = 0.0f;
    // A receiver that moved the transform wins over the kit's position; the centre of the
    // moved transform is the controller's new position, so the centre offset is kept.
    Vector3f position;
    if (transform == nullptr || transform->GetPosition() == pivotBefore)
    {
        const PhysicsKit::ExtendedVec3 after = m_Controller->getPosition();
        position = Vector3f(float(after.x), float(after.y), float(after.z));
    }
    else
    {
        position = CentreOnTransform();
        m_Controller->setPosition(PhysicsKit::ExtendedVec3{position.x, position.y, position.z});
    }
    const float inverseDelta = time != nullptr ? time->GetActiveTime().invDeltaTime : 0.0f;
    // Measures the distance actually covered, not the one requested: 0.1 units at an inverse delta
    // of 50 gives a speed of 5. A jump made by a receiver counts as well.
    m_Velocity = (position - Vector3f(float(before.x), float(before.y), float(before.z))) * inverseDelta;
    if (transform != nullptr)
        transform->SetPositionWithLocalOffset(position, m_Center);
    return flags;
}

// Blends falling with the animation's own vertical motion and hands the sum to Move. The fall
// speed is kept between calls and grows even when gravityWeight is 0.
void CharacterController::ApplyRootMotion(RootMotionData& motion)
{
    if (!GetEnabled())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    m_VerticalSpeed += dt * (manager != nullptr ? manager->m_Gravity.y : -9.81f);
    const float weight = std::clamp(motion.gravityWeight, 0.0f, 1.0f);
    Vector3f displacement = motion.deltaPosition;
    // Example: dt 0.02, speed -5, weight 0.25 and an animated rise of 0.1 give -0.025 + 0.075 =
    // 0.05. At weight 1 the animated height is ignored, at 0 gravity is.
    displacement.y = dt * m_VerticalSpeed * weight + motion.deltaPosition.y * (1.0f - weight);
    Move(displacement);
    // The transform is fetched after Move because hit receivers have run in between.
    if (Transform* transform = GetTransform())
        transform->SetRotation(motion.targetRotation);
    motion.didApply = true;
}

void CharacterController::TransformChanged(bool)
{
    if (m_Controller == nullptr)
        return;
    CompletePhysicsJobs();
    const Vector3f target = CentreOnTransform();
    const PhysicsKit::ExtendedVec3 at = m_Controller->getPosition();
    // The tolerance lets the small rounding left by Move's own write to the transform pass without
    // effect. A larger difference counts as a teleport, which moves the capsule without a sweep
    // and ends any fall.
    if (std::fabs(at.x - target.x) > 1e-5 || std::fabs(at.y - target.y) > 1e-5 || std::fabs(at.z - target.z) > 1e-5)
    {
        m_Controller->setPosition(PhysicsKit::ExtendedVec3{target.x, target.y, target.z});
        m_VerticalSpeed = 0.0f;
    }
}

// Resizes the live controller in place, so its position and motion state survive. The setters for
// radius and height use the same path.
void CharacterController::ScaleChanged()
{
    if (m_Controller == nullptr)
        return;
    float radius = 0, height = 0;
    GetScaledRadiusAndHeight(radius, height);
    m_Controller->setRadius(radius);
    m_Controller->setHeight(height);
}

void CharacterController::SetRadius(float radius)
{
    CompletePhysicsJobs();
    m_Radius = radius;
    ScaleChanged();
}

void CharacterController::SetHeight(float height)
{
    CompletePhysicsJobs();
    m_Height = height;
    ScaleChanged();
}

// Shifts the capsule and leaves the transform where it is. As with a teleport, a shift beyond the
// tolerance clears the vertical speed.
void CharacterController::SetCenter(const Vector3f& center)
{
    m_Center = center;
    TransformChanged(true);
}

// The slope limit reaches the kit through the description in Create, hence the rebuild; step
// offset and skin width work the same way.
void CharacterController::SetSlopeLimit(float degrees)
{
    m_SlopeLimit = degrees;
    Recreate();
}

void CharacterController::SetStepOffset(float offset)
{
    m_StepOffset = offset;
    Recreate();
}

void CharacterController::SetSkinWidth(float width)
{
    m_SkinWidth = width;
    Recreate();
}

// Needs no rebuild, since Move passes the value to the kit on each call.
void CharacterController::SetMinMoveDistance(float distance)
{
    m_MinMoveDistance = distance;
}

void CharacterController::SetDetectCollisions(bool detect)
{
    // Stored as well as applied, so that Create can restore the choice on the next controller.
    m_DetectCollisions = detect;
    SetCollisionsDisabled(!detect);
}

ColliderBounds CharacterController::GetBounds()
{
    Transform* transform = GetTransform();
    if (transform == nullptr)
        return ColliderBounds{};
    return GetBoundsForTransform(*transform);
}

// The given transform places the centre, but the size comes from the component's own scale. Half
// the height is one cap plus half the cylinder: 0.3 + 1.4 * 0.5 = 1 for the default capsule at
// scale 1.
ColliderBounds CharacterController::GetBoundsForTransform(Transform& transform)
{
    if (m_Shape == nullptr)
        return Super::GetBounds();
    float radius = 0, height = 0;
    GetScaledRadiusAndHeight(radius, height);
    return ColliderBounds{transform.TransformPoint(m_Center), Vector3f(radius, radius + height * 0.5f, radius)};
}

/*
 * Holds what the six constraint components share and what sets each apart in loading, resetting
 * and editing. The base class keeps the source list, the weight, the packed flag word and the node
 * that links a constraint into the manager's list, while the derived classes add rest and offset
 * values and fix their own serialized field order. Reading fields only fills members;
 * CheckConsistency then clamps the weight, rebuilds the look-at up vector and evens out the parent
 * offset arrays. RegisterConstraintClasses ties each class to its type record, factory and
 * bindings.
 */
#include "Runtime/Animation/Constraints/Constraints.h"

#include <cmath>

#include "Runtime/Animation/Constraints/ConstraintBindings.h"
#include "Runtime/Animation/Constraints/ConstraintManager.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/Transform.h"

// The address of each record is the identity of its class: GetTypeStatic returns it,
// IsConstraintEligible tests against it and RegisterConstraintClasses hands it to the type
// registry. A copy of a record would not compare equal.
TypeRecord IConstraint::s_Type;
TypeRecord PositionConstraint::s_Type;
TypeRecord RotationConstraint::s_Type;
TypeRecord ScaleConstraint::s_Type;
TypeRecord AimConstraint::s_Type;
TypeRecord LookAtConstraint::s_Type;
TypeRecord ParentConstraint::s_Type;

namespace
{
constexpr float kRadiansToDegrees = 57.29578f;
// Load mode the engine passes after adding a component to a game object.
constexpr int kAddedComponentLoadBit = 4;

// QuaternionToEuler yields radians, and the factor turns them into the degrees that the rest
// rotations are kept in: a quarter turn is about 1.5708 * 57.29578 = 90. The order must stay the
// one UpdateDerivedWorldUp uses, or the captured angles would describe another rotation.
Vector3f LocalEulerDegrees(Transform& transform)
{
    return QuaternionToEuler(transform.GetLocalRotation(), kOrderZXY) * kRadiansToDegrees;
}

template<typename Fields>
void TransferConstraintVector(Fields& fields, const char* name, Vector3f& value)
{
    fields.Value(name, value);
}
} // namespace

// ---- IConstraint ----

IConstraint::IConstraint(MemLabelId label, int creationMode) : Behaviour(label, creationMode), m_ManagerNode(this)
{
}

// Unlinks the embedded node while it still exists, so that the manager's list does not keep
// pointing into a destroyed constraint.
IConstraint::~IConstraint()
{
    m_ManagerNode.RemoveFromList();
}

void IConstraint::ResetCommonDefaults()
{
    m_Weight = 1.0f;
    // Sets both axis masks to all axes and clears the active bit, while the transient bit
    // survives. From 0xC0 (active and transient) this gives (0xC0 & 0x80) | 0x3F = 0xBF, so a
    // reset constraint stays inactive until SetActive or a read turns it on.
    m_Flags = (m_Flags & kTransientFlag) | kDefaultFlags;
}

void IConstraint::CheckConsistency()
{
    Super::CheckConsistency();
    // Brings a weight that was read from data or set through the unclamped SetWeight back into 0
    // to 1: -0.5 becomes 0 and 1.5 becomes 1.
    m_Weight = m_Weight < 0.0f ? 0.0f : std::min(m_Weight, 1.0f);
}

void IConstraint::RegisterWithManager()
{
    // The node leaves its list first, so registering again moves the constraint and does not link
    // one node twice.
    m_ManagerNode.RemoveFromList();
    GetConstraintManager().AddBehaviour(m_ManagerNode, kExecutionOrder);
}

void IConstraint::UnregisterFromManager()
{
    if (m_ManagerNode.IsInList())
        m_ManagerNode.RemoveFromList();
}

void IConstraint::SetSources(const dynamic_array<ConstraintSource>& sources)
{
    // GetSources returns m_Sources by reference, so a caller can pass the list back in. Without
    // this test the clear below would empty the argument before it is copied.
    if (&sources == &m_Sources)
        return;
    m_Sources.clear();
    m_Sources.reserve(sources.size());
    for (const ConstraintSource& source : sources)
        m_Sources.push_back(source);
}

// Appends, so the new index is the old size: with two sources present the new one gets 2. Existing
// indexes stay valid, but pointers from GetSource may not, since growth can move the array.
int32_t IConstraint::AddSource(const ConstraintSource& source)
{
    const int32_t index = static_cast<int32_t>(m_Sources.size());
    m_Sources.push_back(source);
    return index;
}

void IConstraint::RemoveSource(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(m_Sources.size()))
        return;
    // The sources behind the erased one move down by one, so indexes kept elsewhere need
    // adjusting: after removing 1 from three sources, the old source 2 is source 1.
    m_Sources.erase(m_Sources.begin() + index);
}

// The pointer leads into m_Sources itself, so a write through it changes the constraint at once.
// Don't hold on to it across a call that adds, removes or replaces sources.
ConstraintSource* IConstraint::GetSource(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(m_Sources.size()))
        return nullptr;
    return &m_Sources[index];
}

bool IConstraint::SetSource(int32_t index, const ConstraintSource& source)
{
    // GetSource does the range check, for negative indexes too.
    ConstraintSource* slot = GetSource(index);
    if (slot == nullptr)
        return false;
    *slot = source;
    return true;
}

// Also null when the component has no game object, which is why the OnLoaded overrides test the
// result before they read a pose.
Transform* IConstraint::GetOwnTransform() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

template<typename Fields>
void IConstraint::TransferFlag(Fields& fields, const char* name, uint32_t flag)
{
    // The bit is unpacked into a real bool because the transfer needs a variable to refer to. A
    // writing pass leaves m_Flags alone; a reading pass puts the value back through SetFlag, which
    // touches no other bit, so the flags can be transferred one at a time.
    bool value = (m_Flags & flag) != 0;
    fields.Basic(name, value);
    if constexpr (Fields::kReading)
        SetFlag(flag, value);
}

template<typename Fields>
void IConstraint::TransferSources(Fields& fields)
{
    // All six classes end their TransferFields with this list, so a change to the names or the
    // order here alters the serialized layout of each of them.
    fields.Array("m_Sources", m_Sources, [&](ConstraintSource& source) {
        fields.Record("data", "ConstraintSource", &source, [&] {
            fields.Reference("sourceTransform", source.sourceTransform);
            fields.Basic("weight", source.weight);
        });
    });
    fields.Align();
}

bool IsConstraintEligible(const Object& component)
{
    // The type test has to come first: the static_cast below is valid only for an IConstraint, and
    // the caller may pass any Object.
    if (!component.IsDerivedFrom(IConstraint::GetTypeStatic()))
        return false;
    const IConstraint& constraint = static_cast<const IConstraint&>(component);
    // The weight plays no part: an active constraint with sources is eligible even at weight 0.
    return constraint.GetActive() && !constraint.GetSources().empty();
}

// ---- PositionConstraint ----

template<typename Fields>
void PositionConstraint::TransferFields(Fields& fields)
{
    // The calls run in serialized order, so inserting or swapping one changes the layout of saved
    // data. Flags 1, 2 and 4 are the x, y and z bits that GetTranslationAxes reads with shift 0.
    // Align pads after the four one-byte bools, before the source array begins.
    fields.Basic("m_Weight", m_Weight);
    TransferConstraintVector(fields, "m_TranslationAtRest", m_TranslationAtRest);
    TransferConstraintVector(fields, "m_TranslationOffset", m_TranslationOffset);
    TransferFlag(fields, "m_AffectTranslationX", 1u);
    TransferFlag(fields, "m_AffectTranslationY", 2u);
    TransferFlag(fields, "m_AffectTranslationZ", 4u);
    TransferFlag(fields, "m_IsContraintActive", kActiveFlag);
    fields.Align();
    TransferSources(fields);
}

NUVRO_DEFINE_FIELD_TRANSFERS(PositionConstraint)

void PositionConstraint::ResetToDefaults()
{
    Super::ResetToDefaults();
    ResetCommonDefaults();
    m_TranslationAtRest = Vector3f(0, 0, 0);
    m_TranslationOffset = Vector3f(0, 0, 0);
}

void PositionConstraint::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Tested as a bit, so modes 4 and 5 both capture the pose while mode 1 returns. A component
    // that is merely loaded thereby keeps its stored rest position and doesn't take over wherever
    // the object stands now.
    if ((loadMode & kAddedComponentLoadBit) == 0)
        return;
    if (Transform* transform = GetOwnTransform())
        m_TranslationAtRest = transform->GetLocalPosition();
}

// ---- RotationConstraint ----

template<typename Fields>
void RotationConstraint::TransferFields(Fields& fields)
{
    fields.Basic("m_Weight", m_Weight);
    TransferConstraintVector(fields, "m_RotationAtRest", m_RotationAtRest);
    TransferConstraintVector(fields, "m_RotationOffset", m_RotationOffset);
    TransferFlag(fields, "m_AffectRotationX", 1u);
    TransferFlag(fields, "m_AffectRotationY", 2u);
    TransferFlag(fields, "m_AffectRotationZ", 4u);
    TransferFlag(fields, "m_IsContraintActive", kActiveFlag);
    fields.Align();
    TransferSources(fields);
}

NUVRO_DEFINE_FIELD_TRANSFERS(RotationConstraint)

void RotationConstraint::ResetToDefaults()
{
    Super::ResetToDefaults();
    ResetCommonDefaults();
    m_RotationAtRest = Vector3f(0, 0, 0);
    m_RotationOffset = Vector3f(0, 0, 0);
}

// Follows the capture rule of the position constraint, but the rotation has to pass through
// LocalEulerDegrees because the field holds Euler degrees and not a quaternion.
void RotationConstraint::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & kAddedComponentLoadBit) == 0)
        return;
    if (Transform* transform = GetOwnTransform())
        m_RotationAtRest = LocalEulerDegrees(*transform);
}

// ---- ScaleConstraint ----

template<typename Fields>
void ScaleConstraint::TransferFields(Fields& fields)
{
    fields.Basic("m_Weight", m_Weight);
    TransferConstraintVector(fields, "m_ScaleAtRest", m_ScaleAtRest);
    TransferConstraintVector(fields, "m_ScaleOffset", m_ScaleOffset);
    TransferFlag(fields, "m_AffectScalingX", 1u);
    TransferFlag(fields, "m_AffectScalingY", 2u);
    TransferFlag(fields, "m_AffectScalingZ", 4u);
    TransferFlag(fields, "m_IsContraintActive", kActiveFlag);
    fields.Align();
    TransferSources(fields);
}

NUVRO_DEFINE_FIELD_TRANSFERS(ScaleConstraint)

void ScaleConstraint::ResetToDefaults()
{
    Super::ResetToDefaults();
    ResetCommonDefaults();
    // One is the neutral scale, so both defaults differ from the zero vectors used for positions
    // and rotations.
    m_ScaleAtRest = Vector3f(1, 1, 1);
    m_ScaleOffset = Vector3f(1, 1, 1);
}

void ScaleConstraint::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & kAddedComponentLoadBit) == 0)
        return;
    if (Transform* transform = GetOwnTransform())
        m_ScaleAtRest = transform->GetLocalScale();
}

// ---- AimConstraint ----

template<typename Fields>
void AimConstraint::TransferFields(Fields& fields)
{
    fields.Basic("m_Weight", m_Weight);
    TransferConstraintVector(fields, "m_RotationAtRest", m_RotationAtRest);
    TransferConstraintVector(fields, "m_RotationOffset", m_RotationOffset);
    TransferConstraintVector(fields, "m_AimVector", m_AimVector);
    TransferConstraintVector(fields, "m_UpVector", m_UpVector);
    TransferConstraintVector(fields, "m_WorldUpVector", m_WorldUpVector);
    fields.Reference("m_WorldUpObject", m_WorldUpObject);
    // Stored as a plain int32_t, so the numbers of AimUpType are part of the saved data: add new
    // kinds at the end and don't renumber.
    fields.Basic("m_UpType", m_UpType);
    TransferFlag(fields, "m_AffectRotationX", 1u);
    TransferFlag(fields, "m_AffectRotationY", 2u);
    TransferFlag(fields, "m_AffectRotationZ", 4u);
    TransferFlag(fields, "m_IsContraintActive", kActiveFlag);
    fields.Align();
    TransferSources(fields);
}

NUVRO_DEFINE_FIELD_TRANSFERS(AimConstraint)

void AimConstraint::ResetToDefaults()
{
    Super::ResetToDefaults();
    ResetCommonDefaults();
    m_RotationAtRest = Vector3f(0, 0, 0);
    m_RotationOffset = Vector3f(0, 0, 0);
    // These defaults repeat the member initializers in the class, so change both places together.
    m_AimVector = Vector3f(0, 0, 1);
    m_UpVector = Vector3f(0, 1, 0);
    m_WorldUpVector = Vector3f(0, 1, 0);
    m_WorldUpObject = PPtr<Transform>();
    m_UpType = kAimUpScene;
}

void AimConstraint::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & kAddedComponentLoadBit) == 0)
        return;
    if (Transform* transform = GetOwnTransform())
        m_RotationAtRest = LocalEulerDegrees(*transform);
}

// ---- LookAtConstraint ----

template<typename Fields>
void LookAtConstraint::TransferFields(Fields& fields)
{
    fields.Basic("m_Weight", m_Weight);
    TransferConstraintVector(fields, "m_RotationAtRest", m_RotationAtRest);
    TransferConstraintVector(fields, "m_RotationOffset", m_RotationOffset);
    fields.Basic("m_Roll", m_Roll);
    fields.Reference("m_WorldUpObject", m_WorldUpObject);
    // Each of the two bools gets an Align of its own here, unlike the grouped flags of the other
    // constraints; merging them would shift the fields that follow. Neither the axis bits nor
    // m_DerivedWorldUp are transferred.
    fields.Basic("m_UseUpObject", m_UseUpObject);
    fields.Align();
    TransferFlag(fields, "m_IsContraintActive", kActiveFlag);
    fields.Align();
    TransferSources(fields);
}

NUVRO_DEFINE_FIELD_TRANSFERS(LookAtConstraint)

void LookAtConstraint::ResetToDefaults()
{
    Super::ResetToDefaults();
    ResetCommonDefaults();
    m_RotationAtRest = Vector3f(0, 0, 0);
    m_RotationOffset = Vector3f(0, 0, 0);
    m_Roll = 0.0f;
    m_WorldUpObject = PPtr<Transform>();
    m_UseUpObject = false;
    // Set directly, as this is the vector that UpdateDerivedWorldUp gives for a roll of 0.
    m_DerivedWorldUp = Vector3f(0, 1, 0);
}

void LookAtConstraint::CheckConsistency()
{
    Super::CheckConsistency();
    // A read changes m_Roll without touching the derived vector, so it is recomputed here. Code
    // that writes the public m_Roll directly leaves the vector stale until this runs; SetRoll
    // avoids that.
    UpdateDerivedWorldUp();
}

void LookAtConstraint::SetRoll(float degrees)
{
    m_Roll = degrees;
    UpdateDerivedWorldUp();
}

void LookAtConstraint::UpdateDerivedWorldUp()
{
    // Converts by way of full turns: 180 / 360 * 6.2831855 is about 3.1416, which takes (0, 1, 0)
    // to about (0, -1, 0). A roll beyond one turn needs no wrapping, since 540 gives the same
    // direction as 180.
    const float radians = m_Roll / 360.0f * 6.2831855f;
    const Quaternionf roll = EulerToQuaternion(Vector3f(0, 0, radians), kOrderZXY);
    m_DerivedWorldUp = RotateVectorByQuat(roll, Vector3f(0, 1, 0));
}

// ---- ParentConstraint ----

template<typename Fields>
void ParentConstraint::TransferFields(Fields& fields)
{
    fields.Basic("m_Weight", m_Weight);
    TransferConstraintVector(fields, "m_TranslationAtRest", m_TranslationAtRest);
    TransferConstraintVector(fields, "m_RotationAtRest", m_RotationAtRest);
    // Entry i of both offset arrays belongs to source i. The arrays are read with lengths of their
    // own, ahead of the sources, and nothing at this point makes the lengths agree;
    // CheckConsistency does that.
    fields.Array("m_TranslationOffsets", m_TranslationOffsets, [&](Vector3f& offset) { fields.Value("data", offset); });
    fields.Align();
    fields.Array("m_RotationOffsets", m_RotationOffsets, [&](Vector3f& offset) { fields.Value("data", offset); });
    fields.Align();
    TransferFlag(fields, "m_AffectTranslationX", 1u);
    TransferFlag(fields, "m_AffectTranslationY", 2u);
    TransferFlag(fields, "m_AffectTranslationZ", 4u);
    // 8, 16 and 32 are bits 3 to 5, the second mask, which GetRotationAxes reads as (m_Flags >> 3)
    // & 7.
    TransferFlag(fields, "m_AffectRotationX", 8u);
    TransferFlag(fields, "m_AffectRotationY", 16u);
    TransferFlag(fields, "m_AffectRotationZ", 32u);
    TransferFlag(fields, "m_IsContraintActive", kActiveFlag);
    fields.Align();
    TransferSources(fields);
}

NUVRO_DEFINE_FIELD_TRANSFERS(ParentConstraint)

void ParentConstraint::ResetToDefaults()
{
    Super::ResetToDefaults();
    ResetCommonDefaults();
    m_TranslationAtRest = Vector3f(0, 0, 0);
    m_RotationAtRest = Vector3f(0, 0, 0);
    // The sources survive a reset, so the offsets are zeroed in place and not cleared, which keeps
    // one entry per source.
    for (Vector3f& offset : m_TranslationOffsets)
        offset = Vector3f(0, 0, 0);
    for (Vector3f& offset : m_RotationOffsets)
        offset = Vector3f(0, 0, 0);
}

void ParentConstraint::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & kAddedComponentLoadBit) == 0)
        return;
    if (Transform* transform = GetOwnTransform())
    {
        m_TranslationAtRest = transform->GetLocalPosition();
        m_RotationAtRest = LocalEulerDegrees(*transform);
    }
}

void ParentConstraint::CheckConsistency()
{
    Super::CheckConsistency();
    // Forces one offset per source. With three sources and one loaded offset, two (0, 0, 0)
    // entries are added; surplus entries are cut off.
    m_TranslationOffsets.resize_initialized(m_Sources.size(), Vector3f(0, 0, 0));
    m_RotationOffsets.resize_initialized(m_Sources.size(), Vector3f(0, 0, 0));
}

void ParentConstraint::SetSources(const dynamic_array<ConstraintSource>& sources)
{
    if (&sources == &m_Sources)
        return;
    Super::SetSources(sources);
    // Offsets follow the index and not the source: whatever becomes source 0 takes over the offset
    // that the old source 0 had. Indexes that are new start at (0, 0, 0).
    m_TranslationOffsets.resize_initialized(m_Sources.size(), Vector3f(0, 0, 0));
    m_RotationOffsets.resize_initialized(m_Sources.size(), Vector3f(0, 0, 0));
}

int32_t ParentConstraint::AddSource(const ConstraintSource& source)
{
    const int32_t index = Super::AddSource(source);
    // Each array grows along with the sources, so equal lengths stay equal and the returned index
    // fits all three arrays.
    m_TranslationOffsets.push_back(Vector3f(0, 0, 0));
    m_RotationOffsets.push_back(Vector3f(0, 0, 0));
    return index;
}

void ParentConstraint::RemoveSource(int32_t index)
{
    // The base call ignores a bad index without reporting it, so the range is checked here too;
    // otherwise an offset could be erased with no source removed. It must also precede that call,
    // after which m_Sources is one shorter and its former last index would fail the test.
    if (index < 0 || index >= static_cast<int32_t>(m_Sources.size()))
        return;
    Super::RemoveSource(index);
    // Before CheckConsistency a loaded constraint's offsets may be shorter.
    if (index < static_cast<int32_t>(m_TranslationOffsets.size()))
        m_TranslationOffsets.erase(m_TranslationOffsets.begin() + index);
    if (index < static_cast<int32_t>(m_RotationOffsets.size()))
        m_RotationOffsets.erase(m_RotationOffsets.begin() + index);
}

Vector3f ParentConstraint::GetTranslationOffset(int32_t sourceIndex) const
{
    return sourceIndex >= 0 && sourceIndex < static_cast<int32_t>(m_TranslationOffsets.size()) ? m_TranslationOffsets[sourceIndex] : Vector3f(0, 0, 0);
}

Vector3f ParentConstraint::GetRotationOffset(int32_t sourceIndex) const
{
    return sourceIndex >= 0 && sourceIndex < static_cast<int32_t>(m_RotationOffsets.size()) ? m_RotationOffsets[sourceIndex] : Vector3f(0, 0, 0);
}

// ---- Registration ----

namespace
{
constexpr int32_t kIConstraintClassID = 285090594;

// The part of a registration that differs per class; the loop in RegisterConstraintClasses
// supplies the base type and the other arguments the six share.
struct ConstraintClassEntry
{
    TypeRecord* type;
    const char* name;
    int32_t classID;
    int32_t size;
    ObjectFactory factory;
    TypeCallback initialize;
    TypeCallback cleanup;
};
} // namespace

void RegisterConstraintClasses()
{
    // The base class is registered before the others, so finding its record under its ID means an
    // earlier call got here, and a repeat call registers nothing twice.
    if (FindTypeByPersistentID(kIConstraintClassID) == &IConstraint::s_Type)
        return;
    // The factory is null because IConstraint only serves as a base. It goes in ahead of the six
    // entries that name it as their parent.
    RegisterObjectClass({&IConstraint::s_Type, Behaviour::GetTypeStatic(), "IConstraint", "", "Animation", kIConstraintClassID, sizeof(IConstraint), nullptr});
    // A further constraint class needs a row here with its own s_Type and an ID no other class
    // uses, since types are looked up by that ID.
    const ConstraintClassEntry entries[] = {
        {&AimConstraint::s_Type, "AimConstraint", 895512359, sizeof(AimConstraint), &ProduceObjectOfType<AimConstraint>,
         &InitializeAimConstraintBinding, &CleanupAimConstraintBinding},
        {&PositionConstraint::s_Type, "PositionConstraint", 1818360608, sizeof(PositionConstraint), &ProduceObjectOfType<PositionConstraint>,
         &InitializePositionConstraintBinding, &CleanupPositionConstraintBinding},
        {&RotationConstraint::s_Type, "RotationConstraint", 1818360609, sizeof(RotationConstraint), &ProduceObjectOfType<RotationConstraint>,
         &InitializeRotationConstraintBinding, &CleanupRotationConstraintBinding},
        {&ScaleConstraint::s_Type, "ScaleConstraint", 1818360610, sizeof(ScaleConstraint), &ProduceObjectOfType<ScaleConstraint>,
         &InitializeScaleConstraintBinding, &CleanupScaleConstraintBinding},
        {&LookAtConstraint::s_Type, "LookAtConstraint", 1183024399, sizeof(LookAtConstraint), &ProduceObjectOfType<LookAtConstraint>,
         &InitializeLookAtConstraintBinding, &CleanupLookAtConstraintBinding},
        {&ParentConstraint::s_Type, "ParentConstraint", 1773428102, sizeof(ParentConstraint), &ProduceObjectOfType<ParentConstraint>,
         &InitializeParentConstraintBinding, &CleanupParentConstraintBinding},
    };
    for (const ConstraintClassEntry& entry : entries)
        RegisterObjectClass({entry.type, IConstraint::GetTypeStatic(), entry.name, "", "Animation", entry.classID, entry.size, entry.factory,
                             entry.initialize, nullptr, entry.cleanup});
}

#pragma once
// The six constraint components on one abstract base. They hold data only: the
// ConstraintManager orders and solves every registered constraint once per frame, and
// animation curves drive their properties through the constraint bindings.
//
// Rotations are Euler angles in degrees, composed Z first, then X, then Y.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/dynamic_array.h"

class Transform;

struct ConstraintSource
{
    PPtr<Transform> sourceTransform;
    float weight = 0.0f;
};

// Bit 0 x, bit 1 y, bit 2 z.
typedef uint32_t ConstraintAxisMask;
inline constexpr ConstraintAxisMask kConstraintAllAxes = 7;

enum AimUpType : int32_t
{
    kAimUpScene = 0,
    kAimUpObject = 1,
    kAimUpObjectRotation = 2,
    kAimUpVector = 3,
    kAimUpNone = 4,
};

class IConstraint : public Behaviour
{
public:
    typedef Behaviour Super;
    static constexpr int kExecutionOrder = -1;

    IConstraint(MemLabelId label, int creationMode);
    ~IConstraint() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void CheckConsistency() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    virtual float GetWeight() const { return m_Weight; }
    // Not clamped: CheckConsistency and the solve clamp.
    virtual void SetWeight(float weight) { m_Weight = weight; }
    virtual bool GetActive() const { return (m_Flags & kActiveFlag) != 0; }
    virtual void SetActive(bool active) { SetFlag(kActiveFlag, active); }
    virtual bool AppliesOffsetsAndAxes() const { return true; }
    virtual void SetTransientFlag(bool value) { SetFlag(kTransientFlag, value); }
    bool GetTransientFlag() const { return (m_Flags & kTransientFlag) != 0; }
    virtual const dynamic_array<ConstraintSource>& GetSources() const { return m_Sources; }
    virtual void SetSources(const dynamic_array<ConstraintSource>& sources);
    // The new source's index.
    virtual int32_t AddSource(const ConstraintSource& source);
    // An index outside the list changes nothing.
    virtual void RemoveSource(int32_t index);
    // Null for an index outside the list.
    virtual ConstraintSource* GetSource(int32_t index);
    // False, changing nothing, for an index outside the list.
    virtual bool SetSource(int32_t index, const ConstraintSource& source);
    virtual int32_t GetEvaluationOverride() const { return 0; }

    BehaviourListNode& GetManagerNode() { return m_ManagerNode; }

protected:
    // The packed flags: the first axis mask in bits 0-2, a second one (the parent
    // constraint's rotation) in bits 3-5, then the active and the transient flag.
    static constexpr uint32_t kActiveFlag = 1u << 6;
    static constexpr uint32_t kTransientFlag = 1u << 7;
    static constexpr uint32_t kDefaultFlags = 0x3F;

    void SetFlag(uint32_t flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }
    ConstraintAxisMask GetMask(int shift) const { return (m_Flags >> shift) & 7u; }
    void SetMask(int shift, ConstraintAxisMask mask) { m_Flags = (m_Flags & ~(7u << shift)) | ((mask & 7u) << shift); }
    // Defaults of the common part; the sources stay.
    void ResetCommonDefaults();
    Transform* GetOwnTransform() const;

    // Visits the serialized flags as one-byte bools, packing them back after a read.
    template<typename Fields>
    void TransferFlag(Fields& fields, const char* name, uint32_t flag);
    template<typename Fields>
    void TransferSources(Fields& fields);

public:
    dynamic_array<ConstraintSource> m_Sources{kMemDynamicArray};
    float m_Weight = 1.0f;
    uint32_t m_Flags = kDefaultFlags;

private:
    BehaviourListNode m_ManagerNode;
};

class PositionConstraint : public IConstraint
{
public:
    typedef IConstraint Super;
    PositionConstraint(MemLabelId label, int creationMode) : IConstraint(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    void OnLoaded(int loadMode) override;

    ConstraintAxisMask GetTranslationAxes() const { return GetMask(0); }
    void SetTranslationAxes(ConstraintAxisMask mask) { SetMask(0, mask); }

    Vector3f m_TranslationAtRest = Vector3f(0, 0, 0);
    Vector3f m_TranslationOffset = Vector3f(0, 0, 0);
};

class RotationConstraint : public IConstraint
{
public:
    typedef IConstraint Super;
    RotationConstraint(MemLabelId label, int creationMode) : IConstraint(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    void OnLoaded(int loadMode) override;

    ConstraintAxisMask GetRotationAxes() const { return GetMask(0); }
    void SetRotationAxes(ConstraintAxisMask mask) { SetMask(0, mask); }

    Vector3f m_RotationAtRest = Vector3f(0, 0, 0);
    Vector3f m_RotationOffset = Vector3f(0, 0, 0);
};

class ScaleConstraint : public IConstraint
{
public:
    typedef IConstraint Super;
    ScaleConstraint(MemLabelId label, int creationMode) : IConstraint(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    void OnLoaded(int loadMode) override;

    ConstraintAxisMask GetScaleAxes() const { return GetMask(0); }
    void SetScaleAxes(ConstraintAxisMask mask) { SetMask(0, mask); }

    Vector3f m_ScaleAtRest = Vector3f(1, 1, 1);
    Vector3f m_ScaleOffset = Vector3f(1, 1, 1);
};

class AimConstraint : public IConstraint
{
public:
    typedef IConstraint Super;
    AimConstraint(MemLabelId label, int creationMode) : IConstraint(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    void OnLoaded(int loadMode) override;

    ConstraintAxisMask GetRotationAxes() const { return GetMask(0); }
    void SetRotationAxes(ConstraintAxisMask mask) { SetMask(0, mask); }

    Vector3f m_RotationAtRest = Vector3f(0, 0, 0);
    Vector3f m_RotationOffset = Vector3f(0, 0, 0);
    Vector3f m_AimVector = Vector3f(0, 0, 1);
    Vector3f m_UpVector = Vector3f(0, 1, 0);
    Vector3f m_WorldUpVector = Vector3f(0, 1, 0);
    PPtr<Transform> m_WorldUpObject;
    int32_t m_UpType = kAimUpScene;
};

class LookAtConstraint : public IConstraint
{
public:
    typedef IConstraint Super;
    LookAtConstraint(MemLabelId label, int creationMode) : IConstraint(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    void CheckConsistency() override;

    // Sets the roll and the world-up vector that follows from it.
    void SetRoll(float degrees);
    const Vector3f& GetDerivedWorldUp() const { return m_DerivedWorldUp; }

    Vector3f m_RotationAtRest = Vector3f(0, 0, 0);
    Vector3f m_RotationOffset = Vector3f(0, 0, 0);
    float m_Roll = 0.0f;
    PPtr<Transform> m_WorldUpObject;
    bool m_UseUpObject = false;

private:
    void UpdateDerivedWorldUp();
    Vector3f m_DerivedWorldUp = Vector3f(0, 1, 0);
};

class ParentConstraint : public IConstraint
{
public:
    typedef IConstraint Super;
    ParentConstraint(MemLabelId label, int creationMode) : IConstraint(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;

    void SetSources(const dynamic_array<ConstraintSource>& sources) override;
    int32_t AddSource(const ConstraintSource& source) override;
    void RemoveSource(int32_t index) override;

    ConstraintAxisMask GetTranslationAxes() const { return GetMask(0); }
    void SetTranslationAxes(ConstraintAxisMask mask) { SetMask(0, mask); }
    ConstraintAxisMask GetRotationAxes() const { return GetMask(3); }
    void SetRotationAxes(ConstraintAxisMask mask) { SetMask(3, mask); }

    // A loaded constraint's offset arrays may be shorter than its sources until
    // CheckConsistency: a missing element reads as (0,0,0).
    Vector3f GetTranslationOffset(int32_t sourceIndex) const;
    Vector3f GetRotationOffset(int32_t sourceIndex) const;

    Vector3f m_TranslationAtRest = Vector3f(0, 0, 0);
    Vector3f m_RotationAtRest = Vector3f(0, 0, 0);
    dynamic_array<Vector3f> m_TranslationOffsets{kMemDynamicArray};
    dynamic_array<Vector3f> m_RotationOffsets{kMemDynamicArray};
};

// Eligible for evaluation: a constraint that is active and has sources.
bool IsConstraintEligible(const Object& component);

// The six classes with their bindings, and the manager's instance.
void RegisterConstraintClasses();

#pragma once
// The animation bindings of the constraints: one handler per constraint class turns a
// curve's attribute path into a property id with an index, and reads and writes the
// bound value each frame.
//
// The bound attribute: bits 0-3 the property id in the class's table, bits 4-31 the
// source index (all ones when the path has none). Bool properties count as set when
// |value| > 0.001. Per-source properties outside the source list read 0 and ignore
// writes.

#include <cstdint>

#include "Runtime/BaseClasses/GenericAnimationBinding.h"

class IConstraint;

enum ConstraintPropertyKind : uint8_t
{
    kConstraintPropertyFloat,
    kConstraintPropertyBool,
    // A bool set through a float: reported as float.
    kConstraintPropertyFloatFlag,
    kConstraintPropertyReference,
};

struct ConstraintPropertyTable
{
    const char* const* names;
    const ConstraintPropertyKind* kinds;
    int32_t count;
    int32_t sourceTransformId;
    int32_t sourceWeightId;
    bool componentFromLastLetter;
};

class ConstraintAnimationBinding : public KolvexAnimation::IGenericBinding
{
public:
    explicit ConstraintAnimationBinding(const ConstraintPropertyTable& table) : m_Table(table) {}
    virtual ~ConstraintAnimationBinding() = default;

    float GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const override;
    void SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const override;
    void SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record, int32_t instanceID) const override;
    int32_t GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record) const override;
    bool GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const override;
    const TypeRecord* GetBoundValue(Object* target, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const override;
    core::string GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord& record) const override;
    core::string GetAttributeName(const KolvexAnimation::BoundCurveRecord& record) const override;

    // The attribute for a path, false when it binds nothing here.
    bool ParsePath(const char* path, bool isObjectReference, uint32_t& attribute) const;
    static int32_t PropertyId(uint32_t attribute) { return int32_t(attribute & 0xF); }
    static uint32_t PropertyIndex(uint32_t attribute) { return attribute >> 4; }

protected:
    virtual const TypeRecord* ConstraintType() const = 0;
    // Properties other than the common ones; the index is checked against the sources.
    virtual float GetProperty(IConstraint& constraint, int32_t id, uint32_t index) const = 0;
    virtual void SetProperty(IConstraint& constraint, int32_t id, uint32_t index, float value) const = 0;
    virtual int32_t GetReference(IConstraint& constraint, int32_t id, uint32_t index) const;
    virtual void SetReference(IConstraint& constraint, int32_t id, uint32_t index, int32_t instanceID) const;

    IConstraint* TargetOf(const KolvexAnimation::BoundCurveRecord& record) const;
    const ConstraintPropertyTable& m_Table;
};

class PositionConstraintAnimationBinding;
class RotationConstraintAnimationBinding;
class ScaleConstraintAnimationBinding;
class AimConstraintAnimationBinding;
class ParentConstraintAnimationBinding;
class LookAtConstraintAnimationBinding;

// Handler indices (the curves' custom types).
inline constexpr int kPositionConstraintBindingType = 31;
inline constexpr int kRotationConstraintBindingType = 32;
inline constexpr int kScaleConstraintBindingType = 33;
inline constexpr int kAimConstraintBindingType = 34;
inline constexpr int kParentConstraintBindingType = 35;
inline constexpr int kLookAtConstraintBindingType = 36;

// The class-initialisation and cleanup callbacks: each makes (or frees) its class's
// handler and registers it with the running animation module; nothing without one.
void InitializePositionConstraintBinding();
void CleanupPositionConstraintBinding();
void InitializeRotationConstraintBinding();
void CleanupRotationConstraintBinding();
void InitializeScaleConstraintBinding();
void CleanupScaleConstraintBinding();
void InitializeAimConstraintBinding();
void CleanupAimConstraintBinding();
void InitializeParentConstraintBinding();
void CleanupParentConstraintBinding();
void InitializeLookAtConstraintBinding();
void CleanupLookAtConstraintBinding();

// The registered handler of a class's binding type; null when none is.
ConstraintAnimationBinding* GetConstraintAnimationBinding(int bindingType);

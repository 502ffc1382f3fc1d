/*
 * Lets animation read and write force field settings as floats, through a table that maps property
 * paths to pairs of plain functions. The functions are stamped out from templates over member
 * pointers; getters read the current block, while setters go through the writable one and may
 * therefore replace it. One binding object exists at a time: registering creates it and hands it
 * to the animation module, and unregistering withdraws it before deleting it.
 */
#include "Runtime/ParticleSystem/ParticleSystemForceFieldPropertyBinding.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"

namespace
{
// Owned here; the animation module is handed the same pointer.
ParticleSystemForceFieldPropertyBinding* s_ForceFieldBinding = nullptr;

// The cast is unchecked, so target must be a force field; the binding is registered for that type
// alone.
const ParticleSystemForceFieldParameters& ReadBlock(Object* target)
{
    return static_cast<ParticleSystemForceField*>(target)->GetParameters();
}

// The first write while a job holds the block makes a copy, and later writes change that copy in
// place until another job takes a reference.
ParticleSystemForceFieldParameters& WriteBlock(Object* target)
{
    return static_cast<ParticleSystemForceField*>(target)->GetWritableParameters();
}

// A switch is on outside [-0.001, 0.001].
bool IsOn(float value)
{
    return value < -0.001f || value > 0.001f;
}

// With the member as a template argument, each instance is an ordinary function whose address fits
// the table, with no state to carry.
template<float ParticleSystemForceFieldParameters::*Member>
float GetFloat(Object* target)
{
    return ReadBlock(target).*Member;
}
template<float ParticleSystemForceFieldParameters::*Member>
void SetFloat(Object* target, float value)
{
    // Stored as given: bounds are applied by CheckConsistency, which is not called here.
    WriteBlock(target).*Member = value;
}

template<MinMaxCurve ParticleSystemForceFieldParameters::*Curve>
float GetScalar(Object* target)
{
    return (ReadBlock(target).*Curve).GetScalar();
}
template<MinMaxCurve ParticleSystemForceFieldParameters::*Curve>
void SetScalar(Object* target, float value)
{
    (WriteBlock(target).*Curve).SetScalar(value);
}
template<MinMaxCurve ParticleSystemForceFieldParameters::*Curve>
float GetMinScalar(Object* target)
{
    return (ReadBlock(target).*Curve).GetMinScalar();
}
template<MinMaxCurve ParticleSystemForceFieldParameters::*Curve>
void SetMinScalar(Object* target, float value)
{
    (WriteBlock(target).*Curve).SetMinScalar(value);
}

template<bool ParticleSystemForceFieldParameters::*Switch>
float GetSwitch(Object* target)
{
    return ReadBlock(target).*Switch ? 1.0f : 0.0f;
}
template<bool ParticleSystemForceFieldParameters::*Switch>
void SetSwitch(Object* target, float value)
{
    // Values in between do not survive: 0.5 is stored as true and read back as 1, while 0.0005
    // gives false and 0.
    WriteBlock(target).*Switch = IsOn(value);
}

// The components belong to the Vector2f and not to the block, so the float member templates cannot
// name them and each gets its own pair.
float GetRandomnessX(Object* target)
{
    return ReadBlock(target).m_RotationRandomness.x;
}
void SetRandomnessX(Object* target, float value)
{
    WriteBlock(target).m_RotationRandomness.x = value;
}
float GetRandomnessY(Object* target)
{
    return ReadBlock(target).m_RotationRandomness.y;
}
void SetRandomnessY(Object* target, float value)
{
    WriteBlock(target).m_RotationRandomness.y = value;
}
} // namespace

ParticleSystemForceFieldPropertyBinding::ParticleSystemForceFieldPropertyBinding()
    : GenericPropertyBinding<32>(ParticleSystemForceField::GetTypeStatic())
{
    typedef ParticleSystemForceFieldParameters P;
    // Four floats, two randomness components, nine curves with two scalars each and two switches
    // make 4 + 2 + 18 + 2 = 26 entries in a table of 32. The shape and the vector field reference
    // are not exposed.
    GenericPropertyBindingT<32>& table = Properties();
    const TypeRecord* floatType = GetCoreValueType("float");
    const TypeRecord* boolType = GetCoreValueType("bool");
    table.RegisterProperty("m_Parameters.m_StartRange", floatType, &GetFloat<&P::m_StartRange>, &SetFloat<&P::m_StartRange>, 0);
    table.RegisterProperty("m_Parameters.m_EndRange", floatType, &GetFloat<&P::m_EndRange>, &SetFloat<&P::m_EndRange>, 0);
    table.RegisterProperty("m_Parameters.m_Length", floatType, &GetFloat<&P::m_Length>, &SetFloat<&P::m_Length>, 0);
    table.RegisterProperty("m_Parameters.m_GravityFocus", floatType, &GetFloat<&P::m_GravityFocus>, &SetFloat<&P::m_GravityFocus>, 0);
    table.RegisterProperty("m_Parameters.m_RotationRandomness.x", floatType, &GetRandomnessX, &SetRandomnessX, 0);
    table.RegisterProperty("m_Parameters.m_RotationRandomness.y", floatType, &GetRandomnessY, &SetRandomnessY, 0);
// Adjacent literals join into the path, so "m_Drag" yields "m_Parameters.m_Drag.scalar" and
// "m_Parameters.m_Drag.minScalar". The path is given apart from the member because the two differ:
// the member is m_DragCurve.
#define NUVRO_FORCE_FIELD_CURVE(path, member)                                                                     \
    table.RegisterProperty("m_Parameters." path ".scalar", floatType, &GetScalar<&P::member>, &SetScalar<&P::member>, 0); \
    table.RegisterProperty("m_Parameters." path ".minScalar", floatType, &GetMinScalar<&P::member>, &SetMinScalar<&P::member>, 0);
    NUVRO_FORCE_FIELD_CURVE("m_DirectionX", m_DirectionCurveX)
    NUVRO_FORCE_FIELD_CURVE("m_DirectionY", m_DirectionCurveY)
    NUVRO_FORCE_FIELD_CURVE("m_DirectionZ", m_DirectionCurveZ)
    NUVRO_FORCE_FIELD_CURVE("m_Gravity", m_GravityCurve)
    NUVRO_FORCE_FIELD_CURVE("m_RotationSpeed", m_RotationSpeedCurve)
    NUVRO_FORCE_FIELD_CURVE("m_RotationAttraction", m_RotationAttractionCurve)
    NUVRO_FORCE_FIELD_CURVE("m_Drag", m_DragCurve)
    NUVRO_FORCE_FIELD_CURVE("m_VectorFieldSpeed", m_VectorFieldSpeedCurve)
    NUVRO_FORCE_FIELD_CURVE("m_VectorFieldAttraction", m_VectorFieldAttractionCurve)
#undef NUVRO_FORCE_FIELD_CURVE
    table.RegisterProperty("m_Parameters.m_MultiplyDragByParticleSize", boolType, &GetSwitch<&P::m_MultiplyDragByParticleSize>,
                           &SetSwitch<&P::m_MultiplyDragByParticleSize>, 0);
    // Registered with the bool type, although the accessors exchange floats.
    table.RegisterProperty("m_Parameters.m_MultiplyDragByParticleVelocity", boolType,
                           &GetSwitch<&P::m_MultiplyDragByParticleVelocity>, &SetSwitch<&P::m_MultiplyDragByParticleVelocity>, 0);
}

void RegisterParticleSystemForceFieldPropertyBinding()
{
    // A repeated call keeps the existing binding. Without the animation module nothing is created,
    // so a later call can still succeed.
    if (GetAnimationInterface() == nullptr || s_ForceFieldBinding != nullptr)
        return;
    s_ForceFieldBinding = NuvroNew<ParticleSystemForceFieldPropertyBinding>(kMemParticles);
    KolvexAnimation::RegisterPropertyBinding(ParticleSystemForceField::GetTypeStatic(), ParticleSystemForceFieldPropertyBinding::kBindingType,
                                             s_ForceFieldBinding);
}

void UnregisterParticleSystemForceFieldPropertyBinding()
{
    if (s_ForceFieldBinding == nullptr)
        return;
    // Registering null under the same type and kind replaces the entry. This comes before the
    // delete so that the animation module is not left with a dangling pointer.
    KolvexAnimation::RegisterPropertyBinding(ParticleSystemForceField::GetTypeStatic(), ParticleSystemForceFieldPropertyBinding::kBindingType,
                                             nullptr);
    NuvroDelete(s_ForceFieldBinding, kMemParticles);
    s_ForceFieldBinding = nullptr;
}

ParticleSystemForceFieldPropertyBinding* GetParticleSystemForceFieldPropertyBinding()
{
    return s_ForceFieldBinding;
}

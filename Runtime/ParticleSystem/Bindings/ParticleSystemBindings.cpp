/*
 * Carries script calls on particle systems, their module views and their renderer to the native
 * objects. A call resolves the script object to its system, in most cases completes the system's
 * pending update, and then reads or writes module data; writes made directly to the emission and
 * shape modules end by setting proceduralInvalid. Curves and gradients are copied across, so
 * script and system do not share them. Most calls raise on a missing system, while the burst calls
 * and the scale getter return quietly. The functions reach scripts through the registration at the
 * end, which a static registrar announces.
 */
#include "Runtime/ParticleSystem/Bindings/ParticleSystemBindings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/AnimationCurveBindings.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/ParticleSystem/Bindings/ParticleSystemScriptValues.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptValueConversions.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemCalls.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemEmissionModuleCalls.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemMainModuleCalls.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemRendererCalls.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemShapeModuleCalls.h"

// The scripts' vector: three floats, as the native one.
namespace NuvroEngine
{
// Declared without a definition, as the calls take only pointers to these types and cast or copy
// before reading.
struct Vector3;
// The scripts' curve and burst records, laid out as ScriptMinMaxCurve and ScriptBurst.
struct ParticleMinMaxCurve;
struct ParticleBurst;
}

namespace
{
// The system of a component wrapper; a destroyed or missing one raises the null
// reference every instance call raises.
ParticleSystem& SystemOf(ScriptingObjectPtr self)
{
    // A null wrapper and a wrapper whose native object is gone both end as null here, so one test
    // below covers them.
    Object* native = self != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(self)) : nullptr;
    if (native == nullptr || !native->Is<ParticleSystem>())
        Scripting::RaiseNullReference();
    // Valid only because of the type test above, since static_cast checks nothing; the raise is
    // relied on not to return.
    return *static_cast<ParticleSystem*>(native);
}

// The system a module view was made from; a view made by hand has none.
ParticleSystem& SystemOfModule(ScriptingObjectPtr system)
{
    // A null view gets a message that says how to obtain a proper one; a view whose system was
    // destroyed goes on to SystemOf and gets the plain null reference.
    if (system == nullptr)
        Scripting::RaiseNullReferenceException("Do not create your own module instances, get them from a ParticleSystem instance");
    return SystemOf(system);
}

// The view's system, its pending update complete, for a read.
const ParticleSystem& ReadSystemOfModule(ScriptingObjectPtr system)
{
    // Without this a read could see values that an update still in progress is about to change.
    return *ParticleSystem::CompletePendingUpdate(&SystemOfModule(system), false);
}

// Playing, stopping and clearing work through the transform so that they can reach children. A
// system without a game object or transform therefore raises here, even if withChildren is false.
Transform& TransformOf(ParticleSystem& system)
{
    GameObject* gameObject = system.GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        Scripting::RaiseNullReference();
    return *transform;
}

// Gives the first record and the length of a script array. A null array raises, while an empty one
// gives null and length 0, as it has no first element to take the address of.
ScriptParticle* RecordsOf(ScriptingArrayPtr particles, int32_t& length)
{
    if (particles == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("particles"));
    length = Scripting::GetArrayLength(particles);
    return length > 0 ? static_cast<ScriptParticle*>(Scripting::GetArrayElementAddress(particles, 0, sizeof(ScriptParticle)))
                      : nullptr;
}

// Each visited system completes its own pending update.
void ParticleSystem_Play(ScriptingObjectPtr self, bool withChildren)
{
    ParticleSystem& system = SystemOf(self);
    // The system itself serves only to find the transform; the walk starts from there and visits
    // the system again.
    ParticleSystem::PlayWithChildren(TransformOf(system), withChildren);
}

void ParticleSystem_Stop(ScriptingObjectPtr self, bool withChildren, int32_t stopBehavior)
{
    ParticleSystem& system = SystemOf(self);
    // The behaviour value is handed on as given; no range is applied here.
    ParticleSystem::StopWithChildren(TransformOf(system), withChildren, stopBehavior);
}

void ParticleSystem_Clear(ScriptingObjectPtr self, bool withChildren)
{
    ParticleSystem& system = SystemOf(self);
    ParticleSystem::ClearWithChildren(TransformOf(system), withChildren);
}

void ParticleSystem_Emit_Internal(ScriptingObjectPtr self, int32_t count)
{
    // The update has to finish first, as emitting changes the same particles that the update works
    // on.
    ParticleSystem::CompletePendingUpdate(&SystemOf(self), true)->Emit(count);
}

void ParticleSystem_Emit_Injected(ScriptingObjectPtr self, const ParticleEmitParams* params, int32_t count)
{
    // Done before params is tested, so a call with null params still completes the update and then
    // raises.
    ParticleSystem& system = *ParticleSystem::CompletePendingUpdate(&SystemOf(self), true);
    if (params == nullptr)
        Scripting::RaiseNullReference();
    system.EmitFromParams(*params, count);
}

void ParticleSystem_Internal_EmitOld(ScriptingObjectPtr self, const ScriptParticle* particle)
{
    ParticleSystem& system = *ParticleSystem::CompletePendingUpdate(&SystemOf(self), true);
    if (particle == nullptr)
        Scripting::RaiseNullReference();
    system.EmitParticle(*particle);
}

// The live count becomes offset + n, n being the size cut to the array (the whole array
// for a negative size); a null array gives n = 0, so the live count becomes the offset.
void ParticleSystem_SetParticles(ScriptingObjectPtr self, ScriptingArrayPtr particles, int32_t size, int32_t offset)
{
    ParticleSystem& system = SystemOf(self);
    // A null array is accepted here, unlike in GetParticles, where RecordsOf raises.
    const int32_t length = particles != nullptr ? Scripting::GetArrayLength(particles) : 0;
    const ScriptParticle* records =
        length > 0 ? static_cast<const ScriptParticle*>(Scripting::GetArrayElementAddress(particles, 0, sizeof(ScriptParticle))) : nullptr;
    // With an array of 10 and offset 2, size 4 gives n = 4 and a live count of 6, size -1 gives 10
    // and 12, and size 50 is cut to 10.
    const int32_t count = size < 0 ? length : std::min(size, length);
    ParticleSystem::CompletePendingUpdate(&system, true)->SetParticles(records, count, offset);
}

int32_t ParticleSystem_GetParticles(ScriptingObjectPtr self, ScriptingArrayPtr particles, int32_t size, int32_t offset)
{
    // The system is resolved before the array is looked at, so with both missing the null
    // reference is the one raised.
    ParticleSystem& system = *ParticleSystem::CompletePendingUpdate(&SystemOf(self), false);
    int32_t length = 0;
    ScriptParticle* records = RecordsOf(particles, length);
    // Length, size and offset all go in uncombined; unlike in SetParticles, nothing is cut on this
    // side.
    return system.GetParticles(records, length, size, offset);
}

int32_t ParticleSystem_get_particleCount(ScriptingObjectPtr self)
{
    // Counted after the update, which may have added or removed particles.
    return ParticleSystem::CompletePendingUpdate(&SystemOf(self), false)->GetParticleCount();
}

float MainModule_GetDuration(ScriptingObjectPtr system)
{
    return ReadSystemOfModule(system).GetDuration();
}

float MainModule_GetSimulationSpeed(ScriptingObjectPtr system)
{
    return ReadSystemOfModule(system).GetReadOnlyState().simulationSpeed;
}

void MainModule_SetSimulationSpeed(ScriptingObjectPtr system, float speed)
{
    // Goes through the system's own setter, with no pending update completed and no state marked
    // here.
    SystemOfModule(system).SetSimulationSpeed(speed);
}

int32_t MainModule_GetSimulationSpace(ScriptingObjectPtr system)
{
    return ReadSystemOfModule(system).GetSimulationSpace();
}

int32_t MainModule_GetMaxParticles(ScriptingObjectPtr system)
{
    return ReadSystemOfModule(system).GetModules().initial.GetMaxNumParticles();
}

void MainModule_SetMaxParticles(ScriptingObjectPtr system, int32_t count)
{
    SystemOfModule(system).SetMaxNumParticles(count);
}

float MainModule_GetStartLifetimeMultiplier(ScriptingObjectPtr system)
{
    return ReadSystemOfModule(system).GetStartLifetimeMultiplier();
}

// A gradient the value does not carry keeps the system's own.
void CopyScriptGradient(ScriptingObjectPtr source, MinMaxGradient& target, bool max)
{
    // Tested before GetOrCreate is called, so a value without a gradient does not make the target
    // allocate one. The content is assigned, which leaves the script's gradient object unshared.
    if (const Gradient* gradient = ScriptValueConversions::GetWrappedValue<Gradient>(source))
        (max ? target.GetOrCreateMaxGradient() : target.GetOrCreateMinGradient()) = *gradient;
}

void MainModule_SetStartColor(ScriptingObjectPtr system, const ScriptMinMaxGradient* color)
{
    ParticleSystem& target = *ParticleSystem::CompletePendingUpdate(&SystemOfModule(system), false);
    if (color == nullptr)
        Scripting::RaiseNullReference();
    // Takes the modes as one unbroken range from kMMGColor to kMMGRandomColor. Raising here,
    // before anything is changed, leaves the system's colour as it was.
    if (color->m_Mode < kMMGColor || color->m_Mode > kMMGRandomColor)
        Scripting::RaiseArgumentException("Unknown gradient mode %d", color->m_Mode);
    // Starts from a copy of the stored colour, which is what lets a gradient missing from the
    // script value keep the system's own.
    MinMaxGradient value(target.GetModules().initial.startColor);
    value.SetState(static_cast<MinMaxGradientState>(color->m_Mode));
    value.minColor = color->m_ColorMin;
    value.maxColor = color->m_ColorMax;
    CopyScriptGradient(color->m_GradientMin.Get(), value, false);
    CopyScriptGradient(color->m_GradientMax.Get(), value, true);
    // The stored colour changes only here, in one step, after the whole value has been put
    // together.
    target.SetStartColor(value);
}

// The view's system with its pending update complete, for a write.
ParticleSystem& WriteSystemOfModule(ScriptingObjectPtr system)
{
    // The same completion as for a read, but the system comes back writable.
    return *ParticleSystem::CompletePendingUpdate(&SystemOfModule(system), false);
}

void EmissionModule_SetEnabled(ScriptingObjectPtr system, bool enabled)
{
    ParticleSystem& target = WriteSystemOfModule(system);
    target.GetModules().emission.SetEnabled(enabled);
    // The setter was called on the module, not on the system, so the state has to be marked here;
    // the other direct module writes below do the same.
    target.GetState().proceduralInvalid = true;
}

void EmissionModule_SetBurstCount(ScriptingObjectPtr system, int32_t count)
{
    ParticleSystem& target = WriteSystemOfModule(system);
    // The count is the bound that SetBurst and GetBurst test their index against, so it must stay
    // within the burst slots: -3 becomes 0, and anything above kMaxBursts becomes kMaxBursts.
    target.GetModules().emission.GetData().burstCount = std::clamp(count, 0, ParticleSystemEmissionData::kMaxBursts);
    target.GetState().proceduralInvalid = true;
}

// The native curve of a script curve, or the single key (0, 1) when there is none.
void CopyScriptCurve(ScriptingObjectPtr source, AnimationCurve& target)
{
    if (const AnimationCurve* curve = ScriptValueConversions::GetWrappedValue<AnimationCurve>(source))
    {
        // Copies the keys into the target's own curve, so later edits of the script's curve do not
        // reach the system.
        target = *curve;
        return;
    }
    // Time 0 and value 1 are neutral under the multiplier: with a multiplier of 5 the key stands
    // for 5.
    const AnimationCurve::Keyframe key(0.0f, 1.0f);
    // The two pointers are the begin and end of a range of one key.
    target.AssignKeys(&key, &key + 1);
}

// A mode outside the four is taken as two constants, so that no unknown state reaches
// the evaluation kernels.
void CurveFromScript(const ScriptMinMaxCurve& source, MinMaxCurve& target)
{
    // target.scalar has two uses: the upper constant in the constant modes and the curve
    // multiplier in the curve modes. Fields that the mode does not use keep their former values.
    switch (source.m_Mode)
    {
    case kMMCScalar:
        target.minMaxState = kMMCScalar;
        target.scalar = source.m_ConstantMax;
        break;
    case kMMCCurve:
        target.minMaxState = kMMCCurve;
        CopyScriptCurve(source.m_CurveMax.Get(), target.GetOrCreateMaxCurve());
        target.scalar = source.m_CurveMultiplier;
        break;
    case kMMCTwoCurves:
        target.minMaxState = kMMCTwoCurves;
        CopyScriptCurve(source.m_CurveMin.Get(), target.GetOrCreateMinCurve());
        CopyScriptCurve(source.m_CurveMax.Get(), target.GetOrCreateMaxCurve());
        target.scalar = source.m_CurveMultiplier;
        break;
    // Also the ordinary path of kMMCTwoConstants, which has no label of its own.
    default:
        target.minMaxState = kMMCTwoConstants;
        target.minScalar = source.m_ConstantMin;
        target.scalar = source.m_ConstantMax;
        break;
    }
    // Comes last because the optimized form is built from the state, scalar and curves set above.
    target.BuildOptimizedCurves();
}

// A new script curve holding its own copy of the native curve; null when the curve class
// is not known or the native curve is missing.
ScriptingObjectPtr NewScriptCurve(const CurveBlock* block)
{
    // A curve that was never created has no block, and the script then receives null in its place.
    if (block == nullptr)
        return nullptr;
    ScriptingObjectPtr object = Scripting::NewObject(GetCoreModuleHostEntries().animationCurveClass);
    if (object == nullptr)
        return nullptr;
    // Made only once the script object exists, so the early returns leave no native curve behind.
    // It starts without keys and takes the block's curve by assignment.
    AnimationCurve* copy = AnimationCurveBindings::Internal_Create(nullptr, 0);
    *copy = block->curve;
    // From here the script object carries the copy, as it would a curve made by a script.
    ScriptValueConversions::SetWrappedValue<AnimationCurve>(object, copy);
    return object;
}

// The fields the mode does not use keep what the caller passed.
void CurveToScript(const MinMaxCurve& source, ScriptMinMaxCurve& target)
{
    // Set ahead of the switch, so the script learns the mode whichever fields are filled in.
    target.m_Mode = source.minMaxState;
    switch (source.GetState())
    {
    case kMMCTwoConstants:
        target.m_ConstantMin = source.minScalar;
        target.m_ConstantMax = source.scalar;
        break;
    case kMMCScalar:
        // A single constant has no lower bound, so the script reads 0 here and not a value left
        // from an earlier mode.
        target.m_ConstantMin = 0.0f;
        target.m_ConstantMax = source.scalar;
        break;
    case kMMCCurve:
        target.m_CurveMultiplier = source.scalar;
        // Each read makes a new script curve. Changing it has no effect on the system until the
        // script sets the whole value again.
        target.m_CurveMax = ScriptRuntime::Ref<ScriptRuntime::Object>(NewScriptCurve(source.GetMaxBlock()));
        break;
    case kMMCTwoCurves:
        target.m_CurveMultiplier = source.scalar;
        target.m_CurveMin = ScriptRuntime::Ref<ScriptRuntime::Object>(NewScriptCurve(source.GetMinBlock()));
        target.m_CurveMax = ScriptRuntime::Ref<ScriptRuntime::Object>(NewScriptCurve(source.GetMaxBlock()));
        break;
    }
}

void EmissionModule_SetRateOverTime(ScriptingObjectPtr system, const NuvroEngine::ParticleMinMaxCurve* record)
{
    // The cast relies on the script's record and ScriptMinMaxCurve having the same layout; a field
    // added to one must be added to the other.
    const ScriptMinMaxCurve* rate = reinterpret_cast<const ScriptMinMaxCurve*>(record);
    ParticleSystem& target = WriteSystemOfModule(system);
    if (rate == nullptr)
        Scripting::RaiseNullReference();
    // A reference, so the conversion below works directly on the system's data; the update had to
    // be completed before it was taken.
    MinMaxCurve& stored = target.GetModules().emission.GetData().rateOverTime;
    CurveFromScript(*rate, stored);
    // After the conversion, as that copies the script's values unchecked: a constant rate of -5
    // ends as 0.
    stored.ClampNonNegative();
    target.GetState().proceduralInvalid = true;
}

void EmissionModule_GetRateOverTime(ScriptingObjectPtr system, NuvroEngine::ParticleMinMaxCurve* record)
{
    ScriptMinMaxCurve* rate = reinterpret_cast<ScriptMinMaxCurve*>(record);
    // Resolved before the record is tested, so a missing system is reported ahead of a null
    // record.
    const ParticleSystem& source = ReadSystemOfModule(system);
    if (rate == nullptr)
        Scripting::RaiseNullReference();
    CurveToScript(source.GetModules().emission.GetData().rateOverTime, *rate);
}

// Only slots within the burst count are written; a view without a live system writes nothing.
void EmissionModule_SetBurst(ScriptingObjectPtr system, int32_t index, const NuvroEngine::ParticleBurst* record)
{
    const ScriptBurst* burst = reinterpret_cast<const ScriptBurst*>(record);
    // Looks the system up by hand because SystemOfModule would raise, and this call has to return
    // quietly.
    Object* native = system != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(system)) : nullptr;
    if (native == nullptr || !native->Is<ParticleSystem>() || burst == nullptr)
        return;
    ParticleSystem& target = *ParticleSystem::CompletePendingUpdate(static_cast<ParticleSystem*>(native), false);
    ParticleSystemEmissionData& data = target.GetModules().emission.GetData();
    // The bound is the current count, not the capacity, so a script has to raise the burst count
    // before it fills new slots.
    if (index < 0 || index >= data.burstCount)
        return;
    ParticleSystemEmissionBurst& stored = data.bursts[index];
    stored.time = std::max(burst->m_Time, 0.0f);
    // Scripts count repeats after the first burst and the system counts cycles, so 0 becomes 1 and
    // -1 or less becomes 0. The sum is made in 64 bits because INT32_MAX + 1 would overflow; it is
    // cut back to INT32_MAX.
    stored.cycleCount = static_cast<int32_t>(std::clamp<int64_t>(int64_t{burst->m_RepeatCount} + 1, 0, INT32_MAX));
    // The floor keeps the interval above zero, so repeated cycles always move forward in time.
    stored.repeatInterval = std::max(burst->m_RepeatInterval, 0.0001f);
    // The record holds the inverse, so a zero-filled one means certainty: 0 gives 1, 0.25 gives
    // 0.75, and 1.5 is held at 0.
    stored.probability = std::clamp(1.0f - burst->m_InvProbability, 0.0f, 1.0f);
    MinMaxCurve& count = stored.countCurve;
    CurveFromScript(burst->m_Count, count);
    // The scalar is the constant or the multiplier, depending on the mode, so this one clamp
    // serves both.
    count.scalar = std::max(count.scalar, 0.0f);
    // CurveFromScript has already built the optimized form, but from the scalar before it was
    // clamped, so it is built again.
    count.BuildOptimizedCurves();
    // Matters for two constants: a range of -2 to 5 becomes 0 to 5.
    count.minScalar = std::max(count.minScalar, 0.0f);
    target.GetState().proceduralInvalid = true;
}

// Past the last burst reads the last one; without bursts, or without a live system, the
// record stays as passed (zeroed).
void EmissionModule_GetBurst(ScriptingObjectPtr system, int32_t index, NuvroEngine::ParticleBurst* record)
{
    ScriptBurst* burst = reinterpret_cast<ScriptBurst*>(record);
    Object* native = system != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(system)) : nullptr;
    if (native == nullptr || !native->Is<ParticleSystem>() || burst == nullptr)
        return;
    const ParticleSystem& source = *ParticleSystem::CompletePendingUpdate(static_cast<ParticleSystem*>(native), false);
    const ParticleSystemEmissionData& data = source.GetModules().emission.GetData();
    // With 3 bursts, index 9 reads slot 2. With none the result is -1, and a negative index stays
    // negative, so the one test below covers both.
    const int32_t slot = std::min(index, data.burstCount - 1);
    if (slot < 0)
        return;
    const ParticleSystemEmissionBurst& stored = data.bursts[slot];
    burst->m_Time = stored.time;
    // Fills only the fields of the stored mode, and makes new script curves where the mode has
    // any.
    CurveToScript(stored.countCurve, burst->m_Count);
    // Undoes the step of SetBurst: 1 cycle reads as 0 repeats, and 0 cycles as -1.
    burst->m_RepeatCount = stored.cycleCount - 1;
    burst->m_RepeatInterval = stored.repeatInterval;
    // Inverted again, so a stored 0.75 reads back as 0.25.
    burst->m_InvProbability = 1.0f - stored.probability;
}

void ShapeModule_SetScale(ScriptingObjectPtr system, const NuvroEngine::Vector3* scale)
{
    ParticleSystem& target = WriteSystemOfModule(system);
    if (scale == nullptr)
        Scripting::RaiseNullReference();
    float values[3];
    // Vector3 has no definition here, so its members cannot be named; the three floats are copied
    // as bytes.
    std::memcpy(values, scale, sizeof(values));
    target.GetModules().shape.m_Scale = Vector3f(values[0], values[1], values[2]);
    // The scale was written straight into the module, so the change has to be marked here.
    target.GetState().proceduralInvalid = true;
}

// A view without a live system leaves the caller's zeroed vector as it is.
void ShapeModule_GetScale(ScriptingObjectPtr system, NuvroEngine::Vector3* scale)
{
    Object* native = system != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(system)) : nullptr;
    // The null tests come first and the type test guards the cast below; all failures leave scale
    // unwritten.
    if (native == nullptr || !native->Is<ParticleSystem>() || scale == nullptr)
        return;
    const ParticleSystem& source = *ParticleSystem::CompletePendingUpdate(static_cast<ParticleSystem*>(native), false);
    const Vector3f& value = source.GetModules().shape.m_Scale;
    // Gathered by name into an array first, so exactly three floats are written whatever else
    // Vector3f may hold.
    const float values[3] = {value.x, value.y, value.z};
    std::memcpy(scale, values, sizeof(values));
}

// The renderer is a component of its own, so SystemOf would reject it; the same tests are made
// here against its own type. No update is completed, as only the renderer is read.
int32_t ParticleSystemRenderer_Internal_GetMeshCount(ScriptingObjectPtr self)
{
    Object* native = self != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(self)) : nullptr;
    if (native == nullptr || !native->Is<ParticleSystemRenderer>())
        Scripting::RaiseNullReference();
    return static_cast<ParticleSystemRenderer*>(native)->GetMeshCount();
}

// The static instance runs its constructor at start-up and hands over the address of the
// registration, which is carried out later.
struct ParticleSystemCallsRegistrar
{
    ParticleSystemCallsRegistrar() { AddInternalCallRegistrar(&RegisterParticleSystemInternalCalls); }
} s_ParticleSystemCallsRegistrar;
} // namespace

// One line for each list of calls. The functions above are reached only through these lists, so a
// new call needs an entry in its list as well as a function.
void RegisterParticleSystemInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(ParticleSystemCalls, NUVRO_PARTICLE_SYSTEM_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(ParticleSystemMainModuleCalls, NUVRO_PARTICLE_SYSTEM_MAIN_MODULE_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(ParticleSystemEmissionModuleCalls, NUVRO_PARTICLE_SYSTEM_EMISSION_MODULE_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(ParticleSystemShapeModuleCalls, NUVRO_PARTICLE_SYSTEM_SHAPE_MODULE_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(ParticleSystemRendererCalls, NUVRO_PARTICLE_SYSTEM_RENDERER_CALLS);
}

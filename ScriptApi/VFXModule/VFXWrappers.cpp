/*
 * Carries calls on the visual-effect wrappers through to the native runtime and registers the
 * wrapper classes by name. Event attributes and spawner states hold a raw block address plus an
 * owner flag, and both release through one helper that clears the address before it frees
 * anything. Expression values funnel their typed getters through one word-based read, whose status
 * code becomes a script exception. Spawner state accessors check the address first and then
 * forward to a bound call. The manager adds or removes its camera handler on the shared camera
 * event, which leads back into the native manager.
 */
#include "ScriptApi/VFXModule/VFXWrappers.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/VFXModule/VFXEventAttributeCalls.h"
#include "ScriptApi/Calls/VFXModule/VFXExpressionValuesCalls.h"
#include "ScriptApi/Calls/VFXModule/VFXManagerCalls.h"
#include "ScriptApi/Calls/VFXModule/VFXSpawnerStateCalls.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/CameraRenderingEvent.h"

namespace NuvroEngine::Experimental::VFX
{
namespace
{
using ScriptRuntime::InternalCall;
using ScriptRuntime::ScriptCall;

// The two destroy calls have the same shape, one address in and nothing out, which lets
// ReleaseBlock take either of them.
ScriptCall<VFXEventAttributeCalls::Internal_Destroy> s_DestroyEventAttribute;
ScriptCall<VFXSpawnerStateCalls::Internal_Destroy> s_DestroySpawnerState;
ScriptCall<VFXSpawnerStateCalls::Internal_GetPlaying> s_StateGetPlaying;
ScriptCall<VFXSpawnerStateCalls::Internal_SetPlaying> s_StateSetPlaying;
ScriptCall<VFXSpawnerStateCalls::Internal_GetSpawnCount> s_StateGetSpawnCount;
ScriptCall<VFXSpawnerStateCalls::Internal_SetSpawnCount> s_StateSetSpawnCount;
ScriptCall<VFXSpawnerStateCalls::Internal_GetDeltaTime> s_StateGetDeltaTime;
ScriptCall<VFXSpawnerStateCalls::Internal_GetTotalTime> s_StateGetTotalTime;
ScriptCall<VFXExpressionValuesCalls::Internal_Read> s_ValuesRead;
ScriptCall<VFXManagerCalls::ProcessCamera> s_ProcessCamera;

// Frees an owned block once; a finaliser has no caller to hand an error to.
void ReleaseBlock(intptr_t& pointer, bool owner, InternalCall<void(intptr_t)>& destroy)
{
    // The address is cleared before the native call, so a second Release, or the finaliser after
    // Dispose, finds 0 and frees nothing, even if destroy raised. With 0x10 and owner true, the
    // first call passes 0x10 to destroy and the next one stops at the test below.
    const intptr_t released = pointer;
    pointer = 0;
    if (owner && released != 0)
        destroy(released);
}

// Destructors are noexcept by default, so a script exception that left Release would end the
// process; it is dropped here instead. Other exception types are not caught.
template<typename Wrapper>
void ReleaseInFinaliser(Wrapper& wrapper)
{
    try
    {
        wrapper.Release();
    }
    catch (const ScriptRuntime::ScriptException&)
    {
    }
}

// Builds a fresh handler on each call. Adding and removing still pair up because handlers made
// from the same static function compare as equal, so nobody has to keep the registered one.
Experimental::Rendering::CameraRenderingEvent::Event::Handler ProcessCameraHandler()
{
    return Experimental::Rendering::CameraRenderingEvent::Event::Handler(&VFXManager::ProcessCamera);
}
} // namespace

VFXEventAttribute::~VFXEventAttribute()
{
    ReleaseInFinaliser(*this);
}

void VFXEventAttribute::Release()
{
    ReleaseBlock(m_Ptr, m_Owner, s_DestroyEventAttribute);
}

Ref<VFXExpressionValues> VFXExpressionValues::CreateExpressionValuesWrapper(intptr_t pointer)
{
    Ref<VFXExpressionValues> values = ScriptRuntime::New<VFXExpressionValues>();
    values->m_Ptr = pointer;
    return values;
}

// The shared path of the typed getters. wordCount counts 32-bit words, and destination must have
// room for all of them: GetVector3 asks for 3 words and offers 12 bytes. The address travels as an
// integer, as block addresses do in the other calls.
void VFXExpressionValues::Read(int32_t nameID, int32_t wordCount, void* destination)
{
    // The runtime's answers: 0 read, 1 outside a callback, 2 no such value, 3 out of range.
    switch (s_ValuesRead(m_Ptr, nameID, wordCount, reinterpret_cast<intptr_t>(destination)))
    {
        case 0: return;
        case 1: ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "Expression values can only be read during a spawner callback.");
        case 2: ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "No value with this name id.");
        // Takes answer 3 and also any other value not listed above, so an unknown answer raises
        // rather than passing as a successful read.
        default: ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "The value lies outside the effect's values.");
    }
}

bool VFXExpressionValues::GetBool(int32_t nameID)
{
    // Read into a full word because a bool is usually narrower than the 32 bits the runtime
    // writes. Any nonzero word counts as true.
    uint32_t word = 0;
    Read(nameID, 1, &word);
    return word != 0;
}

int32_t VFXExpressionValues::GetInt(int32_t nameID)
{
    int32_t value = 0;
    Read(nameID, 1, &value);
    return value;
}

uint32_t VFXExpressionValues::GetUInt(int32_t nameID)
{
    uint32_t value = 0;
    Read(nameID, 1, &value);
    return value;
}

float VFXExpressionValues::GetFloat(int32_t nameID)
{
    float value = 0.0f;
    Read(nameID, 1, &value);
    return value;
}

Vector2 VFXExpressionValues::GetVector2(int32_t nameID)
{
    // The vector getters rely on the vector types being consecutive floats with no padding, since
    // the words are written straight over the object.
    Vector2 value{};
    Read(nameID, 2, &value);
    return value;
}

Vector3 VFXExpressionValues::GetVector3(int32_t nameID)
{
    Vector3 value{};
    Read(nameID, 3, &value);
    return value;
}

Vector4 VFXExpressionValues::GetVector4(int32_t nameID)
{
    Vector4 value{};
    Read(nameID, 4, &value);
    return value;
}

VFXSpawnerState::~VFXSpawnerState()
{
    ReleaseInFinaliser(*this);
}

Ref<VFXSpawnerState> VFXSpawnerState::CreateSpawnerStateWrapper()
{
    Ref<VFXSpawnerState> state = ScriptRuntime::New<VFXSpawnerState>();
    // The class gives neither field an initial value, and the finaliser reads both, so they are
    // set before the wrapper is handed out.
    state->m_Ptr = 0;
    state->m_Owner = false;
    return state;
}

void VFXSpawnerState::SetWrapValue(intptr_t pointer)
{
    // Checked before the assignment: overwriting the address of an owned block would lose the only
    // copy held here, and the block could not be freed through this wrapper. Release leaves
    // m_Owner set, so a disposed owning state still refuses.
    if (m_Owner)
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "A spawner state that owns its data cannot wrap another.");
    m_Ptr = pointer;
}

void VFXSpawnerState::Release()
{
    ReleaseBlock(m_Ptr, m_Owner, s_DestroySpawnerState);
}

namespace
{
// Returns the address so that the check can sit inside the argument list and raise before the
// native call is made. Only 0 counts as unavailable, which is what Release leaves behind.
intptr_t CheckedState(intptr_t pointer)
{
    if (pointer == 0)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "The spawner state is no longer available.");
    return pointer;
}
} // namespace

bool VFXSpawnerState::get_playing()
{
    return s_StateGetPlaying(CheckedState(m_Ptr));
}

void VFXSpawnerState::set_playing(bool playing)
{
    s_StateSetPlaying(CheckedState(m_Ptr), playing);
}

float VFXSpawnerState::get_spawnCount()
{
    return s_StateGetSpawnCount(CheckedState(m_Ptr));
}

void VFXSpawnerState::set_spawnCount(float count)
{
    s_StateSetSpawnCount(CheckedState(m_Ptr), count);
}

float VFXSpawnerState::get_deltaTime()
{
    return s_StateGetDeltaTime(CheckedState(m_Ptr));
}

float VFXSpawnerState::get_totalTime()
{
    return s_StateGetTotalTime(CheckedState(m_Ptr));
}

void VFXManager::RegisterPerCameraCallback()
{
    // Nothing guards against repeats: two registrations make ProcessCamera run twice for each
    // camera event.
    Experimental::Rendering::CameraRenderingEvent::Add(ProcessCameraHandler());
}

void VFXManager::UnregisterPerCameraCallback()
{
    Experimental::Rendering::CameraRenderingEvent::Remove(ProcessCameraHandler());
}

void VFXManager::ProcessCamera(Ref<Camera> camera)
{
    // A null Ref yields a null pointer, which is passed on rather than rejected.
    s_ProcessCamera(camera.Get());
}
} // namespace NuvroEngine::Experimental::VFX

using NuvroEngine::Experimental::VFX::Ref;
using NuvroEngine::Experimental::VFX::VFXEventAttribute;
using NuvroEngine::Experimental::VFX::VFXExpressionValues;
using NuvroEngine::Experimental::VFX::VFXManager;
using NuvroEngine::Experimental::VFX::VFXSpawnerCallbacks;
using NuvroEngine::Experimental::VFX::VFXSpawnerState;
using NuvroEngine::Experimental::VFX::VisualEffect;
namespace
{
constexpr const char* kVFXModule = "NuvroEngine.VFXModule.dll";
constexpr const char* kVFXNamespace = "NuvroEngine.Experimental.VFX";
} // namespace

NUVRO_SCRIPT_CLASS(VFXEventAttribute, ScriptRuntime::Object, kVFXModule, kVFXNamespace, "VFXEventAttribute")
{
    c.Field("m_Ptr", &VFXEventAttribute::m_Ptr);
    c.Field("m_Owner", &VFXEventAttribute::m_Owner);
    c.Method("Release", &VFXEventAttribute::Release);
    c.Method("Dispose", &VFXEventAttribute::Dispose);
}
// Read is left out of the registered methods because it takes a raw destination address; scripts
// reach it through the typed getters.
NUVRO_SCRIPT_CLASS(VFXExpressionValues, ScriptRuntime::Object, kVFXModule, kVFXNamespace, "VFXExpressionValues")
{
    c.Field("m_Ptr", &VFXExpressionValues::m_Ptr);
    c.Method("CreateExpressionValuesWrapper", &VFXExpressionValues::CreateExpressionValuesWrapper);
    c.Method("GetBool", &VFXExpressionValues::GetBool);
    c.Method("GetInt", &VFXExpressionValues::GetInt);
    c.Method("GetUInt", &VFXExpressionValues::GetUInt);
    c.Method("GetFloat", &VFXExpressionValues::GetFloat);
    c.Method("GetVector2", &VFXExpressionValues::GetVector2);
    c.Method("GetVector3", &VFXExpressionValues::GetVector3);
    c.Method("GetVector4", &VFXExpressionValues::GetVector4);
}
// The accessors are registered under their get_ and set_ names. deltaTime and totalTime have no
// setter, so scripts can only read them.
NUVRO_SCRIPT_CLASS(VFXSpawnerState, ScriptRuntime::Object, kVFXModule, kVFXNamespace, "VFXSpawnerState")
{
    c.Field("m_Ptr", &VFXSpawnerState::m_Ptr);
    c.Field("m_Owner", &VFXSpawnerState::m_Owner);
    c.Method("CreateSpawnerStateWrapper", &VFXSpawnerState::CreateSpawnerStateWrapper);
    c.Method("SetWrapValue", &VFXSpawnerState::SetWrapValue);
    c.Method("Release", &VFXSpawnerState::Release);
    c.Method("Dispose", &VFXSpawnerState::Dispose);
    c.Method("get_playing", &VFXSpawnerState::get_playing);
    c.Method("set_playing", &VFXSpawnerState::set_playing);
    c.Method("get_spawnCount", &VFXSpawnerState::get_spawnCount);
    c.Method("set_spawnCount", &VFXSpawnerState::set_spawnCount);
    c.Method("get_deltaTime", &VFXSpawnerState::get_deltaTime);
    c.Method("get_totalTime", &VFXSpawnerState::get_totalTime);
}
NUVRO_SCRIPT_CLASS(VisualEffect, NuvroEngine::Behaviour, kVFXModule, kVFXNamespace, "VisualEffect") {}
// The three callbacks have no function pointer to register, so their signatures are spelled out
// here. Keep the parameter order of state, values and effect in step with the virtual methods of
// the class.
NUVRO_SCRIPT_CLASS(VFXSpawnerCallbacks, NuvroEngine::ScriptableObject, kVFXModule, kVFXNamespace, "VFXSpawnerCallbacks")
{
    c.Method(".ctor", &VFXSpawnerCallbacks::ctor);
    c.AbstractMethod<void, Ref<VFXSpawnerState>, Ref<VFXExpressionValues>, Ref<VisualEffect>>("OnPlay");
    c.AbstractMethod<void, Ref<VFXSpawnerState>, Ref<VFXExpressionValues>, Ref<VisualEffect>>("OnUpdate");
    c.AbstractMethod<void, Ref<VFXSpawnerState>, Ref<VFXExpressionValues>, Ref<VisualEffect>>("OnStop");
}
NUVRO_SCRIPT_CLASS(VFXManager, ScriptRuntime::Object, kVFXModule, kVFXNamespace, "VFXManager")
{
    c.Method("RegisterPerCameraCallback", &VFXManager::RegisterPerCameraCallback);
    c.Method("UnregisterPerCameraCallback", &VFXManager::UnregisterPerCameraCallback);
    c.Method("ProcessCamera", &VFXManager::ProcessCamera);
}

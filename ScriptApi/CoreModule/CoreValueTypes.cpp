// Value types and data classes of the core module that the engine looks up by name:
// gradients, sprite bones, notifications, the player loop's
// system record, the wrappers of the rendering playables and the stand-in object of a
// script that failed to load. Classes over a native object keep its address in m_Ptr; gradients
// create their native value in their constructor and free it when they die.

#include <cstdint>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/GradientCalls.h"
#include "ScriptApi/CoreModule/ComponentAttributes.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/Gradient.h"
#include "ScriptApi/CoreModule/Playables.h"
#include "ScriptApi/CoreModule/Screen.h"

namespace NuvroEngine
{
// What a behaviour or scriptable object whose script could not be loaded shows scripts.
class FailedToLoadScriptObject : public Object
{
};
} // namespace NuvroEngine

namespace NuvroEngine::iOS
{
class LocalNotification : public ScriptRuntime::Object
{
public:
    intptr_t m_Ptr;
};

class RemoteNotification : public ScriptRuntime::Object
{
public:
    intptr_t m_Ptr;
};
} // namespace NuvroEngine::iOS

namespace NuvroEngine::Experimental::U2D
{
struct SpriteBone
{
    Ref<System::String> m_Name;
    int32_t m_ParentId;
    float m_Length;
};
} // namespace NuvroEngine::Experimental::U2D

namespace NuvroEngine::Experimental::LowLevel
{
// One system of the player loop as the engine hands the loop to scripts.
struct PlayerLoopSystemInternal
{
    Ref<ScriptRuntime::Object> type;
    intptr_t updateFunction;
    intptr_t loopConditionFunction;
    int32_t numSubSystems;
};
} // namespace NuvroEngine::Experimental::LowLevel


namespace NuvroEngine::Experimental::Playables
{
struct TexturePlayableOutput
{
    NuvroEngine::Playables::PlayableOutputHandle m_Handle;
};
} // namespace NuvroEngine::Experimental::Playables

#define NUVRO_CORE_VALUE(Type, nameSpace, name) NUVRO_SCRIPT_STRUCT(Type, "NuvroEngine.CoreModule.dll", nameSpace, name)

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
ScriptCall<GradientCalls::Init> s_CreateGradient;
ScriptCall<GradientCalls::Internal_Equals> s_GradientEquals;

// A finaliser never throws: without the engine's call the native value is left to it.
template<typename Argument>
void CallFinalizer(const char* name, Argument argument)
{
    if (const void* function = ScriptRuntime::FindInternalCall(name, ScriptRuntime::InternalCallSignature<void(Argument)>()))
        reinterpret_cast<void (*)(Argument)>(const_cast<void*>(function))(argument);
}
} // namespace

void Gradient::ctor()
{
    m_Ptr = s_CreateGradient();
}

bool Gradient::Equals(ScriptRuntime::Object* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    return ScriptRuntime::GetObjectClass(other) == ScriptRuntime::GetObjectClass(this) && Equals(static_cast<Gradient*>(other));
}

bool Gradient::Equals(Gradient* other)
{
    if (other == nullptr)
        return false;
    if (other == this || other->m_Ptr == m_Ptr)
        return true;
    return s_GradientEquals(this, other->m_Ptr);
}

int32_t Gradient::GetHashCode() const
{
    const uint64_t bits = static_cast<uint64_t>(m_Ptr);
    return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
}

Gradient::~Gradient()
{
    if (m_Ptr != 0)
        CallFinalizer<ScriptRuntime::Object*>("NuvroEngine.Gradient::Cleanup", this);
}

} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::Gradient, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Gradient")
{
    c.Field("m_Ptr", &NuvroEngine::Gradient::m_Ptr);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::FailedToLoadScriptObject, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "FailedToLoadScriptObject") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::iOS::LocalNotification, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.iOS", "LocalNotification")
{
    c.Field("m_Ptr", &NuvroEngine::iOS::LocalNotification::m_Ptr);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::iOS::RemoteNotification, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.iOS", "RemoteNotification")
{
    c.Field("m_Ptr", &NuvroEngine::iOS::RemoteNotification::m_Ptr);
}
NUVRO_CORE_VALUE(NuvroEngine::Experimental::U2D::SpriteBone, "NuvroEngine.Experimental.U2D", "SpriteBone")
{
    using NuvroEngine::Experimental::U2D::SpriteBone;
    c.Field("m_Name", &SpriteBone::m_Name);
    c.Field("m_ParentId", &SpriteBone::m_ParentId);
    c.Field("m_Length", &SpriteBone::m_Length);
}
NUVRO_CORE_VALUE(NuvroEngine::Experimental::LowLevel::PlayerLoopSystemInternal, "NuvroEngine.Experimental.LowLevel", "PlayerLoopSystemInternal")
{
    using NuvroEngine::Experimental::LowLevel::PlayerLoopSystemInternal;
    c.Field("type", &PlayerLoopSystemInternal::type);
    c.Field("updateFunction", &PlayerLoopSystemInternal::updateFunction);
    c.Field("loopConditionFunction", &PlayerLoopSystemInternal::loopConditionFunction);
    c.Field("numSubSystems", &PlayerLoopSystemInternal::numSubSystems);
}
NUVRO_CORE_VALUE(NuvroEngine::Experimental::Playables::CameraPlayable, "NuvroEngine.Experimental.Playables", "CameraPlayable")
{
    c.Field("m_Handle", &NuvroEngine::Experimental::Playables::CameraPlayable::m_Handle);
}
NUVRO_CORE_VALUE(NuvroEngine::Experimental::Playables::MaterialEffectPlayable, "NuvroEngine.Experimental.Playables", "MaterialEffectPlayable")
{
    c.Field("m_Handle", &NuvroEngine::Experimental::Playables::MaterialEffectPlayable::m_Handle);
}
NUVRO_CORE_VALUE(NuvroEngine::Experimental::Playables::TextureMixerPlayable, "NuvroEngine.Experimental.Playables", "TextureMixerPlayable")
{
    c.Field("m_Handle", &NuvroEngine::Experimental::Playables::TextureMixerPlayable::m_Handle);
}
NUVRO_CORE_VALUE(NuvroEngine::Experimental::Playables::TexturePlayableOutput, "NuvroEngine.Experimental.Playables", "TexturePlayableOutput")
{
    c.Field("m_Handle", &NuvroEngine::Experimental::Playables::TexturePlayableOutput::m_Handle);
}

#include "Modules/Audio/Bindings/AudioBindings.h"

#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/AudioPluginEffect.h"
#include "Modules/Audio/AudioSource.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// The source of a component wrapper; a destroyed or missing one raises the null
// reference every instance call raises.
AudioSource& SourceOf(ScriptingObjectPtr self)
{
    Object* native = self != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(self)) : nullptr;
    if (native == nullptr || !native->Is<AudioSource>())
        Scripting::RaiseNullReference();
    return *static_cast<AudioSource*>(native);
}

AudioClip& ClipOf(ScriptingObjectPtr self)
{
    Object* native = self != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(self)) : nullptr;
    if (native == nullptr || !native->Is<AudioClip>())
        Scripting::RaiseNullReference();
    return *static_cast<AudioClip*>(native);
}

ScriptingObjectPtr AudioSource_get_clip(ScriptingObjectPtr self)
{
    return Scripting::GetScriptingWrapper(SourceOf(self).GetAudioClip());
}

bool AudioClip_get_ambisonic(ScriptingObjectPtr self)
{
    return ClipOf(self).m_Ambisonic;
}

// The listener the audio manager hears through (the one enabled last); null without one.
ScriptingObjectPtr AudioExtensionManager_GetAudioListener()
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioListener* listener = manager != nullptr ? dynamic_cast<AudioListener*>(manager->GetActiveListener()) : nullptr;
    return Scripting::GetScriptingWrapper(listener);
}

bool AudioSource_get_spatializeInternal(ScriptingObjectPtr self)
{
    return SourceOf(self).m_Spatialize;
}

// Without an audio manager (audio off) there is no plug-in: the names are empty.
ScriptingObjectPtr AudioSettings_GetSpatializerPluginName()
{
    AudioManager* manager = GetAudioManagerPtr();
    return Scripting::NewString(manager != nullptr ? manager->GetSpatializerPluginName().c_str() : "");
}

ScriptingObjectPtr AudioSettings_GetAmbisonicDecoderPluginName()
{
    AudioManager* manager = GetAudioManagerPtr();
    return Scripting::NewString(manager != nullptr ? manager->GetAmbisonicDecoderPluginName(uint32_t(kAudioEffectDefinitionFlagAmbisonicDecoder)).c_str() : "");
}

const InternalCallEntry kAudioCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.AudioSource::get_clip()", AudioSource_get_clip),
    NUVRO_INTERNAL_CALL("NuvroEngine.AudioSource::get_spatializeInternal()", AudioSource_get_spatializeInternal),
    NUVRO_INTERNAL_CALL("NuvroEngine.AudioClip::get_ambisonic()", AudioClip_get_ambisonic),
    NUVRO_INTERNAL_CALL("NuvroEngine.AudioExtensionManager::GetAudioListener()", AudioExtensionManager_GetAudioListener),
    NUVRO_INTERNAL_CALL("NuvroEngine.AudioSettings::GetSpatializerPluginName()", AudioSettings_GetSpatializerPluginName),
    NUVRO_INTERNAL_CALL("NuvroEngine.AudioSettings::GetAmbisonicDecoderPluginName()", AudioSettings_GetAmbisonicDecoderPluginName),
};

struct AudioCallsRegistrar
{
    AudioCallsRegistrar() { AddInternalCallRegistrar(&RegisterAudioInternalCalls); }
} s_AudioCallsRegistrar;
} // namespace

void RegisterAudioInternalCalls()
{
    RegisterInternalCalls(kAudioCalls, sizeof(kAudioCalls) / sizeof(kAudioCalls[0]));
}

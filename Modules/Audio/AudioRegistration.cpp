// The audio module's registration: its classes, and its start and end with the engine.

#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioFilter.h"
#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/AudioMixer.h"
#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/AudioReverbZone.h"
#include "Modules/Audio/AudioSource.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_AudioModuleDescriptor = {"Audio", false};
} // namespace

void RegisterAudioClasses()
{
    // The other audio classes join as they are built.
    RegisterAudioManagerClass();
    RegisterAudioClipClasses();
    RegisterAudioReverbZoneClass();
    RegisterAudioFilterClasses();
    RegisterAudioListenerClasses();
    RegisterAudioSourceClass();
    RegisterAudioMixerClasses();
}

void RegisterAudioModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_AudioModuleDescriptor);
    registry.moduleInitialize.Register(&AudioModule::Initialize);
    registry.moduleCleanup.Register(&AudioModule::Cleanup);
}

namespace
{
void RegisterAudio(ModuleCallbackRegistry& registry)
{
    RegisterAudioModule(registry);
    RegisterAudioClasses();
}

ModuleDeclaration s_AudioDeclaration("Audio", &RegisterAudio);
} // namespace

/*
 * Keeps an audio source's mute in step with a stored preference. Start finds the source, applies
 * the preference and then subscribes Apply to the sound player's changes; OnDestroy takes the same
 * delegate off again. Apply reads the preference anew each time, so the event needs to carry no
 * value.
 */
#include "Game/Core/Helpers/DisplayBehaviours.h"

#include <string>

#include "Game/Core/Services/SoundPlayer.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

void AudioMuteByPreference::Start()
{
    source = GetComponent<NuvroEngine::AudioSource>();
    // Applied before the player is looked up, so the stored mute holds even when there is no
    // player to follow.
    Apply();
    if (Ref<SoundPlayer> player = SoundPlayer::Instance(); player != nullptr)
        player->MuteChanged.Add(ScriptRuntime::Delegate<void()>(this, &AudioMuteByPreference::Apply));
}

void AudioMuteByPreference::Apply()
{
    static const char* const groups[] = {SoundPlayer::kMusicGroup, SoundPlayer::kEffectsGroup, SoundPlayer::kVoiceGroup};
    // Also keeps the index inside the three groups.
    if (channel < 0 || channel > 2)
        return;
    const std::string key = SoundPlayer::MuteKey(groups[channel]);
    // A preference never stored reads as 0, which unmutes.
    source->set_mute(NuvroEngine::PlayerPrefs::GetInt(System::String::New(key), 0) == 1);
}

void AudioMuteByPreference::OnDestroy()
{
    if (Ref<SoundPlayer> player = SoundPlayer::Instance(); player != nullptr)
        player->MuteChanged.Remove(ScriptRuntime::Delegate<void()>(this, &AudioMuteByPreference::Apply));
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::AudioMuteByPreference, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "AudioMuteByPreference")
{
    using Game::Core::AudioMuteByPreference;
    c.Field("channel", &AudioMuteByPreference::channel);
    c.Field("source", &AudioMuteByPreference::source);
    c.Method("Start", &AudioMuteByPreference::Start);
    c.Method("Apply", &AudioMuteByPreference::Apply);
    c.Method("OnDestroy", &AudioMuteByPreference::OnDestroy);
}

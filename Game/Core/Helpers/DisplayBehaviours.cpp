#include "Game/Core/Helpers/DisplayBehaviours.h"

#include <algorithm>
#include <string>

#include "Game/Core/Services/SoundPlayer.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

void LoopingScroller::Update()
{
    NuvroEngine::Vector3 position = target->localPosition();
    const float step = unscaledTime ? std::min(kLongestUnscaledStep, NuvroEngine::Time::unscaledDeltaTime()) : NuvroEngine::Time::deltaTime();
    float& coordinate = horizontal ? position.x : position.y;
    coordinate += speed * step;
    if (speed < 0.0f && coordinate <= 0.0f)
        coordinate += length;
    else if (speed > 0.0f && coordinate >= length)
        coordinate -= length;
    target->set_localPosition(position);
}

void AudioMuteByPreference::Start()
{
    source = GetComponent<NuvroEngine::AudioSource>();
    Apply();
    if (Ref<SoundPlayer> player = SoundPlayer::Instance(); player != nullptr)
        player->MuteChanged.Add(ScriptRuntime::Delegate<void()>(this, &AudioMuteByPreference::Apply));
}

void AudioMuteByPreference::Apply()
{
    static const char* const groups[] = {SoundPlayer::kMusicGroup, SoundPlayer::kEffectsGroup, SoundPlayer::kVoiceGroup};
    if (channel < 0 || channel > 2)
        return;
    const std::string key = SoundPlayer::MuteKey(groups[channel]);
    source->set_mute(NuvroEngine::PlayerPrefs::GetInt(System::String::New(key), 0) == 1);
}

void AudioMuteByPreference::OnDestroy()
{
    if (Ref<SoundPlayer> player = SoundPlayer::Instance(); player != nullptr)
        player->MuteChanged.Remove(ScriptRuntime::Delegate<void()>(this, &AudioMuteByPreference::Apply));
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::LoopingScroller, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "LoopingScroller")
{
    using Game::Core::LoopingScroller;
    c.Field("length", &LoopingScroller::length);
    c.Field("speed", &LoopingScroller::speed);
    c.Field("horizontal", &LoopingScroller::horizontal);
    c.Field("unscaledTime", &LoopingScroller::unscaledTime);
    c.Field("target", &LoopingScroller::target);
    c.Method("Update", &LoopingScroller::Update);
}

NUVRO_SCRIPT_CLASS(Game::Core::AudioMuteByPreference, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "AudioMuteByPreference")
{
    using Game::Core::AudioMuteByPreference;
    c.Field("channel", &AudioMuteByPreference::channel);
    c.Field("source", &AudioMuteByPreference::source);
    c.Method("Start", &AudioMuteByPreference::Start);
    c.Method("Apply", &AudioMuteByPreference::Apply);
    c.Method("OnDestroy", &AudioMuteByPreference::OnDestroy);
}

// The scene controller's music, pause and voices. One clip plays at a time on one of the
// two music sources, the one whose object is active; a new clip cuts over or cross-fades
// to the other source. The zone's clip comes from the zone music table by the zone and
// the half of the day. Pausing stops the game clock and turns the music down (the HUD's
// menu and map buttons are shown or hidden on their own); voices are
// kept with the clip each played when it was tracked, so that a reused or stopped source
// counts as finished.

#include "Game/Map/GameContext.h"

#include <algorithm>
#include <vector>

#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapTuning.h"
#include "Game/Map/ZoneMusicTable.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Map
{
using NuvroEngine::AudioClip;
using NuvroEngine::AudioSource;
using ScriptRuntime::Ref;

namespace
{
// Without a manager no transition counts as running, so zone music may start.
bool TitleTransitionRuns()
{
    const Game::FrontEnd::ITitleTransitionManager* manager = Game::FrontEnd::ITitleTransitionManager::Instance();
    return manager != nullptr && manager->IsTransitioning();
}

// Asks for the state in the hierarchy, so an object under an inactive parent counts as inactive
// even if its own switch is on.
bool ObjectActive(const Ref<NuvroEngine::GameObject>& object)
{
    return object != nullptr && object->activeInHierarchy();
}
} // namespace

// Source B is taken as the active one whenever this is false, also when neither object is active.
bool GameContext::MusicSourceAIsActive() const
{
    return ObjectActive(MusicObjectA);
}

// A null clip, or the one already current, is ignored, so callers may ask for the same music
// repeatedly without restarting it.
void GameContext::PlayMusic(Ref<AudioClip> clip, bool crossfade)
{
    if (clip == nullptr || clip.Get() == CurrentMusic.Get())
        return;
    // An earlier fade is stopped first; otherwise two routines would write the volumes of the same
    // sources.
    StopCoroutine(System::String::New(kCrossfadeRoutine));
    if (crossfade)
        StartCoroutine(System::String::New(kCrossfadeRoutine), clip);
    else
    {
        const bool fromA = MusicSourceAIsActive();
        const Ref<AudioSource>& active = fromA ? MusicSourceA : MusicSourceB;
        const Ref<AudioSource>& idle = fromA ? MusicSourceB : MusicSourceA;
        active->Stop();
        (fromA ? MusicObjectA : MusicObjectB)->SetActive(false);
        (fromA ? MusicObjectB : MusicObjectA)->SetActive(true);
        idle->set_clip(clip);
        idle->set_volume(MusicVolume);
        idle->Play();
    }
    // Set at once, even when a fade has only begun, so a repeated request for the incoming clip
    // does not start the fade again.
    CurrentMusic = clip;
}

// Without tuning or a table the current music plays on. A zone for which the table gives no clip
// ends the same way, through the null check in PlayMusic.
void GameContext::PlayZoneMusic(bool crossfade)
{
    MapTuning* tuning = MapTuning::Installed();
    Ref<ZoneMusicTable> table = tuning != nullptr ? tuning->ZoneMusic() : nullptr;
    if (table == nullptr)
        return;
    PlayMusic(table->Load(CurrentZone, GameEvents::FirstHalfOfDay()), crossfade);
}

void GameContext::ResumeZoneMusic()
{
    if (!TitleTransitionRuns())
        PlayZoneMusic(true);
}

void GameContext::StopMusic()
{
    MusicSourceA->Stop();
    MusicSourceB->Stop();
}

void GameContext::FadeOutMusic(float seconds)
{
    // The callback holds a reference to the controller, which keeps it alive until the fade is
    // over.
    Tweening::Fade(MusicSourceA, 0.0f, seconds)->OnComplete([self = Ref<GameContext>(this)] { self->StopMusicSourceA(); });
    Tweening::Fade(MusicSourceB, 0.0f, seconds)->OnComplete([self = Ref<GameContext>(this)] { self->StopMusicSourceB(); });
    // Forgetting the clip lets the next request start music again, even if it names the one that
    // was just faded out.
    CurrentMusic = nullptr;
}

void GameContext::StopMusicSourceA()
{
    MusicSourceA->Stop();
}

void GameContext::StopMusicSourceB()
{
    MusicSourceB->Stop();
}

namespace
{
// The member pointer picks the button, so one set of checks serves both. A missing or destroyed
// HUD or button is passed over without effect.
void SetHudButtonActive(Ref<NuvroEngine::GameObject> GameHud::* button, bool visible)
{
    Ref<GameHud> hud = GameHud::Instance();
    if (!NuvroEngine::Object::op_Implicit(hud.Get()))
        return;
    const Ref<NuvroEngine::GameObject>& object = hud.Get()->*button;
    if (NuvroEngine::Object::op_Implicit(object.Get()))
        object->SetActive(visible);
}
} // namespace

void GameContext::SetMenuButtonVisible(bool visible)
{
    SetHudButtonActive(&GameHud::primaryButton, visible);
}

void GameContext::SetMapButtonVisible(bool visible)
{
    SetHudButtonActive(&GameHud::secondaryButton, visible);
}

void GameContext::SetPaused(bool paused)
{
    // The clock is saved before time stops.
    if (paused)
        GameEvents::SaveClock(true);
    NuvroEngine::Time::set_timeScale(paused ? 0.0f : 1.0f);
    // Kept in a field and not only written to the sources, because a clip started while paused and
    // a running cross-fade both take their target volume from it.
    MusicVolume = paused ? kPausedVolume : 1.0f;
    MusicSourceA->set_volume(MusicVolume);
    MusicSourceB->set_volume(MusicVolume);
    if (paused)
        if (Ref<GameHud> hud = GameHud::Instance(); hud != nullptr && hud->pausePanel != nullptr)
            hud->pausePanel->SetActive(true);
    // With KeepCameraInput set, the camera's input is left as it is both on pausing and on
    // resuming.
    if (!KeepCameraInput)
        TouchCamera->set_InputEnabled(!paused);
}

void GameContext::TrackVoice(Ref<AudioSource> source)
{
    if (source == nullptr)
        return;
    if (Voices.Get() == nullptr)
        Voices = ScriptRuntime::New<VoiceTable>();
    // Pruning has to come before the lookup: a source tracked with one clip and now holding
    // another is dropped here, and can then be entered again with its new clip. Otherwise its old
    // entry would stay.
    PruneVoices();
    if (!Voices->ContainsKey(source))
        Voices->Set(source, source->clip());
}

// An entry stays only while its source plays the clip it was tracked with. If it was tracked with
// one clip and now plays a second, the first voice counts as over although the source still
// sounds.
void GameContext::PruneVoices()
{
    if (Voices.Get() == nullptr || Voices->Count() == 0)
        return;
    // Finished sources are collected first, because removing them from the table while walking its
    // entries would disturb the walk.
    std::vector<Ref<AudioSource>> finished;
    for (const VoiceTable::Entry& entry : Voices->Entries())
        if (entry.key == nullptr || !entry.key->isPlaying() || entry.key->clip().Get() != entry.value.Get())
            finished.push_back(entry.key);
    for (const Ref<AudioSource>& source : finished)
        Voices->Remove(source);
}

void GameContext::StopVoices()
{
    if (Voices.Get() == nullptr)
        return;
    for (const VoiceTable::Entry& entry : Voices->Entries())
        if (entry.key != nullptr)
            entry.key->Stop();
    // The stopped sources no longer play, so this empties them out of the table.
    PruneVoices();
}

bool GameContext::IsVoicePlaying()
{
    // Pruned first, so a source reused for another clip does not count as a voice still playing.
    PruneVoices();
    if (Voices.Get() == nullptr)
        return false;
    for (const VoiceTable::Entry& entry : Voices->Entries())
        if (entry.key != nullptr && entry.key->isPlaying())
            return true;
    return false;
}

// The current source fades from its present volume to silence while the other rises to
// MusicVolume. Which is which is settled once at the start, since both objects are active during
// the fade.
ScriptRuntime::IEnumerator GameContext::CrossfadeMusicRoutine(Ref<AudioClip> clip)
{
    const bool fromA = MusicSourceAIsActive();
    Ref<AudioSource> outgoing = fromA ? MusicSourceA : MusicSourceB;
    Ref<AudioSource> incoming = fromA ? MusicSourceB : MusicSourceA;
    Ref<NuvroEngine::GameObject> outgoingObject = fromA ? MusicObjectA : MusicObjectB;
    Ref<NuvroEngine::GameObject> incomingObject = fromA ? MusicObjectB : MusicObjectA;
    float elapsed = 0.0f;
    const float duration = kCrossfadeSeconds;
    float progress = 0.0f;
    // Starting from the real volume avoids a jump when the source is not at full volume: from 0.8,
    // a quarter of the way gives 0.6.
    const float startVolume = outgoing->volume();
    if (!outgoing->isPlaying())
        outgoing->Play();
    incomingObject->SetActive(true);
    incoming->set_clip(clip);
    incoming->set_volume(0.0f);
    incoming->Play();
    while (progress < 1.0f)
    {
        // Unscaled, so that the fade runs on while the map is paused.
        elapsed = std::min(elapsed + NuvroEngine::Time::unscaledDeltaTime(), duration);
        progress = elapsed / duration;
        outgoing->set_volume(startVolume + (0.0f - startVolume) * progress);
        // MusicVolume is read anew each frame, so pausing in the middle of a fade also lowers the
        // incoming clip's target.
        incoming->set_volume(MusicVolume * progress);
        co_yield nullptr;
    }
    // Switched off only now; from here on the incoming source is the one that counts as active.
    outgoingObject->SetActive(false);
}

void GameContext::EndEncounterMusic()
{
    StartCoroutine(System::String::New(kReleaseEncounterMusicRoutine));
}

// Fades to the zone's music first and waits before letting the encounter's clip go, so that it is
// not unloaded at the moment the fade begins.
ScriptRuntime::IEnumerator GameContext::ReleaseEncounterMusicRoutine()
{
    PlayZoneMusic(true);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kEncounterMusicReleaseSeconds);
    if (EncounterMusic == nullptr)
        co_return;
    // Both sources are checked, as either may hold the clip, and the reference is cleared before
    // the asset behind it is unloaded.
    for (const Ref<AudioSource>* source : {&MusicSourceA, &MusicSourceB})
        if ((*source)->clip().Get() == EncounterMusic.Get())
            (*source)->set_clip(nullptr);
    NuvroEngine::Resources::UnloadAsset(EncounterMusic);
}
} // namespace Game::Map

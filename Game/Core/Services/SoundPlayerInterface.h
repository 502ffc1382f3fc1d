#pragma once
// What the game's sound player offers its callers: a play by resource name into a group
// with an id, loop, replay-interval, caching, volume and delay settings. Callers reach the
// one player through Instance(), which is null while none is installed (before the game's
// player is first made, or when the application is quitting).

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
enum class SoundGroup : int32_t
{
    MusicGroup = 0,
    EffectsGroup = 1,
    VoiceGroup = 2,
};

struct SoundPlayRequest
{
    std::string name;
    SoundGroup group = SoundGroup::EffectsGroup;
    std::string id;
    bool loop = false;
    bool ignoreInterval = false;
    bool cache = true;
    float volume = 1.0f;
    float delay = 0.0f;
};

class ISoundPlayer
{
public:
    virtual ~ISoundPlayer() = default;
    virtual void Play(const SoundPlayRequest& request) = 0;
    // Stops every sound the player plays.
    virtual void StopAll() {}
    // Stops every source playing the named sound.
    virtual void StopClip(const std::string& name) { (void)name; }
    // Fades out, over the seconds, the sound played under the id (a request's id).
    virtual void FadeOutNamed(const std::string& id, float seconds)
    {
        (void)id;
        (void)seconds;
    }

    // The installed player, or null.
    static ISoundPlayer* Instance();
    // Installs the player (null removes it); the caller keeps ownership.
    static void SetInstance(ISoundPlayer* player);
};

// A one-shot effect sound: the effects group, empty id, loop and ignore-interval off,
// caching on, volume 1.0 and no delay. With no player installed it makes the game's
// SoundPlayer and plays through it; it raises the null-reference error only when that
// player can no longer be made (the application quitting or the player destroyed).
void PlayOneShotEffect(const std::string& name);
} // namespace Game::Core

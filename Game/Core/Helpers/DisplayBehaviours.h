#pragma once
// Two small behaviours that scenes attach to objects: a scroller that moves a transform
// along one local axis at a constant speed and wraps it around a length, and a muter that
// mutes the audio source beside it by the preference of one sound channel and follows the
// sound player's mute changes.

#include <cstdint>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine
{
class AudioSource;
class Transform;
} // namespace NuvroEngine

namespace Game::Core
{
class LoopingScroller : public NuvroEngine::NovaBehaviour
{
public:
    // The longest real frame an unscaled scroller moves by, so a hitch does not jump it.
    static constexpr float kLongestUnscaledStep = 0.03f;

    void Update();

    float length;
    // Units per second, signed.
    float speed;
    bool horizontal;
    bool unscaledTime;
    ScriptRuntime::Ref<NuvroEngine::Transform> target;
};

class AudioMuteByPreference : public NuvroEngine::NovaBehaviour
{
public:
    void Start();
    // Mutes the source exactly when the channel's preference is 1; channels other than
    // 0 (music), 1 (effects) and 2 (voice) change nothing.
    void Apply();
    void OnDestroy();

    int32_t channel;
    ScriptRuntime::Ref<NuvroEngine::AudioSource> source;
};
} // namespace Game::Core

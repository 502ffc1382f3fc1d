#pragma once
// The imported animation as the game ships it: a scriptable asset with the length of one
// pass, its frame count and the clip the reader built. Its object name identifies it in
// the playback component's cache.

#include <cstdint>
#include <memory>

#include "Game/Core/SpriteAnimation/SpriteAnimationData.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Core
{
class SpriteAnimationAsset : public NuvroEngine::ScriptableObject
{
public:
    void ctor() { AssetOption = 4; }

    SpriteAnimationClip* Clip() const { return m_Clip.get(); }
    void SetClip(std::shared_ptr<SpriteAnimationClip> clip) { m_Clip = std::move(clip); }
    int32_t LastFrame() const { return FrameCount - 1; }

    float Length;
    int32_t FrameCount;
    int32_t AssetOption;
    std::shared_ptr<SpriteAnimationClip> m_Clip;
};
} // namespace Game::Core

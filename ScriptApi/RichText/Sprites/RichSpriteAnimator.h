#pragma once
// Animated inline sprites: the behaviour a text adds to its own object when a sprite tag
// asks for an animation. It runs one coroutine per animated character index that steps
// that character's quad through a run of the sprite asset's sprites at a frame rate,
// rewriting the quad's four positions and UVs in the text's mesh buffer and handing the
// mesh to the text for its renderer.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace RichText
{
class RichTextBase;
class RichSpriteAsset;

class RichSpriteAnimator : public NuvroEngine::NovaBehaviour
{
public:
    using AnimationMap = System::Collections::Generic::Dictionary<int32_t, bool>;

    void ctor();
    void Awake();

    // Nothing when the character is animated already; else its animation starts. A
    // negative frame rate plays from `start` downward and wraps to `end`; `end` past the
    // asset's last sprite plays up to that one.
    void StartSpriteAnimation(int32_t currentCharacter, ScriptRuntime::Ref<RichSpriteAsset> spriteAsset, int32_t start, int32_t end, int32_t framerate);
    // Stops every animation of the behaviour.
    void StopSpriteAnimations();
    bool IsAnimating(int32_t character) { return m_animations->ContainsKey(character); }

    ScriptRuntime::Ref<RichTextBase> m_TextComponent;
    ScriptRuntime::Ref<AnimationMap> m_animations;

private:
    ScriptRuntime::IEnumerator DoSpriteAnimation(int32_t currentCharacter, ScriptRuntime::Ref<RichSpriteAsset> spriteAsset, int32_t start, int32_t end,
                                                 int32_t framerate);
};
} // namespace RichText

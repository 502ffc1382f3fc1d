#pragma once
// The small pop-up in which a reward screen hands the player an item: it shows the item's
// picture with its show animation, waits for a tap once the animation is 0.8 through, plays
// its hide animation and adds the item to the inventory only once that is 0.9 through, so a
// pop-up taken away before it has closed gives nothing.

#include <cstdint>

#include "Game/Items/ItemDefinition.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class ItemRewardPopup : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kShowState = "ItemRewardShow";
    static constexpr const char* kHideState = "ItemRewardHide";
    static constexpr const char* kShowSound = "ItemRewardShow";
    static constexpr const char* kHideSound = "ItemRewardHide";
    static constexpr float kShownAt = 0.8f;
    static constexpr float kHiddenAt = 0.9f;

    // The sequence a caller runs with StartCoroutine and waits for.
    ScriptRuntime::IEnumerator Show(ScriptRuntime::Ref<Game::Items::ItemDefinition> item, int32_t amount);
    bool IsShowing() const;
    bool IsHiding() const;

    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> itemIcon;

private:
    void PlayState(const char* state);
};
} // namespace Game::Missions

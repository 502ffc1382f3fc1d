#pragma once
// The name and description of one item (or none), with the animator that plays the
// display's own states. The texts are written again only when the item changes.

#include "Game/Items/ItemDefinition.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Items
{
class ItemInfoDisplay : public NuvroEngine::NovaBehaviour
{
public:
    // Without an item both texts are empty.
    void SetItem(ScriptRuntime::Ref<ItemDefinition> item);
    const ScriptRuntime::Ref<ItemDefinition>& get_Item() const { return Item; }
    void Refresh();

    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
    ScriptRuntime::Ref<RichText::RichTextBase> NameText;
    ScriptRuntime::Ref<RichText::RichTextBase> DescriptionText;
    ScriptRuntime::Ref<ItemDefinition> Item;
};
} // namespace Game::Items

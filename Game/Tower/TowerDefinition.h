#pragma once
// The configuration asset of one tower: the values its battles' setups take, its id and
// title, the sprites of its screen, list button and banners, the dialogues at the start
// and the end of a run, the figures a finished run gives, the floors (the top floor first,
// a battle floor), its place in the tower list and the achievement it advances.

#include <cstdint>

#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"
#include "Game/Tower/TowerChestOption.h"
#include "Game/Tower/TowerFloor.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Tower
{
class TowerDefinition : public NuvroEngine::ScriptableObject
{
public:
    using RewardList = System::Collections::Generic::List<ScriptRuntime::Ref<TowerCompletionReward>>;
    using FloorList = System::Collections::Generic::List<ScriptRuntime::Ref<TowerFloor>>;

    // The resources folder the tower list loads every tower from.
    static constexpr const char* kListFolder = "Towers";

    void ctor();

    // The number of floors; a missing list has none.
    int32_t FloorCount() const { return Floors.Get() != nullptr ? Floors->Count() : 0; }

    int32_t get_SetupValueA() const { return SetupValueA; }
    int32_t get_SetupValueB() const { return SetupValueB; }
    const ScriptRuntime::Ref<System::String>& get_Id() const { return Id; }
    const ScriptRuntime::Ref<System::String>& get_NameKey() const { return NameKey; }
    const ScriptRuntime::Ref<Sprite2DToolkit::SpriteCollectionAsset>& get_Sprites() const { return Sprites; }
    int32_t get_BackgroundSprite() const { return BackgroundSprite; }
    const ScriptRuntime::Ref<System::String>& get_ListIcon() const { return ListIcon; }
    int32_t get_BannerSpriteA() const { return BannerSpriteA; }
    const ScriptRuntime::Ref<System::String>& get_ListBadge() const { return ListBadge; }
    int32_t get_BannerSpriteB() const { return BannerSpriteB; }
    const ScriptRuntime::Ref<System::String>& get_TitleFontMaterial() const { return TitleFontMaterial; }
    const ScriptRuntime::Ref<System::String>& get_ListMarkerSprite() const { return ListMarkerSprite; }
    int32_t get_EmblemSprite() const { return EmblemSprite; }
    const ScriptRuntime::Ref<NuvroEngine::ScriptableObject>& get_IntroDialogue() const { return IntroDialogue; }
    const ScriptRuntime::Ref<NuvroEngine::ScriptableObject>& get_OutroDialogue() const { return OutroDialogue; }
    const ScriptRuntime::Ref<RewardList>& get_CompletionRewards() const { return CompletionRewards; }
    const ScriptRuntime::Ref<FloorList>& get_Floors() const { return Floors; }
    int32_t get_SortOrder() const { return SortOrder; }
    const ScriptRuntime::Ref<System::String>& get_AchievementId() const { return AchievementId; }

    int32_t SetupValueA;
    int32_t SetupValueB;
    ScriptRuntime::Ref<System::String> Id;
    ScriptRuntime::Ref<System::String> NameKey;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteCollectionAsset> Sprites;
    ScriptRuntime::Ref<System::String> SpareTextA;
    int32_t BackgroundSprite;
    ScriptRuntime::Ref<System::String> ListIcon;
    int32_t BannerSpriteA;
    ScriptRuntime::Ref<System::String> ListBadge;
    int32_t BannerSpriteB;
    ScriptRuntime::Ref<System::String> TitleFontMaterial;
    ScriptRuntime::Ref<System::String> ListMarkerSprite;
    int32_t EmblemSprite;
    ScriptRuntime::Ref<System::String> SpareTextB;
    // Dialogue assets; either may be none.
    ScriptRuntime::Ref<NuvroEngine::ScriptableObject> IntroDialogue;
    ScriptRuntime::Ref<NuvroEngine::ScriptableObject> OutroDialogue;
    int32_t SpareValueA;
    int32_t SpareValueB;
    ScriptRuntime::Ref<RewardList> CompletionRewards;
    ScriptRuntime::Ref<FloorList> Floors;
    int32_t SortOrder;
    int32_t SpareValueC;
    ScriptRuntime::Ref<System::String> AchievementId;
};
} // namespace Game::Tower

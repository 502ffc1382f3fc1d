#pragma once
// One floor of the tower column: a battle floor shows its opponent's portrait, its prize
// (one prize's icon, or the mystery icon for several) and, on the top floor, two emblem
// decorations; a chest floor shows the chest and the parts that show its reward. The
// tower screen's sequences animate the parts directly.

#include <cstdint>
#include <memory>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Tower/TowerDefinition.h"
#include "Game/Tower/TowerFloor.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Tower
{
class TowerFloorWidget : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kUnknownOpponentLog = "TowerFloorWidget: no opponent profile with id ";

    // Binds the floor and shows it; the floor already bound changes nothing, whatever isTop.
    void SetFloor(ScriptRuntime::Ref<TowerDefinition> tower, ScriptRuntime::Ref<TowerFloor> floor, bool isTop);
    // The opponent's portrait (an unknown opponent is logged and keeps the old one) and
    // the top decorations, shown on the top floor only.
    void ShowOpponent(bool isTop);
    void ShowChest();

    const ScriptRuntime::Ref<TowerFloor>& Floor() const { return m_Floor; }

    ScriptRuntime::Ref<NuvroEngine::Animator> FloorAnimator;
    ScriptRuntime::Ref<NuvroEngine::Animator> ChestAnimator;
    ScriptRuntime::Ref<NuvroEngine::Animator> ChestEffectAnimator;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> OpponentPortrait;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> TopDecorationA;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> TopDecorationB;
    ScriptRuntime::Ref<NuvroEngine::GameObject> ChestGroup;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> RewardIcon;
    ScriptRuntime::Ref<NuvroEngine::GameObject> TapPrompt;
    ScriptRuntime::Ref<RichText::RichTextBase> AmountText;
    ScriptRuntime::Ref<RichText::RichTextBase> RewardTitleText;
    ScriptRuntime::Ref<RichText::RichTextBase> RewardDescriptionText;
    ScriptRuntime::Ref<NuvroEngine::GameObject> PickHint;
    // May be none.
    ScriptRuntime::Ref<NuvroEngine::GameObject> PrizeMarker;
    ScriptRuntime::Ref<NuvroEngine::GameObject> MysteryPrizeIcon;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> PrizeIcon;

    ScriptRuntime::Ref<TowerDefinition> m_Tower;
    ScriptRuntime::Ref<TowerFloor> m_Floor;

private:
    void ShowPrize();

    // The tower's sprites as the toolkit draws them, built from the bound tower's asset.
    std::unique_ptr<Sprite2D::SpriteCollection> m_TowerSprites;
};
} // namespace Game::Tower

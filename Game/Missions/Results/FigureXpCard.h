#pragma once
// A figure's card on the victory screen: its picture, level, type icon, XP bar and the XP
// the battle earned. The screen binds a figure and its gain; the card's animator then fires
// the fill event, which runs the bar up level by level (30 length units a second inside a
// level, 50 to a level's end) and gives the figure the XP of each stretch as the bar gets
// there, so the figure levels up while the player watches, and the level-up event, which
// queues a figure that levelled up on the battle's level-up display. Past the last level
// the rest of the gain is not given.

#include <cstdint>
#include <string>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Missions
{
class FigureXpCard : public NuvroEngine::NovaBehaviour
{
public:
    using FigureRef = ScriptRuntime::Ref<Game::Figures::FigureInstance>;

    static constexpr const char* kFillEvent = "XpFill";
    static constexpr const char* kLevelUpEvent = "XpLevelUp";
    static constexpr const char* kLevelUpSound = "XpLevelUp";
    static constexpr const char* kGainPrefix = "+";
    static constexpr const char* kGainSeparator = " ";
    static constexpr const char* kXpCaptionKey = "XP_CAPTION";
    static constexpr float kFillSpeed = 30.0f;
    static constexpr float kLevelEndSpeed = 50.0f;
    static constexpr Sprite2D::Color kMaxLevelColour{255.0f / 255.0f, 228.0f / 255.0f, 72.0f / 255.0f, 1.0f};
    static constexpr Sprite2D::Color kType6Tint{248.0f / 255.0f, 24.0f / 255.0f, 180.0f / 255.0f, 1.0f};
    static constexpr int32_t kTintedType = 6;

    // The type icon's sprite name of a figure type; empty for a type without one.
    static std::string TypeIcon(int32_t type);

    void ctor();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    void SetFigure(FigureRef figure, int32_t gain);
    const FigureRef& get_Figure() const { return figure; }
    void Refresh();
    void UpdateBar();
    ScriptRuntime::IEnumerator FillXp();
    void OnXpChanged() { UpdateBar(); }
    void OnLevelUp();
    void OnAnimationEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> icon;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> iconShade;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> typeIcon;
    ScriptRuntime::Ref<Sprite2DToolkit::BarComponent> xpBar;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> levelLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> xpGainLabel;
    ScriptRuntime::Ref<NuvroEngine::GameObject> levelUpEffect;
    float fullBarLength;
    ScriptRuntime::Ref<Game::Core::AnimatorHelper> animationEvents;
    int32_t xpGain;
    bool leveledUp;
    FigureRef figure;

private:
    void Follow(bool follow);
    // Runs the bar to the length at the speed and waits for it.
    ScriptRuntime::Ref<NuvroEngine::CustomYieldInstruction> FillBarTo(float length, float speed);
};
} // namespace Game::Missions

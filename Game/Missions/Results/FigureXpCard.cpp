/*
 * Shows a figure's level, type and XP on a results card and gives the figure its gained XP while
 * the bar fills. SetFigure binds the figure and listens to its events; an animation event then
 * starts FillXp, which takes turns between moving the bar and adding XP. A level-up raised by the
 * figure comes back through OnLevelUp, which redraws the card and sets the flag that a later
 * animation event uses to queue the figure for the level-up display.
 */
#include "Game/Missions/Results/FigureXpCard.h"

#include <algorithm>
#include <utility>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Missions/Results/EffectSound.h"
#include "Game/Missions/Results/LevelUpDisplay.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Missions
{
using Game::Figures::FigureInstance;
using ScriptRuntime::Ref;

namespace
{
// The type icons: types 6 and 2 share one picture.
struct TypeIconEntry
{
    int32_t type;
    const char* sprite;
};
constexpr TypeIconEntry kTypeIcons[] = {
    {5, "TypeIconLight"}, {0, "TypeIconFire"}, {1, "TypeIconWater"}, {4, "TypeIconStone"}, {6, "TypeIconSpirit"}, {2, "TypeIconSpirit"}, {3, "TypeIconAir"},
};

constexpr Sprite2D::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

// A type outside the table gives an empty name, which Refresh takes as a sign to leave the picture
// alone.
std::string FigureXpCard::TypeIcon(int32_t type)
{
    for (const TypeIconEntry& entry : kTypeIcons)
        if (entry.type == type)
            return entry.sprite;
    return std::string();
}

void FigureXpCard::ctor()
{
    fullBarLength = 54.0f;
}

void FigureXpCard::OnEnable()
{
    if (animationEvents != nullptr)
        animationEvents->add_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &FigureXpCard::OnAnimationEvent));
}

void FigureXpCard::OnDisable()
{
    // Must name the same object and method as in OnEnable to take that subscription off.
    if (animationEvents != nullptr)
        animationEvents->remove_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &FigureXpCard::OnAnimationEvent));
    if (levelUpEffect != nullptr)
        levelUpEffect->SetActive(false);
}

void FigureXpCard::OnDestroy()
{
    // The figure's events stay connected while the card is merely disabled; they are dropped here
    // or when another figure is bound.
    Follow(false);
}

// Acts on the currently bound figure. It may be asked to stop following one that was never
// followed, such as a figure bound at its last level.
void FigureXpCard::Follow(bool follow)
{
    if (figure == nullptr)
        return;
    const FigureInstance::ChangedHandler levelUp(this, &FigureXpCard::OnLevelUp);
    const FigureInstance::ChangedHandler xpChanged(this, &FigureXpCard::OnXpChanged);
    if (follow)
    {
        figure->add_LevelChanged(levelUp);
        figure->add_XpChanged(xpChanged);
    }
    else
    {
        figure->remove_LevelChanged(levelUp);
        figure->remove_XpChanged(xpChanged);
    }
}

void FigureXpCard::SetFigure(FigureRef bound, int32_t gain)
{
    // Binding the same figure again changes nothing, not even the gain.
    if (bound.Get() == figure.Get())
        return;
    // Has to come before the member is replaced, or the old figure would keep calling this card.
    Follow(false);
    xpGain = gain;
    if (xpGainLabel != nullptr)
        xpGainLabel->Text().SetText(kGainPrefix + std::to_string(gain) + kGainSeparator + Game::Core::LocalizationService::GetText(kXpCaptionKey));
    leveledUp = false;
    figure = std::move(bound);
    if (figure == nullptr)
        return;
    if (!figure->IsMaxLevel())
        Follow(true);
    else
    {
        // A figure at its last level gains nothing here.
        xpGain = 0;
        if (xpGainLabel != nullptr)
            xpGainLabel->Text().SetText(std::string());
    }
    Refresh();
}

void FigureXpCard::Refresh()
{
    if (figure == nullptr)
        return;
    const std::string sprite = System::String::Utf8Of(figure->IconSpriteName());
    for (const Ref<Sprite2DToolkit::SpriteComponent>& picture : {icon, iconShade})
        if (picture != nullptr && !sprite.empty())
            picture->Sprite().SetSprite(sprite);
    if (levelLabel != nullptr)
    {
        levelLabel->Text().SetText(std::to_string(figure->ValueA()));
        levelLabel->Text().SetColor(figure->IsMaxLevel() ? kMaxLevelColour : kWhite);
    }
    // Without a definition the type is -1, which is not in the table, so the type icon keeps its
    // picture.
    const int32_t type = figure->Definition != nullptr ? figure->Definition->ValueA() : -1;
    if (typeIcon != nullptr)
    {
        if (const std::string name = TypeIcon(type); !name.empty())
            typeIcon->Sprite().SetSprite(name);
        typeIcon->Sprite().SetColor(type == kTintedType ? kType6Tint : kWhite);
    }
    UpdateBar();
}

void FigureXpCard::UpdateBar()
{
    if (xpBar == nullptr || figure == nullptr)
        return;
    const float progress = figure->IsMaxLevel() ? 1.0f : std::clamp(figure->GetLevelProgress(), 0.0f, 1.0f);
    // With the default full length of 54, a progress of 0.25 gives 13.5.
    xpBar->Bar().SetLength(fullBarLength * progress);
}

void FigureXpCard::OnLevelUp()
{
    // Only a flag, so several level-ups before the animation event queue the figure once.
    leveledUp = true;
    Refresh();
}

// The bar must exist; FillXp checks that before each call. Speed is in bar length per second, not
// a duration: 27 units at a speed of 54 take half a second.
Ref<NuvroEngine::CustomYieldInstruction> FigureXpCard::FillBarTo(float length, float speed)
{
    Sprite2D::Bar* bar = &xpBar->Bar();
    const Ref<Sprite2DToolkit::BarComponent> owner = xpBar;
    auto fill = Tweening::TweenHost::Manager().To<float>([bar] { return bar->Length(); }, [bar](float value) { bar->SetLength(value); }, length, speed);
    if (!fill)
        return nullptr;
    fill->SetSpeedBased();
    fill->SetEase(Tween::Ease::kLinear);
    // The callbacks hold a bare pointer into the bar component, so the tween is tied to its owner
    // and asks whether that still exists.
    fill->SetTarget(owner.Get()).SetTargetAlive([owner] { return owner != nullptr; });
    return Tweening::WaitForTweenCompletion::For(fill);
}

// Works level by level. With 150 XP in a level from 100 to 200 and a gain of 80, the sum of 230
// passes 200: the bar fills up, 50 XP are added and 30 remain. If the next level runs from 200 to
// 300, the bar then goes to 54 * 30 / 100 = 16.2 and the last 30 are added.
ScriptRuntime::IEnumerator FigureXpCard::FillXp()
{
    int32_t remaining = xpGain;
    // Reaching the last level ends the loop, and the rest of the gain is not added.
    while (remaining > 0 && figure != nullptr && !figure->IsMaxLevel())
    {
        const Ref<Game::Figures::LevelEntry> entry = figure->GetLevelInfo();
        if (entry == nullptr)
            co_return;
        // Widened to 64 bits so that the sum cannot overflow.
        const int64_t reached = static_cast<int64_t>(remaining) + figure->Xp;
        const float span = static_cast<float>(entry->MaxXp - entry->MinXp);
        if (reached < entry->MaxXp)
        {
            // A level with no XP range skips the tween, which would divide by zero.
            if (xpBar != nullptr && span > 0.0f)
                co_yield FillBarTo(fullBarLength * static_cast<float>(reached - entry->MinXp) / span, kFillSpeed);
            figure->AddXp(remaining);
            co_return;
        }
        if (xpBar != nullptr)
            co_yield FillBarTo(fullBarLength, kLevelEndSpeed);
        if (levelUpEffect != nullptr)
        {
            // Switching it off first restarts an effect still active from the previous level.
            levelUpEffect->SetActive(false);
            levelUpEffect->SetActive(true);
        }
        PlayEffectSound(kLevelUpSound);
        // Exactly the XP that completes the level, so the figure's own level-up runs here.
        const int32_t missing = entry->MaxXp - figure->Xp;
        remaining -= missing;
        // Added after the tween, because the level-up it raises redraws the bar for the new level
        // at once.
        figure->AddXp(missing);
    }
}

void FigureXpCard::OnAnimationEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (animationEvent == nullptr)
        return;
    const std::string name = System::String::Utf8Of(animationEvent->stringParameter());
    if (name == kFillEvent)
        StartCoroutine(FillXp());
    else if (name == kLevelUpEvent && leveledUp)
    {
        // Cleared first, so a repeated event does not queue the figure twice; it is cleared even
        // when there is no display.
        leveledUp = false;
        if (Ref<LevelUpDisplay> display = LevelUpDisplay::Current(); display != nullptr)
            display->Enqueue(figure);
    }
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::FigureXpCard, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "FigureXpCard")
{
    using Game::Missions::FigureXpCard;
    // The gain, flag and figure belong to one showing of the card, so they are registered as not
    // serialized.
    constexpr uint32_t kRunTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("icon", &FigureXpCard::icon);
    c.Field("iconShade", &FigureXpCard::iconShade);
    c.Field("typeIcon", &FigureXpCard::typeIcon);
    c.Field("xpBar", &FigureXpCard::xpBar);
    c.Field("levelLabel", &FigureXpCard::levelLabel);
    c.Field("xpGainLabel", &FigureXpCard::xpGainLabel);
    c.Field("levelUpEffect", &FigureXpCard::levelUpEffect);
    c.Field("fullBarLength", &FigureXpCard::fullBarLength);
    c.Field("animationEvents", &FigureXpCard::animationEvents);
    c.Field("xpGain", &FigureXpCard::xpGain, kRunTime);
    c.Field("leveledUp", &FigureXpCard::leveledUp, kRunTime);
    c.Field("figure", &FigureXpCard::figure, kRunTime);
    c.Method("ctor", &FigureXpCard::ctor);
    c.Method("OnEnable", &FigureXpCard::OnEnable);
    c.Method("OnDisable", &FigureXpCard::OnDisable);
    c.Method("OnDestroy", &FigureXpCard::OnDestroy);
    c.Method("SetFigure", &FigureXpCard::SetFigure);
    c.Method("get_Figure", &FigureXpCard::get_Figure);
    c.Method("Refresh", &FigureXpCard::Refresh);
    c.Method("UpdateBar", &FigureXpCard::UpdateBar);
    c.Method("FillXp", &FigureXpCard::FillXp);
    c.Method("OnXpChanged", &FigureXpCard::OnXpChanged);
    c.Method("OnLevelUp", &FigureXpCard::OnLevelUp);
    c.Method("OnAnimationEvent", &FigureXpCard::OnAnimationEvent);
}

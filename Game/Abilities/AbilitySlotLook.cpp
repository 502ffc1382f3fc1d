// The ability slot's looks: its colour set and the side's colours, the frame and badge
// families, the red flash of a refusal, the penalty pulse, the swap flip, and the touch
// item and side events it hears while enabled.

#include "Game/Abilities/AbilityBar.h"

#include <algorithm>
#include <string>

#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Abilities
{
using ScriptRuntime::Ref;
using NuvroEngine::Color;

namespace
{
Sprite2D::Color ToolkitColour(Color colour)
{
    return Sprite2D::Color{colour.r, colour.g, colour.b, colour.a};
}

void Paint(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, Color colour)
{
    if (AbilityBar::SpriteAlive(sprite))
        sprite->Sprite().SetColor(ToolkitColour(colour));
}

void ShowSprite(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, const std::string& name)
{
    if (AbilityBar::SpriteAlive(sprite))
        sprite->Sprite().SetSprite(name);
}

// A tween of the sprite's whole colour to the end colour; it ends without touching the
// sprite once the sprite is destroyed.
std::shared_ptr<Tween::Tween> ColourTween(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, Color end, float seconds)
{
    Sprite2DToolkit::SpriteComponent* target = sprite.Get();
    auto tween = Tweening::TweenHost::Manager().To<Tween::Color>(
        [target] {
            const Sprite2D::Color now = target->Sprite().GetColor();
            return Tween::Color{now.r, now.g, now.b, now.a};
        },
        [target](Tween::Color value) { target->Sprite().SetColor(Sprite2D::Color{value.r, value.g, value.b, value.a}); },
        Tween::Color{end.r, end.g, end.b, end.a}, seconds);
    tween->SetTarget(target);
    tween->SetTargetAlive([target] { return NuvroEngine::Object::op_Implicit(target); });
    return tween;
}

// The handle is let go of before the kill, whose completion may forget it too.
void KillAndForget(std::shared_ptr<Tween::Tween>& tween, bool complete)
{
    const std::shared_ptr<Tween::Tween> held = std::move(tween);
    tween = nullptr;
    if (held != nullptr)
        held->Kill(complete);
}
} // namespace

bool AbilityBar::SpriteAlive(const Ref<Sprite2DToolkit::SpriteComponent>& sprite)
{
    return sprite != nullptr && NuvroEngine::Object::op_Implicit(sprite.Get());
}

bool AbilityBar::IsOpponentSide() const
{
    AbilitySlotSide* side = AbilitySlotSide::Installed();
    return side != nullptr && m_Manager != nullptr && side->IsOpponentSide(m_Manager);
}

// The colour at rest, which the pulse mixes from and returns to. The opponent's colour goes before
// readiness, so an opponent's slot rests in the same colour ready or idle.
Color AbilityBar::BaseColour() const
{
    if (IsOpponentSide())
        return m_Colours.OpponentColour;
    return m_Ready ? m_Colours.ReadyColour : m_Colours.IdleColour;
}

// Reads the side's colour once, so the manager has to be set before this call; without a side or a
// manager the opponent colour is white. The three-colour constructor leaves the spare colour at
// its white default.
void AbilityBar::InitColours()
{
    AbilitySlotSide* side = AbilitySlotSide::Installed();
    const Color sideColour = side != nullptr && m_Manager != nullptr ? side->SideColour(m_Manager) : AbilitySlotColours::kWhite;
    m_Colours = AbilitySlotColours(m_ReadyColourSetting, m_IdleColourSetting, sideColour);
}

// The frame takes the ready colour even while the slot is idle; only the badge and icon follow
// readiness.
void AbilityBar::ApplyOwnColours()
{
    // Running tweens are completed first: painted over while still running, they would go on to
    // write their own colours in later steps.
    KillAndForget(m_ReadyTween, true);
    KillAndForget(m_FlashTween, true);
    Paint(m_Frame, m_Colours.ReadyColour);
    if (m_Glow != nullptr)
        Paint(m_Glow->GetComponent<Sprite2DToolkit::SpriteComponent>(), AbilitySlotColours::kWhite);
    const Color rest = m_Ready ? m_Colours.ReadyColour : m_Colours.IdleColour;
    Paint(m_Badge, rest);
    Paint(m_Icon, rest);
}

void AbilityBar::ApplyOpponentColours()
{
    KillAndForget(m_ReadyTween, true);
    KillAndForget(m_FlashTween, true);
    Paint(m_Frame, m_Colours.OpponentColour);
    if (m_Glow != nullptr)
        Paint(m_Glow->GetComponent<Sprite2DToolkit::SpriteComponent>(), m_Colours.OpponentColour);
    Paint(m_Badge, m_Colours.OpponentColour);
    Paint(m_Icon, m_Colours.OpponentColour);
}

// Adds one tween per living part to the caller's sequence, all at time 0, so they run together.
// Keeping or killing the sequence is left to the caller.
void AbilityBar::TweenColours(Color colour, bool withFrame, bool backEase, Tween::Sequence& sequence)
{
    for (const Ref<Sprite2DToolkit::SpriteComponent>* sprite : {&m_Badge, &m_Icon, &m_Frame})
    {
        if (sprite == &m_Frame && !withFrame)
            continue;
        if (!SpriteAlive(*sprite))
            continue;
        std::shared_ptr<Tween::Tween> tween = ColourTween(*sprite, colour, kTweenSeconds);
        if (backEase)
            tween->SetEase(Tween::Ease::kOutBack);
        sequence.Insert(0.0f, tween);
    }
}

void AbilityBar::RefreshLook()
{
    if (m_Definition == nullptr)
        return;
    AbilityPreviewSource* source = AbilityPreviewSource::Installed();
    const bool unlocked = m_Record != nullptr && source != nullptr && source->IsUnlocked(m_Definition, m_Record);
    const bool charged = m_Definition->UseLimit() > 0;
    AbilitySlotSide* side = AbilitySlotSide::Installed();
    // A special frame overrides the families and has no unlocked form; only the use limit still
    // changes its badge.
    if (side != nullptr && m_Manager != nullptr && side->UsesSpecialFrame(m_Manager))
    {
        ShowSprite(m_Frame, kSpecialFrame);
        ShowSprite(m_Badge, charged ? kSpecialChargedBadge : kSpecialBadge);
        return;
    }
    // The first match wins: cast time, then a use limit, then stages, then plain. An ability with
    // a cast time of 1 and a use limit of 2 gets the timed look, not the charged one.
    const LookFamily& family = m_Definition->CastTime() > 0.0f ? kTimedLook : charged ? kChargedLook : m_Definition->IsStaged() ? kStagedLook : kPlainLook;
    ShowSprite(m_Frame, std::string(family.frame) + (unlocked ? family.frameUnlocked : ""));
    ShowSprite(m_Badge, std::string(family.badge) + (unlocked ? family.badgeUnlocked : ""));
}

// Also works with no definition, which gives the plain badge. A use limit changes only the badge,
// so a limit of 3 shows the charged badge in the plain frame.
void AbilityBar::ApplyPlainLook()
{
    ShowSprite(m_Frame, kPlainLook.frame);
    const bool charged = m_Definition != nullptr && m_Definition->UseLimit() >= 1;
    ShowSprite(m_Badge, charged ? kChargedLook.badge : kPlainLook.badge);
}

void AbilityBar::FlashRed()
{
    // An earlier flash is completed before the new one starts, so the new tweens don't begin from
    // a half-red colour.
    KillAndForget(m_FlashTween, true);
    std::shared_ptr<Tween::Sequence> flash = Tweening::TweenHost::Manager().NewSequence();
    for (const Ref<Sprite2DToolkit::SpriteComponent>* sprite : {&m_Badge, &m_Icon})
        if (SpriteAlive(*sprite))
            flash->Insert(0.0f, ColourTween(*sprite, Color::red(), kFlashSeconds)->SetEase(Tween::Ease::kLinear).shared_from_this());
    // Yoyo plays every other loop backwards, so each pair of loops goes to red and back to the
    // starting colour.
    flash->SetLoops(kFlashLoops, Tween::LoopType::kYoyo);
    // The handle is kept only while the flash runs; PenaltyPulse reads it to stay off the badge
    // and icon meanwhile.
    KeepUntilComplete(&AbilityBar::m_FlashTween, flash);
}

void AbilityBar::SetEqualMarkerShown(bool shown)
{
    if (m_EqualMarker != nullptr)
        m_EqualMarker->SetActive(shown);
}

// The tween only moves a number between 0 and 1 and back; this coroutine turns it into colours
// once a frame. It has no end of its own and runs until StopPulse stops it or the slot is
// disabled.
ScriptRuntime::IEnumerator AbilityBar::PenaltyPulse()
{
    // Shared, so the number lives as long as the tween's functions or the coroutine still use it.
    std::shared_ptr<float> value = std::make_shared<float>(0.0f);
    m_PulseValue = value;
    m_PulseTween = Tweening::TweenHost::Manager().To<float>([value] { return *value; }, [value](float t) { *value = t; }, 1.0f, m_PulseTime);
    m_PulseTween->SetEase(Tween::Ease::kLinear).SetLoops(-1, Tween::LoopType::kYoyo);
    co_yield nullptr;
    for (;;)
    {
        if (m_FlashTween == nullptr || !m_FlashTween->IsPlaying())
        {
            // Read anew each frame, so a slot that turns ready mid-pulse swings from its new
            // colour. With a base red of 0.3, a pulse red of 1 and a value of 0.5, the red painted
            // is 0.3 + 0.7 * 0.5 = 0.65.
            const Color base = BaseColour();
            const Color pulsed{base.r + (m_PulseColour.r - base.r) * *value, base.g + (m_PulseColour.g - base.g) * *value,
                               base.b + (m_PulseColour.b - base.b) * *value, base.a + (m_PulseColour.a - base.a) * *value};
            Paint(m_Badge, pulsed);
            Paint(m_Icon, pulsed);
        }
        co_yield nullptr;
    }
}

// May be called with no pulse running; it then just repaints the base colour. The repaint comes
// after the coroutine is stopped, which would otherwise paint over it.
void AbilityBar::StopPulse()
{
    if (m_PulseRoutine != nullptr)
        StopCoroutine(m_PulseRoutine);
    m_PulseRoutine = nullptr;
    KillAndForget(m_PulseTween, false);
    m_PulseValue = nullptr;
    const Color base = BaseColour();
    Paint(m_Badge, base);
    Paint(m_Icon, base);
}

void AbilityBar::StartSwap(Ref<AbilityDefinition> next, SwapDecision decision)
{
    if (next.Get() == m_Definition.Get())
        return;
    if (m_SwapRoutine != nullptr)
        StopCoroutine(m_SwapRoutine);
    m_SwapRoutine = StartCoroutine(Swap(std::move(next), std::move(decision)));
}

// Turns the badge and icon edge-on, empties the slot, waits for the turn, then shows the ability
// the decision picks and turns back. The part before the first yield runs at once, so the slot is
// already empty and unusable when StartSwap returns.
ScriptRuntime::IEnumerator AbilityBar::Swap(Ref<AbilityDefinition> next, SwapDecision decision)
{
    KillAndForget(m_SwapOutSequence, false);
    KillAndForget(m_SwapInSequence, false);
    std::shared_ptr<Tween::Sequence> out = Tweening::TweenHost::Manager().NewSequence();
    for (const Ref<Sprite2DToolkit::SpriteComponent>* sprite : {&m_Badge, &m_Icon})
        if (SpriteAlive(*sprite))
            out->Insert(0.0f, Tweening::Rotate((*sprite)->transform(), NuvroEngine::Vector3{0.0f, -90.0f, 0.0f}, kSwapTurnSeconds)
                                  ->SetEase(Tween::Ease::kLinear)
                                  .shared_from_this());
    m_SwapOutSequence = out;
    SetUsable(false);
    // Saved before the next line clears m_Definition, as a declined swap puts it back.
    Ref<AbilityDefinition> previous = m_Definition;
    SetAbility(m_Record, nullptr);
    co_yield Tweening::WaitForTweenCompletion::For(out);
    // Asked only after the turn, so the answer reflects the state at that moment; with no decision
    // given the previous ability returns.
    const bool takeNext = decision ? decision() : false;
    SetAbility(m_Record, takeNext ? next : previous);
    std::shared_ptr<Tween::Sequence> back = Tweening::TweenHost::Manager().NewSequence();
    for (const Ref<Sprite2DToolkit::SpriteComponent>* sprite : {&m_Badge, &m_Icon})
        if (SpriteAlive(*sprite))
            back->Insert(0.0f, Tweening::Rotate((*sprite)->transform(), NuvroEngine::Vector3{0.0f, 0.0f, 0.0f}, kSwapTurnSeconds)
                                   ->SetEase(Tween::Ease::kLinear)
                                   .shared_from_this());
    m_SwapInSequence = back;
    AbilitySlotSide* side = AbilitySlotSide::Installed();
    // A slot the side holds locked stays unusable after the swap. The turn back is not waited for,
    // so an unlocked slot is usable while it still turns.
    SetUsable(!(side != nullptr && m_Manager != nullptr && side->IsSlotLocked(m_Manager, this)));
    m_SwapRoutine = nullptr;
}

void AbilityBar::OnEnable()
{
    if (m_TouchItem != nullptr && NuvroEngine::Object::op_Implicit(m_TouchItem.Get()))
    {
        Ref<AbilityBar> self(this);
        m_PressHandler = m_TouchItem->Item().OnPress.Add([self] { self->OnPress(); });
        m_ReleaseHandler = m_TouchItem->Item().OnRelease.Add([self] { self->OnRelease(); });
    }
    AbilitySlotSide* side = AbilitySlotSide::Installed();
    if (side != nullptr && m_Manager != nullptr)
    {
        side->Bind(m_Manager, this);
        // Remembered apart from m_Manager, so OnDisable unbinds from the manager bound here even
        // if m_Manager changes in between.
        m_BoundManager = m_Manager;
    }
    if (IsOpponentSide())
        ApplyOpponentColours();
    else
        ApplyOwnColours();
}

void AbilityBar::OnDisable()
{
    // A disabled slot's coroutines stop: the pulse starts anew on the next refresh that
    // finds the penalty.
    m_PulseRoutine = nullptr;
    // The tween belongs to the tween host, not to the coroutine, and repeats without end, so it
    // has to be killed here.
    KillAndForget(m_PulseTween, false);
    if (m_TouchItem != nullptr && NuvroEngine::Object::op_Implicit(m_TouchItem.Get()))
    {
        m_TouchItem->Item().OnPress.Remove(m_PressHandler);
        m_TouchItem->Item().OnRelease.Remove(m_ReleaseHandler);
    }
    m_PressHandler = m_ReleaseHandler = 0;
    AbilitySlotSide* side = AbilitySlotSide::Installed();
    if (side != nullptr && m_BoundManager != nullptr)
        side->Unbind(m_BoundManager, this);
    m_BoundManager = nullptr;
}

std::vector<std::string> AbilityBar::LookSpriteNames()
{
    std::vector<std::string> names{kSpecialFrame, kSpecialBadge, kSpecialChargedBadge};
    for (const LookFamily* family : {&kTimedLook, &kChargedLook, &kStagedLook, &kPlainLook})
        for (const std::string& name : {std::string(family->frame), std::string(family->frame) + family->frameUnlocked, std::string(family->badge),
                                        std::string(family->badge) + family->badgeUnlocked})
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    return names;
}

void AbilityBar::OnDestroy()
{
    if (AbilitySlotSide* side = AbilitySlotSide::Installed(); side != nullptr && m_Record != nullptr)
        side->WatchOwner(this, m_Record, false);
    // None is completed: that would write end colours to the sprites and run completion work on a
    // slot that is going away.
    KillAndForget(m_ReadyTween, false);
    KillAndForget(m_FlashTween, false);
    KillAndForget(m_PulseTween, false);
    KillAndForget(m_SwapOutSequence, false);
    KillAndForget(m_SwapInSequence, false);
}
} // namespace Game::Abilities

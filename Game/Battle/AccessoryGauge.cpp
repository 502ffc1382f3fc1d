/*
 * Runs the charge gauge of one battle side: it fills over time, starts the accessory effect once
 * full, drains while the effect runs and ends it at zero. Setup has to succeed first, since it
 * resolves the item, spawns the visual, creates the effect runner and subscribes to battle events;
 * until then Show, Update and SetCharge return at once. Update advances the timers and passes
 * changes through AddChargePercent or RemoveChargePercent to SetCharge, which clamps, redraws and
 * reacts to the full and empty thresholds. In online battles, start and end go through coroutines
 * that wait for an answer before the state changes.
 */
#include "Game/Battle/AccessoryGauge.h"

#include <cmath>
#include <string>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
namespace
{
using GaugeHandler = BattleEvent<>::Handler;

// Setup mode 2 is what the gauge treats as online. Without a current setup the answer is false, so
// the offline paths are taken.
bool GaugeInOnlineBattle()
{
    Ref<BattleSetup> setup = BattleManager::CurrentSetup();
    return setup != nullptr && setup->m_Mode == 2;
}

Sprite2D::Color ToolkitColour(NuvroEngine::Color colour)
{
    return Sprite2D::Color{colour.r, colour.g, colour.b, colour.a};
}

// The height of the bounds of the sprite's current definition; 0 without one.
float DefinitionHeight(const Sprite2D::Sprite& sprite)
{
    const Sprite2D::SpriteDefinition* definition = sprite.CurrentDefinition();
    if (definition == nullptr)
        return 0.0f;
    // The fallback of 100 applies only to a sprite without a collection; otherwise the
    // collection's own scale sets the height.
    const float pixelsPerUnit = sprite.Collection() != nullptr ? sprite.Collection()->PixelsPerUnit() : 100.0f;
    return definition->Bounds(pixelsPerUnit).height;
}

// NaN fails the first comparison and comes out as 0, so a broken fraction draws as an empty gauge.
float Clamp01(float value)
{
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}
} // namespace

// The gauge must not be null and must already hold its item, because the item is read here once.
// That is why Setup resolves m_Item before it creates the runner. The visual may be null.
void AccessoryEffectRunner::ctor(Ref<AccessoryGauge> gauge, Ref<AccessoryVisual> visual, Ref<ActionManager> actionManager)
{
    m_Gauge = std::move(gauge);
    m_Visual = std::move(visual);
    m_ActionManager = std::move(actionManager);
    // Read through the member, because the parameter was moved from above.
    m_Item = m_Gauge->Item();
}

// Item id -1 means no item, in line with Setup, which looks up a record only for ids of 0 and
// above.
void AccessoryGauge::ctor()
{
    m_ItemId = -1;
    m_ChargingColour = NuvroEngine::Color{0.8f, 0.8f, 0.8f, 1.0f};
    m_ReadyColour = NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    m_OutlineColour = NuvroEngine::Color{0.0f, 0.0f, 0.0f, 1.0f};
    m_Interactable = true;
}

// Binds the gauge to an item and a side. A negative id, an unknown item or a missing battle leaves
// m_IsSetUp false, so the gauge stays inert, but its panel is still moved to the hidden position.
void AccessoryGauge::Setup(int32_t itemId, bool isFirstSide)
{
    m_ItemId = itemId;
    m_IsFirstSide = isFirstSide;
    // Cleared first and set again only after all the wiring below, so a failed call cannot leave
    // the gauge marked as usable.
    m_IsSetUp = false;
    if (itemId >= 0)
    {
        Ref<Game::Items::ItemDefinition> entry = Game::Figures::PlayerDataSources::Current().GetItem(itemId);
        m_Item = NuvroEngine::CastTo<Game::Core::AccessoryItem>(entry.Get());
        // Without the record there is no visual to spawn nor a charge to keep.
        if (m_Item.Get() == nullptr)
            NuvroEngine::Debug::LogError(System::String::New(kUnknownItemText + std::to_string(itemId)));
    }
    else
    {
        m_Item = nullptr;
    }
    Ref<BattleManager> battle = BattleManager::Instance();
    if (m_Item.Get() != nullptr && battle != nullptr)
    {
        // Has to be measured before the item's sprite replaces the placeholder further down;
        // afterwards the scene's original height is gone and Refresh could not work out the icon
        // margin.
        if (m_IconFill != nullptr)
            m_PlaceholderIconHeight = DefinitionHeight(m_IconFill->Sprite());
        Ref<BattleFigure> figure = isFirstSide ? battle->FirstFigure() : battle->SecondFigure();
        // The offset is relative to the side's figure. With no figure it is used unchanged as the
        // spawn position.
        NuvroEngine::Vector3 at = isFirstSide ? m_Item->SpawnOffsetFirstSide() : m_Item->SpawnOffsetSecondSide();
        if (figure != nullptr)
        {
            const NuvroEngine::Vector3 position = figure->transform()->position();
            at = NuvroEngine::Vector3{position.x + at.x, position.y + at.y, position.z + at.z};
        }
        m_Visual = Game::Core::ObjectPool::Spawn<AccessoryVisual>(m_Item->VisualResourcePath(), at);
        if (m_Visual != nullptr)
        {
            // Copying the figure's scale also copies its mirroring, which the particle correction
            // below depends on.
            if (figure != nullptr)
                m_Visual->transform()->set_localScale(figure->transform()->localScale());
            // The visual is spawned ahead of time and stays inactive until Activate switches it
            // on.
            m_Visual->gameObject()->SetActive(false);
            // A mirrored visual would show its particles mirrored: they are turned back.
            const NuvroEngine::Vector3 scale = m_Visual->transform()->localScale();
            Ref<NuvroEngine::ParticleSystem> particles = m_Visual->gameObject()->GetComponentInChildren<NuvroEngine::ParticleSystem>(true);
            if (particles != nullptr && (scale.z < 0.0f || scale.y < 0.0f))
            {
                // Negates all three angles, so a rotation of (10, 90, 0) becomes (-10, -90, 0).
                // Only a negative y or z scale leads here; a negative x scale alone does not.
                const NuvroEngine::Vector3 euler = particles->transform()->rotation().eulerAngles();
                particles->transform()->set_rotation(NuvroEngine::Quaternion::Euler(-euler.x, -euler.y, -euler.z));
            }
        }
        // Created even when the visual failed to spawn, so the effect can still run without one.
        m_Effect = ScriptRuntime::New<AccessoryEffectRunner>(Ref<AccessoryGauge>(this), m_Visual,
                                                             isFirstSide ? battle->FirstSideActions() : battle->SecondSideActions());
        if (m_IconBackground != nullptr)
            m_IconBackground->Sprite().SetSprite(System::String::Utf8Of(m_Item->IconSpriteName()));
        if (m_IconFill != nullptr)
            m_IconFill->Sprite().SetSprite(System::String::Utf8Of(m_Item->IconSpriteName()));
        SetSortingOrder(1);
        // Works although m_IsSetUp is still false, because Refresh does not test that flag.
        Refresh();
        // Showing and hiding follow the battle's start and result. Pause and resume only redraw,
        // since the ready colour depends on the pause while the effect is active.
        battle->add_BattleStarted(GaugeHandler(this, &AccessoryGauge::Show));
        battle->add_ResultPublished(GaugeHandler(this, &AccessoryGauge::Hide));
        battle->add_Paused(GaugeHandler(this, &AccessoryGauge::Refresh));
        battle->add_Resumed(GaugeHandler(this, &AccessoryGauge::Refresh));
        m_Effect->add_Ended(GaugeHandler(this, &AccessoryGauge::RaiseAccessoryEnded));
        // Only the first side changes its sorting order with the roster and the info pause.
        // OnDestroy repeats this condition to remove the same handlers.
        if (isFirstSide)
        {
            if (battle->m_FirstRoster != nullptr)
            {
                battle->m_FirstRoster->add_Expanded(GaugeHandler(this, &AccessoryGauge::SetSortingOrderRaised));
                battle->m_FirstRoster->add_CollapseFinished(GaugeHandler(this, &AccessoryGauge::SetSortingOrderLowered));
            }
            battle->add_InfoPauseOpened(GaugeHandler(this, &AccessoryGauge::SetSortingOrderRaised));
            battle->add_InfoPauseClosed(GaugeHandler(this, &AccessoryGauge::SetSortingOrderLowered));
        }
        SubscribeButton();
        m_DrainEnabled = true;
        m_PassiveChargeEnabled = true;
        m_IsSetUp = true;
    }
    // The hidden positions of the two sides mirror each other around x = 0, the position Show
    // slides to.
    SetPanelX(isFirstSide ? kHiddenX : -kHiddenX);
}

// Undoes the subscriptions of Setup, building each handler again from the same object and method.
// m_IsFirstSide must still have the value it had in Setup, as it decides which handlers are
// removed. The battle and its roster may already be gone, so both are checked.
void AccessoryGauge::OnDestroy()
{
    if (Ref<BattleManager> battle = BattleManager::Instance(); battle != nullptr)
    {
        battle->remove_BattleStarted(GaugeHandler(this, &AccessoryGauge::Show));
        battle->remove_ResultPublished(GaugeHandler(this, &AccessoryGauge::Hide));
        battle->remove_Paused(GaugeHandler(this, &AccessoryGauge::Refresh));
        battle->remove_Resumed(GaugeHandler(this, &AccessoryGauge::Refresh));
        if (m_IsFirstSide)
        {
            if (battle->m_FirstRoster != nullptr)
            {
                battle->m_FirstRoster->remove_Expanded(GaugeHandler(this, &AccessoryGauge::SetSortingOrderRaised));
                battle->m_FirstRoster->remove_CollapseFinished(GaugeHandler(this, &AccessoryGauge::SetSortingOrderLowered));
            }
            battle->remove_InfoPauseOpened(GaugeHandler(this, &AccessoryGauge::SetSortingOrderRaised));
            battle->remove_InfoPauseClosed(GaugeHandler(this, &AccessoryGauge::SetSortingOrderLowered));
        }
    }
    if (m_Effect != nullptr)
        m_Effect->remove_Ended(GaugeHandler(this, &AccessoryGauge::RaiseAccessoryEnded));
    // The button's callbacks hold a plain pointer to this gauge, so they have to be detached
    // before it goes away.
    UnsubscribeButton();
    m_LongPressed.Clear();
    m_Effect = nullptr;
}

// A press handler id of 0 means not subscribed. The check makes repeated calls harmless: a second
// one would otherwise add another pair of callbacks and lose the first pair's ids.
void AccessoryGauge::SubscribeButton()
{
    if (m_Button == nullptr || m_PressHandlerId != 0)
        return;
    Sprite2D::UIItem& item = m_Button->Item();
    m_PressHandlerId = item.OnPress.Add([this] { StartHold(); });
    m_ReleaseHandlerId = item.OnRelease.Add([this] { StopHold(); });
}

// Does nothing unless SubscribeButton attached the callbacks.
void AccessoryGauge::UnsubscribeButton()
{
    if (m_PressHandlerId == 0)
        return;
    // The button may be destroyed before the gauge. The engine's own conversion is used because a
    // reference to a destroyed object need not be null.
    if (NuvroEngine::Object::op_Implicit(m_Button.Get()) && m_Button->m_Item != nullptr)
    {
        m_Button->m_Item->OnPress.Remove(m_PressHandlerId);
        m_Button->m_Item->OnRelease.Remove(m_ReleaseHandlerId);
    }
    // Reset even when the button was gone, so that SubscribeButton can attach again later.
    m_PressHandlerId = m_ReleaseHandlerId = 0;
}

// Moves the panel at once, without a tween, and keeps its local y and z.
void AccessoryGauge::SetPanelX(float x)
{
    if (m_Panel == nullptr)
        return;
    Ref<NuvroEngine::Transform> panel = m_Panel->transform();
    NuvroEngine::Vector3 local = panel->localPosition();
    local.x = x;
    panel->set_localPosition(local);
}

// Animates the panel's x and tracks the end of a showing slide. m_ShowFinished drops to false at
// the start of either direction and becomes true only when a showing slide completes.
void AccessoryGauge::SlidePanelTo(float x, bool showing)
{
    m_ShowFinished = false;
    if (m_Panel == nullptr)
        return;
    Ref<NuvroEngine::Transform> panel = m_Panel->transform();
    // Without this, a Hide during a running Show would leave two tweens writing the same position.
    Tweening::TweenHost::Manager().Kill(panel.Get());
    auto slide = Tweening::MoveAxis(panel, Tweening::Axis::kX, x, kSlideSeconds, true);
    // The showing slide overshoots its target and settles back; the hiding slide first pulls away
    // slightly, then leaves.
    slide->SetEase(showing ? Tween::Ease::kOutBack : Tween::Ease::kInBack);
    if (showing)
    {
        // The captured reference keeps the script object reachable while the tween runs, but the
        // engine object may be destroyed meanwhile, so the callback tests it before writing.
        Ref<AccessoryGauge> self(this);
        slide->OnComplete([self] {
            if (NuvroEngine::Object::op_Implicit(self.Get()))
                self->m_ShowFinished = true;
        });
    }
}

// Starts the gauge at the beginning of a battle. m_Shown makes a repeated call do nothing and is
// also what lets Update run.
void AccessoryGauge::Show()
{
    if (!m_IsSetUp || m_Shown)
        return;
    m_Shown = true;
    Refresh();
    Ref<Game::Figures::FigureStats> stats = SideStats();
    // The first passive gain comes after one full scaled interval: an interval of 5 with a factor
    // of 0.8 gives 4 seconds. Without stats the factor is 1.
    m_PassiveTimer = m_Item->PassiveInterval() * (stats != nullptr ? stats->PassiveChargeFactor : 1.0f);
    if (Ref<BattleManager> battle = BattleManager::Instance(); battle != nullptr)
    {
        const BattleManager::TeamList& team = m_IsFirstSide ? battle->FirstTeam() : battle->SecondTeam();
        const int32_t size = team != nullptr ? team->Count() : 0;
        // Sizes 1 and 2 have their own positions. Other sizes, including 0 for a missing team, use
        // the position for three.
        transform()->set_localPosition(size == 1 ? m_PositionForTeamOf1 : (size == 2 ? m_PositionForTeamOf2 : m_PositionForTeamOf3));
    }
    // The opponent's panel can stay hidden by tuning, yet m_Shown is already true, so its gauge
    // goes on charging and draining.
    if (!m_IsFirstSide && !BattleTuning::Current().ShowOpponentAccessory())
        return;
    SlidePanelTo(0.0f, true);
}

// Clearing m_Shown stops the timers in Update; the charge and a running effect are left as they
// are.
void AccessoryGauge::Hide()
{
    if (!m_IsSetUp || !m_Shown)
        return;
    m_Shown = false;
    // The same condition as in Show: a panel that never slid in needs no slide out.
    if (!m_IsFirstSide && !BattleTuning::Current().ShowOpponentAccessory())
        return;
    SlidePanelTo(m_IsFirstSide ? kHiddenX : -kHiddenX, false);
}

// Redraws from the current state without changing charge or timers, so it can be called at any
// time, also as a plain event handler.
void AccessoryGauge::Refresh()
{
    const float fraction = ChargeFraction();
    Ref<BattleManager> battle = BattleManager::Instance();
    const bool pausedWhileActive = m_IsActive && battle != nullptr && battle->IsPaused();
    // An active gauge keeps the ready colour while it drains below full, except during a pause. A
    // gauge that is not interactable shows the charging colour even when full.
    const bool ready = (fraction >= 1.0f || m_IsActive) && m_Interactable && !pausedWhileActive;
    const Sprite2D::Color state = ToolkitColour(ready ? m_ReadyColour : m_ChargingColour);
    if (m_FillBar != nullptr)
        m_FillBar->Sprite().SetColor(state);
    if (m_IconFill != nullptr)
        m_IconFill->Sprite().SetColor(state);
    if (m_PercentLabel != nullptr)
    {
        // nearbyint rounds halves to even in the default rounding mode.
        const float percent = std::nearbyint(fraction * 100.0f);
        // NaN and infinity are shown as 0, because converting them to an integer is undefined. The
        // fraction is not clamped here, so 1.2 reads as 120 while the bar stops at its top.
        const long whole = std::isfinite(percent) ? static_cast<long>(percent) : 0;
        m_PercentLabel->set_text(System::String::New(std::to_string(whole) + kPercentSuffix));
        // Decided from the fraction, not the rounded number: 0.996 is printed as 100 but keeps the
        // normal colours.
        const bool full = fraction >= 1.0f;
        m_PercentLabel->set_color(full ? m_FullTextColour : m_ReadyColour);
        m_PercentLabel->set_outlineColor(NuvroEngine::Color32::op_Implicit(full ? m_FullOutlineColour : m_OutlineColour));
    }
    const float filled = Clamp01(fraction);
    if (m_FillBar != nullptr)
        m_FillBar->Sprite().SetClipRect(Sprite2D::Rect{0.0f, 0.0f, 1.0f, filled});
    if (m_IconFill != nullptr)
    {
        // The icon fills over its inner part: the margin by which it is taller than the
        // placeholder the scene measured stays empty at both ends.
        const float height = DefinitionHeight(m_IconFill->Sprite());
        // For an icon 100 high and a placeholder of 80 the margin is 0.1, so the upper clip edge
        // moves from 0.1 when empty through 0.5 at half charge to 0.9 when full. A height of 0
        // skips the division.
        const float margin = height > 0.0f ? (height - m_PlaceholderIconHeight) * 0.5f / height : 0.0f;
        const float top = margin + (1.0f - 2.0f * margin) * filled;
        m_IconFill->Sprite().SetClipRect(Sprite2D::Rect{0.0f, 0.0f, 1.0f, top});
    }
}

// Returns seconds. Online it divides the connection's synced step by 1000, so 16 becomes 0.016,
// and the timers follow the connection rather than the local frame rate. Without a connection the
// local frame time is used.
float AccessoryGauge::DeltaTime() const
{
    if (GaugeInOnlineBattle())
        if (Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance())
            return static_cast<float>(connection->SyncedDeltaTime()) / 1000.0f;
    return NuvroEngine::Time::deltaTime();
}

// Advances one of two timers per frame: the drain timer while the effect is active, otherwise the
// passive charge timer. Both stand still while the gauge is hidden, the battle is not in progress,
// or the app or battle is paused.
void AccessoryGauge::Update()
{
    if (!m_IsSetUp || !m_Shown)
        return;
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr || !battle->IsInProgress())
        return;
    Ref<Game::Core::PersistentAppManager> app = Game::Core::PersistentAppManager::Instance();
    if (app == nullptr || app->IsPaused())
        return;
    if (m_IsActive)
    {
        // An online gauge can be active with no charge left while EndSync waits for its answer;
        // the last test stops the drain during that time.
        if (!m_DrainEnabled || battle->IsPaused() || m_Charge <= 0.0f)
            return;
        // Saved before the subtraction, so that EndSync can put the timer back to where it stood
        // before this step.
        m_PreviousDrainTimer = m_DrainTimer;
        m_DrainTimer -= DeltaTime();
        if (m_DrainTimer <= 0.0f)
        {
            // Adding the interval keeps the overshoot: with an interval of 1, a timer at -0.02
            // restarts at 0.98. It is rearmed before the removal, which can end the effect within
            // the same call. One step is taken per frame, so a long frame is caught up over the
            // following ones.
            m_DrainTimer += m_Item->DrainInterval();
            RemoveChargePercent(m_Item->DrainPercent());
        }
        return;
    }
    if (!m_PassiveChargeEnabled || battle->IsPaused())
        return;
    m_PassiveTimer -= DeltaTime();
    if (m_PassiveTimer <= 0.0f)
    {
        Ref<Game::Figures::FigureStats> stats = SideStats();
        // The factor is read again for each interval, so a change in the figure's stats counts
        // from the next interval on.
        m_PassiveTimer += m_Item->PassiveInterval() * (stats != nullptr ? stats->PassiveChargeFactor : 1.0f);
        AddChargePercent(false, false, m_Item->PassivePercent());
    }
}

// Sets the charge, limited to the range from 0 to ChargeCap, and handles what follows from it. An
// active gauge reacts only to reaching zero; an inactive one reacts to becoming full or being
// below full.
void AccessoryGauge::SetCharge(float value)
{
    if (!m_IsSetUp)
        return;
    // Needed after the assignment, both to detect the step up to full and to restore the charge if
    // the online end is refused.
    const float old = m_Charge;
    // Compared, not clamped with std::clamp: a NaN charge stays out of the gauge.
    const float cap = static_cast<float>(ChargeCap());
    m_Charge = value > 0.0f ? (value < cap ? value : cap) : 0.0f;
    Refresh();
    const float full = static_cast<float>(MaxCharge());
    if (m_IsActive)
    {
        if (m_Charge > 0.0f)
            return;
        // Offline the effect ends at once, and -1 leaves the random generator unseeded. Online
        // only the first side sends the request, and the gauge stays active until it is answered.
        if (!GaugeInOnlineBattle())
            Deactivate(-1);
        else if (m_IsFirstSide && !m_EndSyncRunning)
        {
            // Keeps a second request from starting while one is open. It is set before the
            // coroutine starts because the coroutine clears it, and one that finished immediately
            // would otherwise leave it set.
            m_EndSyncRunning = true;
            StartCoroutine(EndSync(old, m_PreviousDrainTimer));
        }
        return;
    }
    // Fires only on the step up to full. With a maximum of 100, going from 95 to 100 plays the
    // sound and flash; setting 100 again enters neither branch and leaves the ready state alone.
    if (old < full && m_Charge >= full)
    {
        if (Core::ISoundPlayer* player = Core::ISoundPlayer::Instance(); player != nullptr)
        {
            Core::SoundPlayRequest request;
            request.name = kFullSound;
            player->Play(request);
        }
        if (m_ReadyFlash != nullptr)
        {
            m_ReadyFlash->gameObject()->SetActive(true);
            m_ReadyFlash->Play(kFullClip);
        }
        if (m_Animator != nullptr)
        {
            m_Animator->SetBool(System::String::New(kReadyFlag), true);
            m_Animator->Play(System::String::New(kPulseState));
        }
    }
    else if (m_Charge < full)
    {
        if (m_Animator != nullptr)
            m_Animator->SetBool(System::String::New(kReadyFlag), false);
        if (m_ReadyFlash != nullptr)
            m_ReadyFlash->gameObject()->SetActive(false);
    }
}

// The percentage refers to MaxCharge, not to the current charge: 5 percent of a maximum of 200
// adds 10. The two flags only choose extra visuals; sound and flash on becoming full come from
// SetCharge.
void AccessoryGauge::AddChargePercent(bool withFeedback, bool withAnimation, float percent)
{
    if (!m_IsSetUp)
        return;
    SetCharge(m_Charge + static_cast<float>(MaxCharge()) * percent / 100.0f);
    if (withAnimation && m_Animator != nullptr)
        m_Animator->Play(System::String::New(kPulseState));
    // Has to follow SetCharge, which hides the flash below full. At full it is skipped, so the
    // gain clip does not replace the full clip.
    if (withFeedback && m_Charge < static_cast<float>(MaxCharge()) && m_ReadyFlash != nullptr)
    {
        m_ReadyFlash->gameObject()->SetActive(true);
        m_ReadyFlash->Play(kGainClip);
    }
}

// Also a share of MaxCharge. Removing more than is left ends at 0, which during an active effect
// starts its end.
void AccessoryGauge::RemoveChargePercent(float percent)
{
    if (!m_IsSetUp)
        return;
    SetCharge(m_Charge - static_cast<float>(MaxCharge()) * percent / 100.0f);
}

// Enables or disables the button itself. This is separate from m_Interactable, which TryActivate
// and the colours in Refresh depend on.
void AccessoryGauge::SetAvailable(bool available)
{
    m_Unavailable = !available;
    if (NuvroEngine::Object::op_Implicit(m_Button.Get()))
        m_Button->set_enabled(available);
}

// A blocked gauge still charges and drains, but TryActivate refuses it.
void AccessoryGauge::SetInteractable(bool value)
{
    m_Interactable = value;
    Refresh();
}

void AccessoryGauge::SetSortingOrder(int32_t order)
{
    if (m_IconBackground != nullptr)
        m_IconBackground->Sprite().SetSortingOrder(order);
    if (m_IconFill != nullptr)
        m_IconFill->Sprite().SetSortingOrder(order);
    if (m_FillBar != nullptr)
        m_FillBar->Sprite().SetSortingOrder(order);
    if (m_PercentLabel != nullptr)
        m_PercentLabel->set_geometrySortingOrder(order);
    if (m_ReadyFlash != nullptr)
        m_ReadyFlash->Sprite().SetSortingOrder(order);
}

// Handles a short press. It is ignored during a pause, while already active, below full charge or
// when not interactable. Offline the effect starts directly; online the first side asks first, and
// a press on the second side has no effect.
void AccessoryGauge::TryActivate()
{
    Ref<BattleManager> battle = BattleManager::Instance();
    if ((battle != nullptr && battle->IsPaused()) || m_IsActive || ChargeFraction() < 1.0f || !m_Interactable)
        return;
    if (!GaugeInOnlineBattle())
    {
        Activate();
        return;
    }
    if (m_IsFirstSide)
        StartCoroutine(ActivationSync());
}

// Asks over the connection whether the effect may start and activates it only on acceptance.
ScriptRuntime::IEnumerator AccessoryGauge::ActivationSync()
{
    Ref<BattleManager> battle = BattleManager::Instance();
    // Pausing before the request keeps the charge and timers from moving while the answer is
    // awaited.
    if (battle != nullptr)
        battle->Pause(true);
    Ref<Game::Online::PendingNetAction> request;
    Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance();
    if (connection != nullptr)
        request = connection->SendAccessoryStart(ActionManager::ProcessTickCount(), m_Charge);
    // A request that was never sent is answered by nobody: it counts as refused.
    while (request != nullptr && request->pending)
        co_yield nullptr;
    if (request != nullptr && request->accepted)
    {
        // This branch does not resume the battle itself; the resume below belongs to a refusal.
        Activate();
        co_return;
    }
    // Fetched again because frames may have passed during the wait. The battle stays paused if the
    // connection reports that shared state is still waiting.
    connection = Game::Online::OnlineConnectionManager::Instance();
    const bool held = connection != nullptr && connection->SharedStateWaiting();
    battle = BattleManager::Instance();
    if (!held && battle != nullptr)
        battle->Resume();
}

// Starts the effect without checking the charge; that is left to callers such as TryActivate. The
// charge is not reset but drained step by step by Update.
void AccessoryGauge::Activate()
{
    if (!m_IsSetUp)
        return;
    if (m_Animator != nullptr)
    {
        m_Animator->SetBool(System::String::New(kReadyFlag), false);
        m_Animator->Play(System::String::New(kPulseState));
    }
    if (m_ReadyFlash != nullptr)
        m_ReadyFlash->gameObject()->SetActive(false);
    if (m_Visual != nullptr)
    {
        m_Visual->gameObject()->SetActive(true);
        Ref<BattleManager> battle = BattleManager::Instance();
        if (battle != nullptr)
            m_Visual->Bind(m_IsFirstSide ? battle->FirstFigure() : battle->SecondFigure());
    }
    if (m_Effect != nullptr)
        m_Effect->Start();
    // Set after the effect has started, so code run by Start still sees an inactive gauge. The
    // first drain step comes one full interval later.
    m_IsActive = true;
    m_DrainTimer = m_Item->DrainInterval();
}

// Empties the gauge and finishes the effect. A seed other than -1 makes random choices during the
// finish repeatable, and the previous generator state is restored afterwards so that the rest of
// the game's sequence is not disturbed.
void AccessoryGauge::Deactivate(int32_t seed)
{
    const NuvroEngine::Random::State saved = NuvroEngine::Random::state();
    if (seed != -1)
        NuvroEngine::Random::InitState(seed);
    if (m_IsSetUp)
    {
        // Cleared before Refresh, which would otherwise keep the ready colour. The charge is
        // written directly instead of through SetCharge, so no threshold handling runs here.
        m_IsActive = false;
        m_Charge = 0.0f;
        Refresh();
    }
    // Comes after the reset, so code run by Finish finds the gauge inactive and empty. It runs
    // even for a gauge that is not set up.
    if (m_Effect != nullptr)
        m_Effect->Finish();
    if (seed != -1)
        NuvroEngine::Random::set_state(saved);
}

// Asks over the connection to end the effect. Both arguments are the values from before the
// emptying step and are needed only for the rollback.
ScriptRuntime::IEnumerator AccessoryGauge::EndSync(float oldCharge, float previousDrainTimer)
{
    Ref<Game::Online::PendingNetAction> request;
    if (Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance(); connection != nullptr)
        request = connection->SendAccessoryEnd(ActionManager::ProcessTickCount());
    while (request != nullptr && request->pending)
        co_yield nullptr;
    // Cleared on either outcome, so that a later drop to zero can send a new request.
    m_EndSyncRunning = false;
    if (request != nullptr && request->accepted)
    {
        Deactivate(request->seed);
        co_return;
    }
    // A refused or unsent request takes the last step back. The effect is still active, so with
    // the timer back at, say, 0.01 the next Update drains again and asks once more.
    SetCharge(oldCharge);
    m_DrainTimer = previousDrainTimer;
}

// m_Holding has to be true before the coroutine starts, because its loop ends as soon as the flag
// is false.
void AccessoryGauge::StartHold()
{
    m_Holding = true;
    m_HoldTime = 0.0f;
    m_HoldRoutine = StartCoroutine(HoldRoutine());
}

// The release decides what the press was: if the long press has not fired, it counts as a tap and
// tries to activate. The flag is cleared last, ready for the next press.
void AccessoryGauge::StopHold()
{
    m_Holding = false;
    if (m_HoldRoutine.Get() != nullptr)
        StopCoroutine(m_HoldRoutine);
    m_HoldRoutine = nullptr;
    if (!m_LongPressFired)
        TryActivate();
    m_LongPressFired = false;
}

// Adds up local frame time until the tuned duration is reached, then fires once for this press.
// With a duration of 0.5 and frames of 0.25 seconds it fires on the second pass.
ScriptRuntime::IEnumerator AccessoryGauge::HoldRoutine()
{
    while (m_Holding && !m_LongPressFired)
    {
        m_HoldTime += NuvroEngine::Time::deltaTime();
        if (m_HoldTime >= BattleTuning::Current().LongPressDuration())
        {
            // Set before the listeners run, so a release handled inside one of them is not taken
            // for a tap.
            m_LongPressFired = true;
            m_LongPressed.Invoke();
            co_return;
        }
        co_yield nullptr;
    }
}

// Returns null without a battle or figure, and callers then use a factor of 1. The figure is
// looked up on each call, so the result follows a change of figure.
Ref<Game::Figures::FigureStats> AccessoryGauge::SideStats() const
{
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr)
        return nullptr;
    const Ref<BattleFigure>& figure = m_IsFirstSide ? battle->FirstFigure() : battle->SecondFigure();
    return figure != nullptr ? figure->Stats() : nullptr;
}

// Looks the collider up on first use and keeps it. If none is found, the next call searches again.
Ref<NuvroEngine::Collider2D> AccessoryGauge::GetTouchCollider()
{
    if (m_TouchCollider == nullptr)
        m_TouchCollider = GetComponent<NuvroEngine::Collider2D>();
    return m_TouchCollider;
}
} // namespace Game::Battle

namespace
{
// Reports references held by the events and timers, which are not registered as fields below; an
// object held only by one of these handlers would otherwise be missed. The cast is unchecked, so
// this function may be registered only for the runner's class.
void TraverseAccessoryEffectRunner(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* runner = static_cast<Game::Battle::AccessoryEffectRunner*>(object);
    runner->m_Started.VisitReferences(visitor);
    runner->m_Cue.VisitReferences(visitor);
    runner->m_Ended.VisitReferences(visitor);
    runner->VisitTimers(visitor);
}
// The same for the gauge's two events, which have no field entry either.
void TraverseAccessoryGauge(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* gauge = static_cast<Game::Battle::AccessoryGauge*>(object);
    gauge->m_LongPressed.VisitReferences(visitor);
    gauge->m_AccessoryEnded.VisitReferences(visitor);
}
} // namespace

// Registers the runner's members by string. These names are independent of the C++ ones, as with
// get_Visual for Visual, so renaming a C++ member must leave its string unchanged to keep the
// registered name.
NUVRO_SCRIPT_CLASS(Game::Battle::AccessoryEffectRunner, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "AccessoryEffectRunner")
{
    using Game::Battle::AccessoryEffectRunner;
    c.Traverse(&TraverseAccessoryEffectRunner);
    c.Field("visual", &AccessoryEffectRunner::m_Visual);
    c.Field("gauge", &AccessoryEffectRunner::m_Gauge);
    c.Field("actionManager", &AccessoryEffectRunner::m_ActionManager);
    c.Field("item", &AccessoryEffectRunner::m_Item);
    c.Field("isRunning", &AccessoryEffectRunner::m_IsRunning);
    c.Field("figure", &AccessoryEffectRunner::m_Figure);
    c.Field("figureStats", &AccessoryEffectRunner::m_FigureStats);
    c.Field("timerLoop", &AccessoryEffectRunner::m_TimerLoop);
    c.Field("timedEffects", &AccessoryEffectRunner::m_TimedEffects);
    c.Field("knockoutPending", &AccessoryEffectRunner::m_KnockoutPending);
    c.Field("controllerSwapped", &AccessoryEffectRunner::m_ControllerSwapped);
    c.Field("effectInstance", &AccessoryEffectRunner::m_EffectInstance);
    c.Field("owned", &AccessoryEffectRunner::m_Owned);
    c.Field("summonedFigures", &AccessoryEffectRunner::m_SummonedFigures);
    c.Method("ctor", &AccessoryEffectRunner::ctor);
    c.Method("get_Visual", &AccessoryEffectRunner::Visual);
    c.Method("set_Visual", &AccessoryEffectRunner::set_Visual);
    c.Method("get_Item", &AccessoryEffectRunner::Item);
    c.Method("set_Item", &AccessoryEffectRunner::set_Item);
    c.Method("get_IsFirstSide", &AccessoryEffectRunner::IsFirstSide);
    c.Method("RunSharedTimedEffect", &AccessoryEffectRunner::RunSharedTimedEffect);
    c.Method("OnFigureDefeated", &AccessoryEffectRunner::OnFigureDefeated);
    c.Method("OnFigureLeft", &AccessoryEffectRunner::OnFigureLeft);
    c.Method("RefreshFigure", &AccessoryEffectRunner::RefreshFigure);
    c.Method("OnDamageIncoming", &AccessoryEffectRunner::OnDamageIncoming);
    c.Method("OnDamaged", &AccessoryEffectRunner::OnDamaged);
    c.Method("RunAfterDamageEffects", &AccessoryEffectRunner::RunAfterDamageEffects);
    c.Method("OnAnimationEvent", &AccessoryEffectRunner::OnAnimationEvent);
    c.Method("OnBattleOver", &AccessoryEffectRunner::OnBattleOver);
}

// Registers the gauge in the same way. C++ helpers such as TryActivate, the coroutines and the
// button handler ids have no entry here. A new member holding script references needs either a
// field entry or a visit in TraverseAccessoryGauge.
NUVRO_SCRIPT_CLASS(Game::Battle::AccessoryGauge, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "AccessoryGauge")
{
    using Game::Battle::AccessoryGauge;
    c.Traverse(&TraverseAccessoryGauge);
    c.Field("panel", &AccessoryGauge::m_Panel);
    c.Field("button", &AccessoryGauge::m_Button);
    c.Field("iconBackground", &AccessoryGauge::m_IconBackground);
    c.Field("iconFill", &AccessoryGauge::m_IconFill);
    c.Field("fillBar", &AccessoryGauge::m_FillBar);
    c.Field("percentLabel", &AccessoryGauge::m_PercentLabel);
    c.Field("animator", &AccessoryGauge::m_Animator);
    c.Field("positionForTeamOf1", &AccessoryGauge::m_PositionForTeamOf1);
    c.Field("positionForTeamOf2", &AccessoryGauge::m_PositionForTeamOf2);
    c.Field("positionForTeamOf3", &AccessoryGauge::m_PositionForTeamOf3);
    c.Field("readyFlash", &AccessoryGauge::m_ReadyFlash);
    c.Field("fullTextColour", &AccessoryGauge::m_FullTextColour);
    c.Field("fullOutlineColour", &AccessoryGauge::m_FullOutlineColour);
    c.Field("itemId", &AccessoryGauge::m_ItemId);
    c.Field("shown", &AccessoryGauge::m_Shown);
    c.Field("passiveTimer", &AccessoryGauge::m_PassiveTimer);
    c.Field("drainTimer", &AccessoryGauge::m_DrainTimer);
    c.Field("previousDrainTimer", &AccessoryGauge::m_PreviousDrainTimer);
    c.Field("isFirstSide", &AccessoryGauge::m_IsFirstSide);
    c.Field("isActive", &AccessoryGauge::m_IsActive);
    c.Field("charge", &AccessoryGauge::m_Charge);
    c.Field("drainEnabled", &AccessoryGauge::m_DrainEnabled);
    c.Field("passiveChargeEnabled", &AccessoryGauge::m_PassiveChargeEnabled);
    c.Field("isSetUp", &AccessoryGauge::m_IsSetUp);
    c.Field("effect", &AccessoryGauge::m_Effect);
    c.Field("visual", &AccessoryGauge::m_Visual);
    c.Field("chargingColour", &AccessoryGauge::m_ChargingColour);
    c.Field("readyColour", &AccessoryGauge::m_ReadyColour);
    c.Field("outlineColour", &AccessoryGauge::m_OutlineColour);
    c.Field("placeholderIconHeight", &AccessoryGauge::m_PlaceholderIconHeight);
    c.Field("endSyncRunning", &AccessoryGauge::m_EndSyncRunning);
    c.Field("holdTime", &AccessoryGauge::m_HoldTime);
    c.Field("holding", &AccessoryGauge::m_Holding);
    c.Field("longPressFired", &AccessoryGauge::m_LongPressFired);
    c.Field("holdRoutine", &AccessoryGauge::m_HoldRoutine);
    c.Field("interactable", &AccessoryGauge::m_Interactable);
    c.Field("touchCollider", &AccessoryGauge::m_TouchCollider);
    c.Field("item", &AccessoryGauge::m_Item);
    c.Field("showFinished", &AccessoryGauge::m_ShowFinished);
    c.Field("unavailable", &AccessoryGauge::m_Unavailable);
    c.Method("ctor", &AccessoryGauge::ctor);
    c.Method("Setup", &AccessoryGauge::Setup);
    c.Method("OnDestroy", &AccessoryGauge::OnDestroy);
    c.Method("Update", &AccessoryGauge::Update);
    c.Method("Show", &AccessoryGauge::Show);
    c.Method("Hide", &AccessoryGauge::Hide);
    c.Method("Refresh", &AccessoryGauge::Refresh);
    c.Method("SetAvailable", &AccessoryGauge::SetAvailable);
    c.Method("SetInteractable", &AccessoryGauge::SetInteractable);
    c.Method("SetSortingOrder", &AccessoryGauge::SetSortingOrder);
    c.Method("SetSortingOrderRaised", &AccessoryGauge::SetSortingOrderRaised);
    c.Method("SetSortingOrderLowered", &AccessoryGauge::SetSortingOrderLowered);
    c.Method("RaiseAccessoryEnded", &AccessoryGauge::RaiseAccessoryEnded);
    c.Method("get_IsFirstSide", &AccessoryGauge::IsFirstSide);
    c.Method("set_IsFirstSide", &AccessoryGauge::set_IsFirstSide);
    c.Method("get_ItemId", &AccessoryGauge::ItemId);
    c.Method("get_Item", &AccessoryGauge::Item);
    c.Method("get_Effect", &AccessoryGauge::Effect);
    c.Method("set_Effect", &AccessoryGauge::set_Effect);
    c.Method("get_IsActive", &AccessoryGauge::IsActive);
    c.Method("set_IsActive", &AccessoryGauge::set_IsActive);
    c.Method("get_IsSetUp", &AccessoryGauge::IsSetUp);
    c.Method("set_IsSetUp", &AccessoryGauge::set_IsSetUp);
    c.Method("get_ShowFinished", &AccessoryGauge::ShowFinished);
    c.Method("set_ShowFinished", &AccessoryGauge::set_ShowFinished);
    c.Method("get_DrainEnabled", &AccessoryGauge::DrainEnabled);
    c.Method("set_DrainEnabled", &AccessoryGauge::set_DrainEnabled);
    c.Method("get_PassiveChargeEnabled", &AccessoryGauge::PassiveChargeEnabled);
    c.Method("set_PassiveChargeEnabled", &AccessoryGauge::set_PassiveChargeEnabled);
    c.Method("get_Interactable", &AccessoryGauge::Interactable);
    c.Method("get_Charge", &AccessoryGauge::Charge);
    c.Method("set_Charge", &AccessoryGauge::set_Charge);
    c.Method("get_MaxCharge", &AccessoryGauge::MaxCharge);
    c.Method("get_ChargeCap", &AccessoryGauge::ChargeCap);
    c.Method("get_ChargeFraction", &AccessoryGauge::ChargeFraction);
    c.Method("get_DisplayOffsetA", &AccessoryGauge::DisplayOffsetA);
    c.Method("get_DisplayOffsetB", &AccessoryGauge::DisplayOffsetB);
    c.Method("SetCharge", &AccessoryGauge::SetCharge);
    c.Method("AddChargePercent", &AccessoryGauge::AddChargePercent);
    c.Method("RemoveChargePercent", &AccessoryGauge::RemoveChargePercent);
    c.Method("ActivateByPlayer", &AccessoryGauge::ActivateByPlayer);
    c.Method("Activate", &AccessoryGauge::Activate);
    c.Method("Deactivate", &AccessoryGauge::Deactivate);
    c.Method("StartHold", &AccessoryGauge::StartHold);
    c.Method("StopHold", &AccessoryGauge::StopHold);
    c.Method("get_SideStats", &AccessoryGauge::SideStats);
    c.Method("GetTouchCollider", &AccessoryGauge::GetTouchCollider);
}

/*
 * Keeps a currency amount and a ticket amount side by side and writes one of them to a single
 * label. Changes go to the player data first and then to the shown copy, which is tracked
 * separately and can differ from the real balance until Refresh reads it again. Show ends by
 * rewriting icons and text, so callers apply their change after it, and Update counts hideTimer
 * down to call Hide.
 */
#include "Game/Figures/CurrencyDisplay.h"

#include <algorithm>

#include "Game/Figures/MapRunState.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
constexpr int32_t kDisplaySecondCurrency = 1;

bool RunActive()
{
    return MapRunState::Current() != nullptr && MapRunState::Current()->IsRunActive();
}

// Wider than RunActive: the icons already switch while a run is starting, but AddAmount takes its
// coin path only once the run is active.
bool RunStartingOrActive()
{
    return MapRunState::Current() != nullptr && (MapRunState::Current()->IsRunStarting() || MapRunState::Current()->IsRunActive());
}

// Takes 64 bits so that callers can add two int32_t values without overflow: 10 - 30 gives 0, and
// a sum beyond INT32_MAX stops there.
int32_t AtLeastZero(int64_t amount)
{
    return static_cast<int32_t>(std::clamp<int64_t>(amount, 0, INT32_MAX));
}

void SetShown(const ScriptRuntime::Ref<NuvroEngine::GameObject>& icon, bool shown)
{
    if (icon.Get() != nullptr)
        icon->SetActive(shown);
}
} // namespace

void CurrencyDisplay::ctor()
{
    displayTime = 3.0f;
}

int32_t CurrencyDisplay::Balance() const
{
    Ref<PlayerData> player = PlayerData::Instance();
    // Type 0 reads the coins and every other type the second currency, while the suffix in
    // AmountText is written for type 1 only.
    return currencyType == 0 ? player->get_Coins() : player->get_SecondCurrency();
}

std::string CurrencyDisplay::AmountText(int32_t amount) const
{
    return std::to_string(amount) + (currencyType == kDisplaySecondCurrency ? kSecondCurrencySuffix : "");
}

void CurrencyDisplay::SetText(const std::string& text)
{
    if (label.Get() != nullptr)
        label->set_text(System::String::New(text));
}

void CurrencyDisplay::PlayState(const char* state)
{
    // Plays on layer 0, the layer IsShown examines, and from time 0, so a repeated bump starts
    // over.
    if (animator.Get() != nullptr)
        animator->Play(System::String::New(state), 0, 0.0f);
}

void CurrencyDisplay::Awake()
{
    shownAmount = Balance();
    SetText(AmountText(shownAmount));
    // Has the last word on the text: if a run is starting or active, the tickets replace the
    // amount just written.
    RefreshIcons();
}

void CurrencyDisplay::Refresh()
{
    if (RunActive())
    {
        // Leaves shownAmount alone, so the currency amount is still there when the run is over.
        SetText(std::to_string(shownTickets));
        return;
    }
    shownAmount = Balance();
    SetText(AmountText(shownAmount));
}

bool CurrencyDisplay::IsShown()
{
    // Without an animator the display counts as hidden. With one, every state but the hidden one
    // counts as shown, including the hide state while it plays.
    if (animator.Get() == nullptr)
        return false;
    return !animator->GetCurrentAnimatorStateInfo(0).IsName(System::String::New(kHiddenState));
}

void CurrencyDisplay::Show(bool force, bool resetTimer)
{
    if (slideMode)
    {
        // In slide mode the label moves only when forced; an ordinary Show just refreshes the
        // icons and, if asked, the timer.
        if (force && label.Get() != nullptr)
        {
            Tweening::TweenHost::KillTarget(label->transform(), false);
            Tweening::MoveAxis(label->transform(), Tweening::Axis::kX, kSlideShownX, kSlideSeconds, true)->SetEase(Tween::Ease::kOutBack);
        }
    }
    else
    {
        PlayState(kShowState);
    }
    if (resetTimer)
        hideTimer = displayTime;
    RefreshIcons();
}

void CurrencyDisplay::Hide()
{
    // The animator is checked first because IsHidden is also true without one, and a sliding label
    // with no animator must still be able to hide.
    if (animator.Get() != nullptr && IsHidden())
        return;
    if (slideMode)
    {
        if (label.Get() != nullptr)
        {
            Tweening::TweenHost::KillTarget(label->transform(), false);
            Tweening::MoveAxis(label->transform(), Tweening::Axis::kX, kSlideHiddenX, kSlideSeconds, true)->SetEase(Tween::Ease::kInBack);
        }
        return;
    }
    PlayState(kHideState);
}

void CurrencyDisplay::Update()
{
    // A sliding display of any currency but the second never times out; it stays until Hide is
    // called.
    if (slideMode && currencyType != kDisplaySecondCurrency)
        return;
    if (hideTimer <= 0.0f)
        return;
    hideTimer -= NuvroEngine::Time::deltaTime();
    if (hideTimer < 0.0f)
    {
        hideTimer = 0.0f;
        Hide();
    }
}

void CurrencyDisplay::AddAmount(int32_t amount)
{
    // During a run the coins change whatever currencyType says. The label is not rewritten here,
    // so ticket text stays in place while shownAmount keeps up behind it.
    if (RunActive())
    {
        Ref<PlayerData> player = PlayerData::Instance();
        if (amount < 0)
            player->SpendCoins(-amount);
        else
            player->AddCurrency(amount);
        shownAmount = AtLeastZero(static_cast<int64_t>(shownAmount) + amount);
        Bump();
        return;
    }
    // Comes before ApplyAmount because it rewrites the label with the old amount and plays the
    // show state; the new text and the bump have to follow.
    Show(false, false);
    hideTimer = displayTime;
    ApplyAmount(amount);
}

void CurrencyDisplay::AddAmountQuiet(int32_t amount)
{
    hideTimer = displayTime;
    ApplyAmount(amount);
}

void CurrencyDisplay::ApplyAmount(int32_t amount)
{
    Ref<PlayerData> player = PlayerData::Instance();
    if (amount < 0)
        player->SpendCurrencyOfType(currencyType, -amount);
    else
        player->AddCurrencyOfType(currencyType, amount);
    int64_t shown = shownAmount;
    // In slide mode the player's balance changes here but the shown amount does not; AddToShown
    // moves that separately.
    if (!slideMode)
        shown += amount;
    shownAmount = AtLeastZero(shown);
    SetText(AmountText(shownAmount));
    Bump();
}

void CurrencyDisplay::AddTickets(int32_t amount, bool show)
{
    if (show)
    {
        // Counts requests, not animations: it rises even if Show finds nothing to play or slide.
        ++m_TicketShows;
        Show(false, false);
    }
    hideTimer = displayTime;
    ApplyTickets(amount);
}

void CurrencyDisplay::ApplyTickets(int32_t amount)
{
    // The map's ticket counter stops at 0 and is saved with the player data.
    Ref<PlayerData> player = PlayerData::Instance();
    if (amount < 0)
        player->SpendTickets(-amount);
    else
        player->AddTickets(amount);
    // With 3 tickets shown, a change of -10 leaves 0. The label gets the ticket count even when no
    // run is on, until the next icon refresh chooses the text again.
    shownTickets = AtLeastZero(static_cast<int64_t>(shownTickets) + amount);
    SetText(std::to_string(shownTickets));
    Bump();
}

void CurrencyDisplay::AddToShown(int32_t amount)
{
    if (!slideMode)
        return;
    // Limited to the int32_t range rather than to 0, so the shown amount may go negative here.
    shownAmount = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(shownAmount) + amount, INT32_MIN, INT32_MAX));
    if (!RunActive())
        SetText(AmountText(shownAmount));
    PlayState(kSlideBumpState);
}

void CurrencyDisplay::Bump()
{
    if (slideMode)
        PlayState(kSlideBumpState);
    else if (IsShown())
        PlayState(kBumpState);
}

void CurrencyDisplay::RefreshIcons()
{
    const bool tickets = RunStartingOrActive();
    SetShown(coinIcon, !tickets);
    SetShown(ticketIcon, tickets);
    // Icon and text are chosen by the same flag, so a ticket icon never appears beside a currency
    // amount after this call.
    SetText(tickets ? std::to_string(shownTickets) : AmountText(shownAmount));
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::CurrencyDisplay, NuvroEngine::NovaBehaviour, "Game.Figures.dll", "Game.Figures", "CurrencyDisplay")
{
    using Game::Figures::CurrencyDisplay;
    c.Field("currencyType", &CurrencyDisplay::currencyType);
    c.Field("animator", &CurrencyDisplay::animator);
    c.Field("slideMode", &CurrencyDisplay::slideMode);
    c.Field("label", &CurrencyDisplay::label);
    c.Field("coinIcon", &CurrencyDisplay::coinIcon);
    c.Field("ticketIcon", &CurrencyDisplay::ticketIcon);
    c.Field("displayTime", &CurrencyDisplay::displayTime);
    c.Field("shownAmount", &CurrencyDisplay::shownAmount);
    c.Field("shownTickets", &CurrencyDisplay::shownTickets);
    c.Field("hideTimer", &CurrencyDisplay::hideTimer);
    c.Method("ctor", &CurrencyDisplay::ctor);
    c.Method("Awake", &CurrencyDisplay::Awake);
    c.Method("Update", &CurrencyDisplay::Update);
    c.Method("Refresh", &CurrencyDisplay::Refresh);
    c.Method("Hide", &CurrencyDisplay::Hide);
    // AddAmount has two overloads, so the cast picks the one that takes just the amount.
    c.Method("AddAmount", static_cast<void (CurrencyDisplay::*)(int32_t)>(&CurrencyDisplay::AddAmount));
    c.Method("AddFixedAmount", &CurrencyDisplay::AddFixedAmount);
    c.Method("AddAmountQuiet", &CurrencyDisplay::AddAmountQuiet);
    c.Method("AddToShown", &CurrencyDisplay::AddToShown);
}

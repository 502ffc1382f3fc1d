/*
 * Bind, balance events and direct calls set targetAmount, and Update moves displayAmount towards
 * it frame by frame, rewriting the label after each step. The hide countdown shares that loop: it
 * runs only in frames where the two amounts are already equal, so a pending hide waits for the
 * count to end. The event subscription belongs to the object held in Record, so a swap has to
 * unsubscribe first and subscribe again afterwards, as Bind does. Show and Hide slide the label,
 * and each kills the label's running tween before starting its own.
 */
#include "Game/Figures/CurrencyCounter.h"

#include <cmath>
#include <cstdlib>

#include "Game/Figures/PlayerData.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
constexpr int32_t kCounterSecondCurrency = 1;
constexpr const char* kCoinSymbol = "<sprite name=\"Coin\">";
constexpr const char* kSecondCurrencySymbol = "<sprite name=\"Gem\">";

// Inserts commas from the right: for 1234567 they go in at 4 and then at 1, giving 1,234,567.
// Working leftwards keeps the remaining positions valid, and stopping at 0 keeps 123 from getting
// a leading comma.
std::string Grouped(int32_t amount)
{
    // Widened before negating, because the magnitude of INT32_MIN does not fit in int32_t.
    std::string digits = std::to_string(amount < 0 ? -static_cast<int64_t>(amount) : static_cast<int64_t>(amount));
    for (int32_t at = static_cast<int32_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return amount < 0 ? "-" + digits : digits;
}
} // namespace

std::string CurrencyCounter::Symbol(int32_t type)
{
    // Every type other than 1 gets the coin symbol, the same split that Balance makes.
    return type == kCounterSecondCurrency ? kSecondCurrencySymbol : kCoinSymbol;
}

void CurrencyCounter::ctor()
{
    rate = kMinimumSpeed;
    autoUpdate = true;
    hideDelay = 1.0f;
    showHideDuration = 0.25f;
    Visible = true;
}

std::string CurrencyCounter::Text() const
{
    return (showCommas ? Grouped(displayAmount) : std::to_string(displayAmount)) + " " + Symbol(currencyType);
}

void CurrencyCounter::WriteText()
{
    if (label.Get() != nullptr)
        label->set_text(System::String::New(Text()));
}

void CurrencyCounter::Subscribe(bool on)
{
    if (Record.Get() == nullptr)
        return;
    // The handler is built anew on each call, so removal relies on it matching the added one by
    // object and method.
    const PlayerData::CurrencyChangedHandler handler(this, &CurrencyCounter::OnCurrencyChanged);
    if (on)
        Record->add_CurrencyChanged(handler);
    else
        Record->remove_CurrencyChanged(handler);
}

void CurrencyCounter::set_PlayerData(Ref<PlayerData> record)
{
    Bind(std::move(record));
}

void CurrencyCounter::Bind(Ref<PlayerData> record)
{
    // Binding the same record again must not disturb a count in progress; going on would jump the
    // shown amount to the balance.
    if (record.Get() == Record.Get())
        return;
    // Has to run while Record still holds the old object, or that one would go on calling this
    // counter. After binding null, the amounts and the label stay as they were.
    Subscribe(false);
    Record = std::move(record);
    if (Record.Get() == nullptr)
        return;
    Subscribe(true);
    displayAmount = targetAmount = Balance();
    WriteText();
}

int32_t CurrencyCounter::Balance() const
{
    if (Record.Get() == nullptr)
        return 0;
    return currencyType == kCounterSecondCurrency ? Record->get_SecondCurrency() : Record->get_Coins();
}

void CurrencyCounter::Update()
{
    const float frame = NuvroEngine::Time::deltaTime();
    if (displayAmount == targetAmount)
    {
        if (HidePending)
        {
            // Reached only with the amounts equal, so a new target stops the countdown until the
            // count has caught up.
            hideCountdown -= frame;
            if (hideCountdown <= 0.0f)
                Hide();
        }
        return;
    }
    // Taken in 64 bits, since the difference of two int32_t values can overflow. It is never 0
    // here, which the logarithm below depends on.
    const int64_t gap = static_cast<int64_t>(targetAmount) - displayAmount;
    // The speed is set by the gap when a count towards a new target begins and kept until
    // it ends, so that every count of ten or more closes in 0.1 to 1 second.
    if (!m_Counting || m_CountTarget != targetAmount)
    {
        // A gap of 500 has a logarithm of about 2.7, so 3 digits and 1,000 per second; a gap of 7
        // gives 10, which is raised to the minimum of 100.
        const double digits = std::floor(std::log10(static_cast<double>(std::llabs(gap))) + 1.0);
        m_CountSpeed = std::fmax(kMinimumSpeed, static_cast<float>(std::pow(10.0, digits)));
        m_CountTarget = targetAmount;
        m_Counting = true;
    }
    // Rounded to whole units: 1,000 per second over a frame of 1/60 s is 16.7, a step of 17.
    const float step = std::nearbyint(m_CountSpeed * frame * (gap > 0 ? 1.0f : -1.0f));
    const int64_t moved = displayAmount + static_cast<int64_t>(step);
    // From 0 to 500 in steps of 17, 29 frames reach 493 and the next would give 510, so the amount
    // lands on 500 instead. A value that does not pass the target lies between two int32_t
    // amounts, so the narrowing below loses nothing.
    if ((step > 0.0f && moved >= targetAmount) || (step < 0.0f && moved <= targetAmount))
    {
        displayAmount = targetAmount;
        m_Counting = false;
    }
    else
        displayAmount = static_cast<int32_t>(moved);
    WriteText();
}

void CurrencyCounter::OnDestroy()
{
    // Must come before Record is cleared, because Subscribe does nothing without a record.
    Subscribe(false);
    Record = nullptr;
}

void CurrencyCounter::Show()
{
    if (IsShown)
    {
        // Showing an already visible label cancels its pending hide, so it stays up until a hide
        // is requested again.
        HidePending = false;
        return;
    }
    IsShown = true;
    if (label.Get() == nullptr)
        return;
    Tweening::TweenHost::KillTarget(label->transform(), false);
    Tweening::MoveAxis(label->transform(), Tweening::Axis::kX, 0.0f, showHideDuration, true)->SetEase(Tween::Ease::kOutBack);
}

void CurrencyCounter::Hide()
{
    if (!IsShown)
        return;
    IsShown = false;
    HidePending = false;
    // A hide in mid-count finishes the count at once, so the label leaves with the final amount.
    if (displayAmount != targetAmount)
    {
        displayAmount = targetAmount;
        WriteText();
    }
    if (label.Get() == nullptr)
        return;
    // With a panel 300 wide at x 20 and this object at x -50, the label slides to 300 - 20 + 50 =
    // 330.
    const float width = panel.Get() != nullptr ? panel->Sprite().Dimensions().x - panel->transform()->localPosition().x : 0.0f;
    Tweening::TweenHost::KillTarget(label->transform(), false);
    Tweening::MoveAxis(label->transform(), Tweening::Axis::kX, width - transform()->localPosition().x, showHideDuration, true)->SetEase(Tween::Ease::kInBack);
}

// Only arms the countdown; Update performs the hide. Calling it again restarts the full delay.
void CurrencyCounter::ScheduleHide()
{
    if (!IsShown)
        return;
    HidePending = true;
    hideCountdown = hideDelay;
}

void CurrencyCounter::ResetToBalance()
{
    if (Record.Get() == nullptr)
        return;
    displayAmount = targetAmount = Balance();
    WriteText();
}

void CurrencyCounter::AddInstant(int32_t delta)
{
    Show();
    // Adds to the shown amount, not to the old target: with 3000 shown on the way to 9000, adding
    // 25 makes both 3025 and ends the count.
    displayAmount = targetAmount = displayAmount + delta;
    WriteText();
    Punch();
}

void CurrencyCounter::Punch()
{
    // The earlier punch is finished before the scale is set, so that its end value cannot
    // overwrite the enlarged scale.
    if (punchTween != nullptr)
        punchTween->Complete();
    punchTween = nullptr;
    transform()->set_localScale({kPunchScale, kPunchScale, kPunchScale});
    Tweening::Vector3Tween punch = Tweening::Scale(transform(), 1.0f, kPunchSeconds);
    punch->SetEase(Tween::Ease::kOutBounce);
    punchTween = std::move(punch);
}

void CurrencyCounter::set_ShowCommas(bool value)
{
    showCommas = value;
    WriteText();
}

void CurrencyCounter::set_Visible(bool value)
{
    Visible = value;
    if (panel.Get() != nullptr)
        panel->gameObject()->SetActive(value);
}

void CurrencyCounter::OnCurrencyChanged(int32_t type, int32_t balance)
{
    if (!autoUpdate || type != currencyType)
        return;
    // The event carries the whole balance, not a change, so several events during one count simply
    // replace the target.
    targetAmount = balance;
    if (!autoShow)
        return;
    // A label that was hidden comes up with a hide pending. One shown without a pending hide stays
    // up, and one already waiting to hide gets its full delay again.
    if (!IsShown)
    {
        Show();
        HidePending = true;
    }
    else if (!HidePending)
    {
        return;
    }
    hideCountdown = hideDelay;
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::CurrencyCounter, NuvroEngine::NovaBehaviour, "Game.Figures.dll", "Game.Figures", "CurrencyCounter")
{
    using Game::Figures::CurrencyCounter;
    c.Field("currencyType", &CurrencyCounter::currencyType);
    c.Field("label", &CurrencyCounter::label);
    c.Field("panel", &CurrencyCounter::panel);
    c.Field("rate", &CurrencyCounter::rate);
    c.Field("showCommas", &CurrencyCounter::showCommas);
    c.Field("autoUpdate", &CurrencyCounter::autoUpdate);
    c.Field("autoShow", &CurrencyCounter::autoShow);
    c.Field("hideDelay", &CurrencyCounter::hideDelay);
    c.Field("showHideDuration", &CurrencyCounter::showHideDuration);
    c.Field("displayAmount", &CurrencyCounter::displayAmount);
    c.Field("targetAmount", &CurrencyCounter::targetAmount);
    c.Field("hideCountdown", &CurrencyCounter::hideCountdown);
    c.Field("IsShown", &CurrencyCounter::IsShown);
    c.Field("HidePending", &CurrencyCounter::HidePending);
    c.Field("Visible", &CurrencyCounter::Visible);
    c.Field("Record", &CurrencyCounter::Record, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("ctor", &CurrencyCounter::ctor);
    c.Method("Update", &CurrencyCounter::Update);
    c.Method("OnDestroy", &CurrencyCounter::OnDestroy);
    c.Method("Bind", &CurrencyCounter::Bind);
    c.Method("Show", &CurrencyCounter::Show);
    c.Method("Hide", &CurrencyCounter::Hide);
    c.Method("ScheduleHide", &CurrencyCounter::ScheduleHide);
    c.Method("ResetToBalance", &CurrencyCounter::ResetToBalance);
    c.Method("AddInstant", &CurrencyCounter::AddInstant);
    c.Method("Punch", &CurrencyCounter::Punch);
}

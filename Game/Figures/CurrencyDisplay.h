#pragma once
// A currency label that jumps to the new amount at once and plays animator states to show,
// hide and bump. In slide mode (the head-up display) it slides its label instead of playing
// the show and hide states, and while the district map's timed run starts or runs it shows
// the tickets collected in the run beside the ticket icon. Every change restarts the timer
// after which the display hides again.

#include <cstdint>
#include <string>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine
{
class Animator;
} // namespace NuvroEngine

namespace RichText
{
class RichTextBase;
} // namespace RichText

namespace Game::Figures
{
class CurrencyDisplay : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kShowState = "Show";
    static constexpr const char* kHideState = "Hide";
    static constexpr const char* kHiddenState = "Hidden";
    static constexpr const char* kBumpState = "Bump";
    static constexpr const char* kSlideBumpState = "SlideBump";
    // Written after the second currency's amount.
    static constexpr const char* kSecondCurrencySuffix = " <sprite name=\"Gem\">";
    static constexpr int32_t kFixedAmount = 200;
    static constexpr float kSlideShownX = -88.0f;
    static constexpr float kSlideHiddenX = 200.0f;
    static constexpr float kSlideSeconds = 0.3333f;

    // Shown for three seconds after a change.
    void ctor();
    void Awake();
    void Update();

    void Refresh();
    void Show(bool force, bool resetTimer);
    void Hide();
    // Spends (a negative amount) or adds the display's currency, shows and bumps; during a
    // map run it always counts coins and neither shows nor restarts the timer.
    void AddAmount(int32_t amount);
    void AddAmountQuiet(int32_t amount);
    void AddTickets(int32_t amount, bool show);
    // Slide mode only: the shown amount moves without touching the player's balance.
    void AddToShown(int32_t amount);
    void AddFixedAmount() { AddAmount(kFixedAmount); }
    bool IsShown();
    bool IsHidden() { return !IsShown(); }
    void SetText(const std::string& text);

    // The map's ticket counter as the map's pickups reach it: the tickets added, shown when
    // asked.
    void AddAmount(int32_t amount, bool animate) { AddTickets(amount, animate); }
    int32_t ShownAmount() const { return shownTickets; }
    // How often a ticket change asked to be shown.
    int32_t AddAnimationsPlayed() const { return m_TicketShows; }

    int32_t currencyType;
    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    bool slideMode;
    ScriptRuntime::Ref<RichText::RichTextBase> label;
    ScriptRuntime::Ref<NuvroEngine::GameObject> coinIcon;
    ScriptRuntime::Ref<NuvroEngine::GameObject> ticketIcon;
    float displayTime;
    int32_t shownAmount;
    int32_t shownTickets;
    float hideTimer;

private:
    int32_t Balance() const;
    std::string AmountText(int32_t amount) const;
    void ApplyAmount(int32_t amount);
    void ApplyTickets(int32_t amount);
    void Bump();
    void RefreshIcons();
    void PlayState(const char* state);

    int32_t m_TicketShows = 0;
};
} // namespace Game::Figures

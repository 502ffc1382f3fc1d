/*
 * Sells the player a rest that moves the day clock on. A tap opens the HUD's dialog; its
 * confirmation starts RestRoutine, which waits, checks the coins, sets the clock, takes the
 * payment and starts CooldownRoutine, while a cancel only asks for a hint. Busy links the two
 * ends: RestRoutine raises it, the cooldown clears it and OnTap refuses taps while it is set.
 */
#include "Game/Map/Objects/RestSpot.h"

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapTuning.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

int32_t RestSpot::RestCost()
{
    int32_t cost = 0;
    // Tuning that is installed but has no rest cost also ends at the default.
    if (MapTuning* tuning = MapTuning::Installed(); tuning != nullptr && tuning->RestCost(cost))
        return cost;
    return kDefaultRestCost;
}

void RestSpot::OnEnable()
{
    // Zero means not subscribed, so a repeated enable adds no second handler and one tap opens one
    // dialog.
    if (Ref<Sprite2DToolkit::UIItemComponent> item = GetComponent<Sprite2DToolkit::UIItemComponent>(); item != nullptr && m_TapHandler == 0)
        m_TapHandler = item->Item().OnClick.Add([this] { OnTap(); });
}

void RestSpot::OnDisable()
{
    if (Ref<Sprite2DToolkit::UIItemComponent> item = GetComponent<Sprite2DToolkit::UIItemComponent>(); item != nullptr && m_TapHandler != 0)
        item->Item().OnClick.Remove(m_TapHandler);
    // Cleared even when the item is gone, or the next enable would take the old id for a live
    // subscription and add nothing.
    m_TapHandler = 0;
}

void RestSpot::OnTap()
{
    if (Busy)
        return;
    const std::string question = Core::LocalizationService::GetText(GameEvents::FirstHalfOfDay() ? kFirstHalfQuestionKey : kSecondHalfQuestionKey);
    // Comes before the HUD check, so the avatar stops even when no dialog can open.
    if (Ref<GameContext> context = GameContext::Instance(); context != nullptr && context->PathFinder != nullptr)
        context->PathFinder->StopWalk(true, true);
    Ref<GameHud> hud = GameHud::Instance();
    if (hud == nullptr)
        return;
    // The dialog opens either way; this only decides whether it can be confirmed. Coins equal to
    // the cost are enough.
    const bool affordable = Game::Figures::PlayerData::Instance()->get_Coins() >= RestCost();
    hud->OpenConfirmDialog(question, Game::FrontEnd::PopupWidget::Handler(Ref<RestSpot>(this), &RestSpot::Confirm), affordable,
                           Game::FrontEnd::PopupWidget::Handler(Ref<RestSpot>(this), &RestSpot::Cancel));
}

void RestSpot::Confirm()
{
    StartCoroutine(RestRoutine());
}

void RestSpot::Cancel()
{
    if (Ref<GameContext> context = GameContext::Instance(); context != nullptr)
        context->ShowHudHint(kHintDelay, kHintSeconds);
}

ScriptRuntime::IEnumerator RestSpot::RestRoutine()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kRestDelay);
    Ref<GameEvents> clock = GameEvents::Current();
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    // Read once, so the amount checked is the amount spent even if the configuration changes
    // between taps.
    const int32_t cost = RestCost();
    // The coins are counted again: they may have gone since the dialog opened, and a rest
    // that cannot be paid changes nothing.
    if (clock == nullptr || player->get_Coins() < cost)
        co_return;
    Busy = true;
    const float dayLength = clock->DayLength;
    // With a day length of 480 the first half jumps to 241 and the second to 481, one past the
    // boundary, and the clock's own tick then turns the half or the day.
    if (GameEvents::FirstHalfOfDay())
        clock->SetTimeOfDay(static_cast<int32_t>(dayLength * 0.5f) + 1);
    else
        clock->SetTimeOfDay(static_cast<int32_t>(dayLength) + 1);
    // The HUD's coin counter follows the balance.
    player->SpendCurrency(cost);
    StartCoroutine(System::String::New(kCooldownRoutine));
}

ScriptRuntime::IEnumerator RestSpot::CooldownRoutine()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kBusySeconds);
    Busy = false;
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::RestSpot, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "RestSpot")
{
    using Game::Map::RestSpot;
    c.Field("Busy", &RestSpot::Busy);
    c.Method("OnEnable", &RestSpot::OnEnable);
    c.Method("OnDisable", &RestSpot::OnDisable);
    c.Method("OnTap", &RestSpot::OnTap);
    c.Method("Confirm", &RestSpot::Confirm);
    c.Method("Cancel", &RestSpot::Cancel);
    c.Method("RestRoutine", &RestSpot::RestRoutine);
    // RestRoutine starts this one by string, so the name must match kCooldownRoutine; otherwise
    // nothing would clear Busy.
    c.Method("CooldownRoutine", &RestSpot::CooldownRoutine);
}

/*
 * Dresses the panel anew at each opening. Open lets the paged panel open first and then calls
 * Refresh, which reads the day half, the tuning and the language at that moment and keeps none of
 * them, so a change while the panel is open shows only after another Refresh. Each text, sprite
 * and localized component is optional and is skipped when it is null.
 */
#include "Game/Map/Hud/RestInfoPanel.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapTuning.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
void RestInfoPanel::Open(const Handler& onFinished, const Handler& onStarted, bool pagedPanel, const Handler& onConfirmed)
{
    // OpenWithText opens through here too, so both openings refresh.
    PagedPanel::Open(onFinished, onStarted, pagedPanel, onConfirmed);
    Refresh();
}

void RestInfoPanel::Refresh()
{
    // The clock's half; the first half while no map hub lives.
    const bool firstHalf = GameEvents::FirstHalfOfDay();
    if (TitleText != nullptr)
        TitleText->set_fontSharedMaterial(firstHalf ? FirstHalfTitleMaterial : SecondHalfTitleMaterial);
    if (text != nullptr)
        text->set_fontSharedMaterial(firstHalf ? FirstHalfBodyMaterial : SecondHalfBodyMaterial);
    if (HalfSprite != nullptr)
        HalfSprite->Sprite().SetSprite(firstHalf ? kFirstHalfSprite : kSecondHalfSprite);
    // A configuration without a rest cost leaves the value as it is.
    int32_t cost = 0;
    // The initial 0 can't reach the text by itself: the text is set only when RestCost returns
    // true. A cost of 50 is written as "50", without a unit.
    if (MapTuning* tuning = MapTuning::Installed(); tuning != nullptr && tuning->RestCost(cost) && secondText != nullptr)
        secondText->set_text(System::String::New(std::to_string(cost)));
    // English returns early, so the localized components are applied only in the other languages.
    if (Core::LocalizationService::Language() == Core::GameLanguage::EN)
    {
        if (TitleText != nullptr)
            TitleText->set_font(SpecialFont);
        if (text != nullptr)
            text->set_font(SpecialFont);
        return;
    }
    if (LocalizedTitle != nullptr)
        LocalizedTitle->Apply();
    if (LocalizedBody != nullptr)
        LocalizedBody->Apply();
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::RestInfoPanel, Game::Map::PagedPanel, "Game.Map.dll", "Game.Map", "RestInfoPanel")
{
    using Game::Map::RestInfoPanel;
    c.Field("SpecialFont", &RestInfoPanel::SpecialFont);
    c.Field("TitleText", &RestInfoPanel::TitleText);
    c.Field("HalfSprite", &RestInfoPanel::HalfSprite);
    c.Field("LocalizedTitle", &RestInfoPanel::LocalizedTitle);
    c.Field("LocalizedBody", &RestInfoPanel::LocalizedBody);
    c.Field("FirstHalfTitleMaterial", &RestInfoPanel::FirstHalfTitleMaterial);
    c.Field("SecondHalfTitleMaterial", &RestInfoPanel::SecondHalfTitleMaterial);
    c.Field("FirstHalfBodyMaterial", &RestInfoPanel::FirstHalfBodyMaterial);
    c.Field("SecondHalfBodyMaterial", &RestInfoPanel::SecondHalfBodyMaterial);
    // Registered as virtual, since Open overrides the paged panel's.
    c.Method("Open", &RestInfoPanel::Open).Virtual();
    c.Method("Refresh", &RestInfoPanel::Refresh);
}

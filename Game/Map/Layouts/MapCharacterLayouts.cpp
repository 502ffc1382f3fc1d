/*
 * Chooses which arrangement of characters the map shows for the current half of the day and
 * applies it. Enabling the component or a day-cycle event starts a routine that waits for the end
 * of the frame, then Choose takes the saved layout or draws a new one and Apply records it and
 * places the characters. Saved indices for the current and last layout of day and night carry the
 * choice from one run to the next. A character whose conversation demands a layout is placed from
 * that one instead, also when its conversation changes later.
 */
#include "Game/Map/Layouts/MapCharacterLayouts.h"

#include <vector>

#include "Game/Figures/SaveSystem.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/IMGUIModule/GUI.h"

namespace Game::Map
{
using Game::Figures::SaveSystem;
using ScriptRuntime::Ref;

// Matches by object identity and returns the first hit, or null when the layout has no entry for
// the character.
Ref<CharacterPlacement> CharacterLayout::FindPlacement(const Ref<LayoutCharacter>& character) const
{
    if (placements == nullptr)
        return nullptr;
    for (int32_t i = 0; i < placements->Length(); ++i)
        if (Ref<CharacterPlacement> placement = (*placements)[i]; placement != nullptr && placement->trigger.Get() == character.Get())
            return placement;
    return nullptr;
}

void MapCharacterLayouts::OnEnable()
{
    // Kept in a field so that OnDisable unsubscribes from this same hub, whatever is current by
    // then.
    hub = GameEvents::Current();
    if (characters != nullptr)
        for (int32_t i = 0; i < characters->Length(); ++i)
            if (Ref<LayoutCharacter> character = (*characters)[i]; character != nullptr)
                character->add_Changed(LayoutCharacter::ChangedHandler(this, &MapCharacterLayouts::OnCharacterChanged));
    if (hub != nullptr)
    {
        hub->add_ScreenEvent(GameEvents::Handler(this, &MapCharacterLayouts::OnDayCycle));
        hub->add_StateEvent(GameEvents::Handler(this, &MapCharacterLayouts::OnDayCycle));
        // Called once by hand, since the events report only later changes. Without a hub isDay
        // keeps its value and only the choice is started.
        OnDayCycle();
    }
    else
        StartCoroutine(ChooseRoutine());
}

// Mirrors OnEnable: each handler is rebuilt from the same object and method so that it can be
// removed. Anything subscribed there has to be removed here too.
void MapCharacterLayouts::OnDisable()
{
    if (characters != nullptr)
        for (int32_t i = 0; i < characters->Length(); ++i)
            if (Ref<LayoutCharacter> character = (*characters)[i]; character != nullptr)
                character->remove_Changed(LayoutCharacter::ChangedHandler(this, &MapCharacterLayouts::OnCharacterChanged));
    if (hub != nullptr)
    {
        hub->remove_ScreenEvent(GameEvents::Handler(this, &MapCharacterLayouts::OnDayCycle));
        hub->remove_StateEvent(GameEvents::Handler(this, &MapCharacterLayouts::OnDayCycle));
        hub = nullptr;
    }
}

// Needs a hub: OnEnable calls it only with one, and OnDisable removes the handlers before clearing
// the field. If both events start a routine in one frame, the second finds the index the first has
// saved, and Apply returns early.
void MapCharacterLayouts::OnDayCycle()
{
    isDay = hub->IsFirstHalf;
    StartCoroutine(ChooseRoutine());
}

ScriptRuntime::IEnumerator MapCharacterLayouts::ChooseRoutine()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    Choose();
}

void MapCharacterLayouts::Choose()
{
    const int32_t count = layouts != nullptr ? layouts->Length() : 0;
    const int32_t stored = SaveSystem::GetIntOrDefault(isDay ? kCurrentDayKey : kCurrentNightKey, -1);
    // A saved index stays in force for its half of the day. With -1, or an index beyond the
    // present layouts, a new one is drawn.
    if (stored >= 0 && stored < count)
    {
        // Passing false leaves the saved last index as it is, since nothing new was drawn.
        Apply((*layouts)[stored], false);
        return;
    }
    const int32_t lastDay = SaveSystem::GetIntOrDefault(kLastDayKey, -1);
    const int32_t lastNight = SaveSystem::GetIntOrDefault(kLastNightKey, -1);
    const int32_t last = isDay ? lastDay : lastNight;
    std::vector<Ref<CharacterLayout>> candidates;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<CharacterLayout> layout = (*layouts)[i];
        const int32_t period = layout->period;
        const bool suits = period == CharacterLayout::kAnyTime || (period == CharacterLayout::kDayOnly && isDay) || (period == CharacterLayout::kNightOnly && !isDay);
        // Leaving out the last layout avoids a repeat: if 0 and 1 suit the day and 0 was last,
        // only 1 remains. If the last one is the only one that suits, no layout is applied; that
        // clears the last index, so the layout can be drawn again next time.
        if (suits && i != last)
            candidates.push_back(layout);
    }
    if (candidates.empty())
    {
        Apply(nullptr);
        return;
    }
    Apply(candidates[static_cast<size_t>(NuvroEngine::Random::Range(0, static_cast<int32_t>(candidates.size())))]);
}

void MapCharacterLayouts::Place(const CharacterPlacement& placement)
{
    placement.trigger->SetHidden(!placement.visible);
    placement.trigger->transform()->set_position(placement.position);
    placement.trigger->SetPlacementObject(placement.placementObject);
}

// Relies on the index being valid for layouts. Returns false, leaving the character untouched,
// when that layout has no placement for it.
bool MapCharacterLayouts::PlaceFromDemandedLayout(const Ref<LayoutCharacter>& character, int32_t layoutIndex)
{
    Ref<CharacterPlacement> placement = (*layouts)[layoutIndex]->FindPlacement(character);
    if (placement == nullptr)
        return false;
    Place(*placement);
    return true;
}

void MapCharacterLayouts::Apply(Ref<CharacterLayout> layout, bool rememberAsLast)
{
    // Applying the current layout again changes neither the save nor the characters. Null is not
    // caught here, so the pass without a layout can run repeatedly.
    if (currentLayout != nullptr && currentLayout.Get() == layout.Get())
        return;
    currentLayout = layout;
    const char* currentKey = isDay ? kCurrentDayKey : kCurrentNightKey;
    const char* otherKey = isDay ? kCurrentNightKey : kCurrentDayKey;
    const char* lastKey = isDay ? kLastDayKey : kLastNightKey;
    if (layout != nullptr)
    {
        int32_t index = -1;
        for (int32_t i = 0; i < layouts->Length() && index < 0; ++i)
            if ((*layouts)[i].Get() == layout.Get())
                index = i;
        if (rememberAsLast)
            SaveSystem::SetInt(lastKey, index);
        SaveSystem::SetInt(currentKey, index);
        // Clearing the other half's index makes the next change of day draw anew: a day layout 2
        // saves day 2 and night -1, so nightfall finds nothing stored.
        SaveSystem::SetInt(otherKey, -1);
        if (layout->placements == nullptr)
            return;
        for (int32_t i = 0; i < layout->placements->Length(); ++i)
        {
            Ref<CharacterPlacement> placement = (*layout->placements)[i];
            int32_t demanded = -1;
            // The conversation's demand outranks the layout being applied, so this placement is
            // used only for characters that demand none.
            if (placement->trigger->DemandedLayout(demanded))
            {
                // A demanded layout without a placement for the character ends the rest.
                if (!PlaceFromDemandedLayout(placement->trigger, demanded))
                    return;
                continue;
            }
            Place(*placement);
        }
        return;
    }
    // With no layout all three indices are cleared, so the next choice draws again and excludes
    // nothing.
    SaveSystem::SetInt(lastKey, -1);
    SaveSystem::SetInt(currentKey, -1);
    SaveSystem::SetInt(otherKey, -1);
    if (characters == nullptr)
        return;
    for (int32_t i = 0; i < characters->Length(); ++i)
    {
        Ref<LayoutCharacter> character = (*characters)[i];
        int32_t demanded = -1;
        if (!character->DemandedLayout(demanded))
        {
            // Without a layout only characters in a demanding conversation remain visible.
            character->SetHidden(true);
            continue;
        }
        // Shown first, but the placement found next has the last word, as Place sets the hidden
        // state from its visible flag.
        character->SetHidden(false);
        if (!PlaceFromDemandedLayout(character, demanded))
            return;
    }
}

// Moves only the character that changed. One that no longer demands a layout stays where it is
// until a layout is applied again.
void MapCharacterLayouts::OnCharacterChanged(Ref<LayoutCharacter> character)
{
    int32_t demanded = -1;
    if (character != nullptr && character->DemandedLayout(demanded))
        PlaceFromDemandedLayout(character, demanded);
}

std::string MapCharacterLayouts::DebugText() const
{
    std::string text = kDebugCaption;
    if (currentLayout != nullptr)
        text += (System::String::Utf8Of(currentLayout->name)) + " " + std::to_string(currentLayout->period);
    return text;
}

void MapCharacterLayouts::OnGUI()
{
    if (!showDebugLabel)
        return;
    const Ref<System::String> text = System::String::New(DebugText());
    const float width = static_cast<float>(NuvroEngine::Screen::width()) - 20.0f;
    // The text is drawn in black one pixel lower and to the right, then in white on top, which
    // gives it a readable shadow. The order matters, and the colour is left white afterwards.
    NuvroEngine::GUI::set_color(NuvroEngine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    NuvroEngine::GUI::Label(NuvroEngine::Rect{11.0f, 11.0f, width, kLabelHeight}, text);
    NuvroEngine::GUI::set_color(NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f});
    NuvroEngine::GUI::Label(NuvroEngine::Rect{10.0f, 10.0f, width, kLabelHeight}, text);
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::CharacterPlacement, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "CharacterPlacement")
{
    using Game::Map::CharacterPlacement;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("visible", &CharacterPlacement::visible);
    c.Field("trigger", &CharacterPlacement::trigger);
    c.Field("position", &CharacterPlacement::position);
    c.Field("placementObject", &CharacterPlacement::placementObject);
}

NUVRO_SCRIPT_CLASS(Game::Map::CharacterLayout, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "CharacterLayout")
{
    using Game::Map::CharacterLayout;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("name", &CharacterLayout::name);
    c.Field("period", &CharacterLayout::period);
    c.Field("placements", &CharacterLayout::placements);
    c.Method("FindPlacement", &CharacterLayout::FindPlacement);
}

NUVRO_SCRIPT_CLASS(Game::Map::MapCharacterLayouts, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapCharacterLayouts")
{
    using Game::Map::MapCharacterLayouts;
    c.Field("showDebugLabel", &MapCharacterLayouts::showDebugLabel);
    c.Field("characters", &MapCharacterLayouts::characters);
    c.Field("layouts", &MapCharacterLayouts::layouts);
    c.Field("hub", &MapCharacterLayouts::hub);
    c.Field("isDay", &MapCharacterLayouts::isDay);
    c.Field("currentLayout", &MapCharacterLayouts::currentLayout);
    // The accessors are registered under get_ and set_ names, so scripts see them as the property
    // currentLayout.
    c.Method("get_currentLayout", &MapCharacterLayouts::CurrentLayout);
    c.Method("set_currentLayout", &MapCharacterLayouts::SetCurrentLayout);
    c.Method("OnEnable", &MapCharacterLayouts::OnEnable);
    c.Method("OnDisable", &MapCharacterLayouts::OnDisable);
    c.Method("OnGUI", &MapCharacterLayouts::OnGUI);
}

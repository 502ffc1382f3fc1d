/*
 * Makes the versus panel's two lists and registers the panel, its parts and the pre-battle screen
 * with the script runtime. The slots and entries are plain serializable objects held in the
 * panel's lists, while the team displays, the panel and the screen are behaviours. The names given
 * as strings are what the runtime knows the members by, so they have to stay in step with the data
 * that uses them.
 */
#include "Game/Battle/VersusPanel.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
// Both lists exist but are empty after construction; the displays, the hint and the root stay
// unset until they are assigned.
void VersusPanel::ctor()
{
    Slots = ScriptRuntime::New<SlotList>();
    Entries = ScriptRuntime::New<EntryList>();
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::VersusSlot, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "VersusSlot")
{
    // Slots are not behaviours, so the class itself carries the serializable flag; VersusEntry
    // does the same.
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Battle::VersusSlot;
    c.Field("Icon", &VersusSlot::Icon);
    c.Field("Label", &VersusSlot::Label);
}

NUVRO_SCRIPT_CLASS(Game::Battle::VersusEntry, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "VersusEntry")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Battle::VersusEntry;
    c.Field("Emphasis", &VersusEntry::Emphasis);
    c.Field("Sprite", &VersusEntry::Sprite);
}

NUVRO_SCRIPT_CLASS(Game::Battle::VersusTeamDisplay, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "VersusTeamDisplay")
{
    using Game::Battle::VersusTeamDisplay;
    c.Field("Shown", &VersusTeamDisplay::Shown);
    // The one method registered for a display; it replaces the figure held in Shown, and a null
    // figure clears it.
    c.Method("ShowFigure", &VersusTeamDisplay::ShowFigure);
}

NUVRO_SCRIPT_CLASS(Game::Battle::VersusPanel, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "VersusPanel")
{
    using Game::Battle::VersusPanel;
    c.Field("Slots", &VersusPanel::Slots);
    c.Field("Entries", &VersusPanel::Entries);
    c.Field("FirstDisplay", &VersusPanel::FirstDisplay);
    c.Field("SecondDisplay", &VersusPanel::SecondDisplay);
    c.Field("ThirdDisplay", &VersusPanel::ThirdDisplay);
    c.Field("TeamHint", &VersusPanel::TeamHint);
    c.Field("TeamRoot", &VersusPanel::TeamRoot);
    c.Method("ctor", &VersusPanel::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Battle::PreBattleScreen, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "PreBattleScreen")
{
    using Game::Battle::PreBattleScreen;
    c.Field("RuleBanner", &PreBattleScreen::RuleBanner);
    c.Field("OpenPopup", &PreBattleScreen::OpenPopup);
}

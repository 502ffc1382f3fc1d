/*
 * Gives a new profile its starting values and looks up figures in it by serial. The constructor
 * fills the name, the coins and the lists, while the tallies, session and save record are left
 * unset. The look-up reads the profile's own figure list and hands out the stored records, not
 * copies. The registration at the end ties the members to the names under which the script runtime
 * knows them.
 */
#include "Game/Figures/PresetProfile.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

// Each list member gets a list of its own, so code can add to a new profile's lists without a null
// check. Tallies, Session and SaveData get no object here, so a reader has to allow for null in
// them.
void PresetProfile::ctor()
{
    Name = System::String::New(kDefaultName);
    Coins = kDefaultCoins;
    Items = ScriptRuntime::New<System::Collections::Generic::List<Ref<ItemRecord>>>();
    Figures = ScriptRuntime::New<System::Collections::Generic::List<Ref<FigureSaveData>>>();
    TeamSerials = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    BattleTeamSerials = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    DiscoveredFigureIds = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    TutorialKeys = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
    IdListB = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    ActiveMissions = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Missions::MissionEntry>>>();
    CompletedMissions = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Missions::CompletedMission>>>();
    UnlockedKeys = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
    LoadoutItemIds = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    EquippedItemIds = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
}

// Searches from the front and skips null elements: with serials 4, null, 7, 7 a search for 7
// returns the third element. The result refers to the record in the list, so a change to it
// changes the profile.
Ref<FigureSaveData> PresetProfile::FindFigure(int32_t serial) const
{
    // The constructor creates the list, but the field is public and may have been set to null
    // since; that counts as no match.
    if (Figures.Get() == nullptr)
        return nullptr;
    for (const Ref<FigureSaveData>& figure : *Figures.Get())
        if (figure.Get() != nullptr && figure->Uid == serial)
            return figure;
    return nullptr;
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::PresetProfile, NuvroEngine::ScriptableObject, "Game.Figures.dll", "Game.Figures", "PresetProfile")
{
    using Game::Figures::PresetProfile;
    c.Field("Name", &PresetProfile::Name);
    c.Field("Coins", &PresetProfile::Coins);
    c.Field("SecondCurrency", &PresetProfile::SecondCurrency);
    c.Field("Items", &PresetProfile::Items);
    c.Field("Figures", &PresetProfile::Figures);
    c.Field("TeamSerials", &PresetProfile::TeamSerials);
    c.Field("BattleTeamSerials", &PresetProfile::BattleTeamSerials);
    c.Field("DiscoveredFigureIds", &PresetProfile::DiscoveredFigureIds);
    c.Field("TutorialKeys", &PresetProfile::TutorialKeys);
    c.Field("IdListB", &PresetProfile::IdListB);
    c.Field("ActiveMissions", &PresetProfile::ActiveMissions);
    c.Field("CompletedMissions", &PresetProfile::CompletedMissions);
    c.Field("UnlockedKeys", &PresetProfile::UnlockedKeys);
    c.Field("LoadoutItemIds", &PresetProfile::LoadoutItemIds);
    c.Field("EquippedItemIds", &PresetProfile::EquippedItemIds);
    c.Field("Tallies", &PresetProfile::Tallies);
    c.Field("Session", &PresetProfile::Session);
    c.Field("SaveData", &PresetProfile::SaveData);
    c.Field("NextFigureSerial", &PresetProfile::NextFigureSerial);
    // With NextFigureSerial at 12, a call returns 12 and leaves 13 behind.
    c.Method("TakeNextFigureSerial", &PresetProfile::TakeNextFigureSerial);
    c.Method("FindFigure", &PresetProfile::FindFigure);
}

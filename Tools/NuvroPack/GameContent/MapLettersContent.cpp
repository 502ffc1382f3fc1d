// The district map's letters: one letter asset per map.letter line of the manifest,
// "<id> <condition kind> <progress entry it hands out, or -1> <required mission, or -1>
// <days after it> <earliest time of day> <compared value> <comparison> <tutorial step, or
// -> <name> [<further required missions>]", held in the third list of the mission list the
// player data's content wrote, in the manifest's order. Each letter shows the texts of the
// keys letter_<id>_title, letter_<id>_body and letter_<id>_footer.

#include <sstream>
#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/Map/MapMessage.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using ScriptRuntime::Ref;

constexpr const char* kLetterFolder = "Map/Letters/";

// The letter of the line, or false when the line does not fit.
bool ReadLetter(const std::string& line, Game::Map::MapMessage& letter, std::string& name)
{
    std::istringstream fields(line);
    std::string step;
    if (!(fields >> letter.Id >> letter.ConditionKind >> letter.AttachedEntryKey >> letter.RequiredMissionId >> letter.DaysAfterCompletion >> letter.MinimumTime >>
          letter.CompareValue >> letter.Comparison >> step >> name))
        return false;
    for (int32_t mission = 0; fields >> mission;)
        letter.RequiredMissionIds->Add(mission);
    if (!fields.eof())
        return false;
    if (step != "-")
        letter.TutorialStepName = System::String::New(step);
    letter.Name = System::String::New(name);
    const std::string keys = "letter_" + std::to_string(letter.Id);
    letter.TitleKey = System::String::New(keys + "_title");
    letter.BodyKey = System::String::New(keys + "_body");
    letter.FooterKey = System::String::New(keys + "_footer");
    return true;
}
} // namespace

void WriteMapLettersContent(GameContentWriter& writer)
{
    const std::vector<std::string> lines = writer.Manifest().List("map.letter");
    if (lines.empty())
        return;
    Ref<Game::Core::MissionList> missions = writer.AssetAt<Game::Core::MissionList>(Game::Core::AssetRegistry::kMissionListPath);
    if (missions.Get() == nullptr)
        return writer.Fail("the map's letters have no mission list at " + std::string(Game::Core::AssetRegistry::kMissionListPath) + " to be held in");
    for (const std::string& line : lines)
    {
        Ref<Game::Map::MapMessage> letter = ScriptRuntime::New<Game::Map::MapMessage>();
        std::string name;
        if (!ReadLetter(line, *letter.Get(), name))
        {
            writer.Fail("the manifest's map.letter \"" + line +
                        "\" is not \"<id> <condition kind> <entry or -1> <required mission or -1> <days after> <earliest time> <compared value> <comparison> "
                        "<tutorial step or -> <name> [<further missions>]\"");
            continue;
        }
        Ref<Game::Map::MapMessage> asset = writer.NewAsset<Game::Map::MapMessage>(kLetterFolder + name);
        if (asset.Get() == nullptr)
            continue;
        asset->Id = letter->Id;
        asset->Name = letter->Name;
        asset->TitleKey = letter->TitleKey;
        asset->BodyKey = letter->BodyKey;
        asset->FooterKey = letter->FooterKey;
        asset->ConditionKind = letter->ConditionKind;
        asset->AttachedEntryKey = letter->AttachedEntryKey;
        asset->RequiredMissionId = letter->RequiredMissionId;
        asset->RequiredMissionIds = letter->RequiredMissionIds;
        asset->DaysAfterCompletion = letter->DaysAfterCompletion;
        asset->MinimumTime = letter->MinimumTime;
        asset->CompareValue = letter->CompareValue;
        asset->Comparison = letter->Comparison;
        asset->TutorialStepName = letter->TutorialStepName;
        missions->letters->Add(asset);
        writer.LoadFirst(missions.Get(), asset.Get());
    }
}

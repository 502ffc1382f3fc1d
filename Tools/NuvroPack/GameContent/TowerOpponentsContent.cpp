// The towers' opponents: one entry of the shared configuration per tower.opponent line,
// which the registry's placeholders have written by now,
//   tower.opponent = <opponent id> <profile number> <name> <name key> <portrait> [<alternative portrait>]
// the opponent id the floors name, the number that is the profile's own, the plain name,
// the key of the name shown and the portraits' sprite names. Every battle floor of the
// towers must name one of them.

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/App/SharedConfig.h"
#include "Game/Tower/TowerDefinition.h"
#include "Game/Tower/TowerFloor.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using ScriptRuntime::Ref;

// The plain name from the line is put after this to form the entry's asset path, so a name "Rook"
// ends the path in "TowerOpponents/Rook".
constexpr const char* kOpponentEntryFolder = "Config/SharedConfigEntries/TowerOpponents/";

// Reads a whole word as a number: "12" passes, while "12x" stops at the x before the end and is
// refused, as is a number too large for 32 bits.
bool Number(const std::string& word, int32_t& value)
{
    std::istringstream number(word);
    return number >> value && (number >> std::ws).eof();
}

// Takes the ids written in this run, not the entries of the configuration, so a battle floor whose
// opponent line was refused is reported here as well.
void CheckFloorsNameOpponents(GameContentWriter& writer, const std::set<int32_t>& opponents)
{
    for (const std::string& line : writer.Manifest().List("tower.asset"))
    {
        // The path is the first word of a tower.asset line; whatever follows it is not read here.
        std::istringstream fields(line);
        std::string path;
        fields >> path;
        Ref<Game::Tower::TowerDefinition> tower = writer.AssetAt<Game::Tower::TowerDefinition>(path);
        // A path that gives no tower, or a tower without a floor list, is passed over here without
        // a failure.
        if (tower == nullptr || tower->Floors == nullptr)
            continue;
        // Empty places and floors of other types need no opponent; every battle floor with an
        // unknown id gets a failure of its own.
        for (const Ref<Game::Tower::TowerFloor>& floor : *tower->Floors.Get())
            if (floor != nullptr && floor->Type == Game::Tower::TowerFloor::kBattleFloor && opponents.count(floor->OpponentId) == 0)
                writer.Fail("the tower " + path + " has a battle against the opponent " + std::to_string(floor->OpponentId) +
                            ", which no tower.opponent writes");
    }
}
} // namespace

void WriteTowerOpponentsContent(GameContentWriter& writer)
{
    const std::vector<std::string> lines = writer.Manifest().List("tower.opponent");
    Ref<Game::Core::SharedConfig> config = writer.AssetAt<Game::Core::SharedConfig>(Game::Core::AssetRegistry::kSharedConfigPath);
    // Without opponent lines a missing configuration is no failure: the loop has nothing to do and
    // the floors are still checked, against an empty set.
    if (!lines.empty() && config == nullptr)
        return writer.Fail("the towers' opponents need the shared configuration");
    // The list must exist before the loop adds to it.
    if (config != nullptr && config->entries == nullptr)
        config->entries = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Core::SharedConfigEntry>>>();
    std::set<int32_t> opponents;
    for (const std::string& line : lines)
    {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        int32_t opponentId = 0, number = 0;
        // The word count is tested first, so that words[0] and words[1] exist when they are read.
        // "7 30 Rook ROOK_NAME rook_a" has five words and gives opponent 7 with profile 30.
        if ((words.size() != 5 && words.size() != 6) || !Number(words[0], opponentId) || !Number(words[1], number))
        {
            writer.Fail("the manifest's tower.opponent \"" + line +
                        "\" is not \"<opponent id> <profile number> <name> <name key> <portrait> [<alternative portrait>]\"");
            continue;
        }
        const std::string& name = words[2];
        const std::string& key = words[3];
        const std::string& portrait = words[4];
        const std::string alternative = words.size() == 6 ? words[5] : std::string();
        // Both numbers are looked up before the asset is made, so a refused line leaves no entry
        // asset behind.
        if (config->FindByAltNumber(opponentId).Get() != nullptr || config->GetEntry(number).Get() != nullptr)
        {
            writer.Fail("the manifest's tower.opponent \"" + line + "\" takes an opponent id or profile number another entry has");
            continue;
        }
        Ref<Game::Core::SharedConfigEntry> entry = writer.NewAsset<Game::Core::SharedConfigEntry>(std::string(kOpponentEntryFolder) + name);
        if (entry == nullptr)
            continue;
        entry->number = number;
        entry->altNumber = opponentId;
        entry->name = System::String::New(name);
        entry->displayNameKey = System::String::New(key);
        entry->textC = System::String::New(portrait);
        entry->textD = System::String::New(alternative);
        config->entries->Add(entry);
        // Has the entry loaded before the configuration that lists it.
        writer.LoadFirst(config.Get(), entry.Get());
        // Reached by accepted lines alone; a refused line's id stays out of the set.
        opponents.insert(opponentId);
    }
    CheckFloorsNameOpponents(writer, opponents);
}

// The towers: one tower asset per tower.asset line in the folder the carousel loads them
// from, with its completion reward figures and its floors, top floor first. The manifest's
// lines:
//   tower.asset = <path> <id> <sort order> <name key> <list icon> <list badge>
//   tower.reward = <tower path> <figure id> <level>
//   tower.floor = <tower path> battle <opponent id> [<figure id>:<level> ...] [prize=<id>[,<id> ...]]
//   tower.floor = <tower path> chest <weight>:<least>-<most> (four options: heal one, heal
//                 the team, revive, battle bonus)
//   tower.prize = <id> <value> <icon sprite> (the prize catalog's entries)
// A tower has a battle floor on top, figures the figure catalog holds, prizes the prize
// catalog holds, and chests that can give something to a team with nobody defeated (a
// weight besides the revive's).

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/Figures/FigureCatalog.h"
#include "Game/Figures/PrizeCatalog.h"
#include "Game/Tower/TowerChestOption.h"
#include "Game/Tower/TowerDefinition.h"
#include "Game/Tower/TowerFloor.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using Game::Tower::OpponentFigureSpec;
using Game::Tower::TowerChestOption;
using Game::Tower::TowerDefinition;
using Game::Tower::TowerFloor;
using ScriptRuntime::Ref;

// Builds the tower assets in four passes that share two pieces of state: m_Towers, filled by
// WriteTowers and looked up by path in every later pass that names a tower, and m_Prizes, filled
// by WritePrizes and read by the battle floors. A line that is refused is reported through Fail
// and skipped, and the pass goes on, so one run can report several bad lines.
class TowerWriter
{
public:
    // The figure catalog is fetched once, here, so it has to be in place before this object is
    // made. With a null catalog KnownFigure refuses every figure, while battles that name no
    // figures still pass.
    explicit TowerWriter(GameContentWriter& writer) : m_Writer(writer)
    {
        m_Figures = writer.AssetAt<Game::Core::FigureCatalog>(Game::Core::AssetRegistry::kFigureCatalogPath);
    }

    void WriteTowers()
    {
        for (const std::string& line : m_Writer.Manifest().List("tower.asset"))
            WriteTower(line);
    }
    // Needs WriteTowers before it and nothing of the prizes or floors. Rewards are added in
    // manifest order, and a tower without a reward line keeps an empty list.
    void WriteRewards()
    {
        for (const std::string& line : m_Writer.Manifest().List("tower.reward"))
        {
            std::istringstream fields(line);
            std::string path;
            int32_t figure = 0, level = 0;
            // Skipping blanks and then asking for the end refuses surplus words: "Towers/T 5 2"
            // passes, "Towers/T 5 2 9" leaves the 9 unread and fails, and "Towers/T 5 0" fails on
            // the level.
            if (!(fields >> path >> figure >> level) || !(fields >> std::ws).eof() || level < 1)
            {
                m_Writer.Fail("the manifest's tower.reward \"" + line + "\" is not \"<tower path> <figure id> <level from 1>\"");
                continue;
            }
            Ref<TowerDefinition> tower = TowerAt(path, "tower.reward");
            // Both lookups report their own failure, and the figure is looked up only when the
            // tower was found, so a line is reported once at most.
            if (tower == nullptr || !KnownFigure(figure, "tower.reward \"" + line + "\""))
                continue;
            Ref<Game::Tower::TowerCompletionReward> reward = ScriptRuntime::New<Game::Tower::TowerCompletionReward>();
            reward->FigureId = figure;
            reward->Level = level;
            tower->CompletionRewards->Add(reward);
        }
    }
    // Has to run before WriteFloors, since BattleFloor accepts a prize id only if it is already in
    // m_Prizes.
    void WritePrizes()
    {
        const std::vector<std::string> lines = m_Writer.Manifest().List("tower.prize");
        // Without prize lines no catalog asset is made and m_Prizes stays null, which makes
        // BattleFloor refuse any prize id.
        if (lines.empty())
            return;
        m_Prizes = m_Writer.NewAsset<Game::Figures::PrizeCatalog>(Game::Core::AssetRegistry::kPrizeCatalogPath);
        if (m_Prizes == nullptr)
            return;
        if (m_Prizes->Entries == nullptr)
            m_Prizes->Entries = ScriptRuntime::New<Game::Figures::PrizeCatalog::EntryList>();
        for (const std::string& line : lines)
        {
            std::istringstream fields(line);
            Ref<Game::Figures::PrizeEntry> entry = ScriptRuntime::New<Game::Figures::PrizeEntry>();
            std::string icon;
            // Entries go in one at a time, so the lookup sees the lines before this one: after "2
            // 20 Ticket", the line "2 5 Coins" is refused and prize 2 keeps its value of 20.
            if (!(fields >> entry->Id >> entry->Value >> icon) || !(fields >> std::ws).eof() || m_Prizes->GetById(entry->Id) != nullptr)
            {
                m_Writer.Fail("the manifest's tower.prize \"" + line + "\" is not \"<id> <value> <icon sprite>\" of an id of its own");
                continue;
            }
            entry->SpriteName = System::String::New(icon);
            m_Prizes->Entries->Add(entry);
        }
    }
    // The order of a tower's lines becomes the order of its floors, index 0 being the top. Each
    // line names its tower, so the lines of several towers may be mixed without disturbing this.
    void WriteFloors()
    {
        for (const std::string& line : m_Writer.Manifest().List("tower.floor"))
        {
            std::istringstream fields(line);
            std::string path, type;
            if (!(fields >> path >> type) || (type != "battle" && type != "chest"))
            {
                m_Writer.Fail("the manifest's tower.floor \"" + line + "\" is not \"<tower path> battle|chest ...\"");
                continue;
            }
            Ref<TowerDefinition> tower = TowerAt(path, "tower.floor");
            if (tower == nullptr)
                continue;
            // The stream is handed over standing just behind the type word; both readers take the
            // rest of the line from there.
            Ref<TowerFloor> floor = type == "battle" ? BattleFloor(fields, line) : ChestFloor(fields, line);
            if (floor == nullptr)
                continue;
            // The count is taken before the floor is added, so this looks at the first floor that
            // was accepted: if a battle line above was refused, a chest after it is reported as
            // the top too. The chest is added all the same, which keeps the tower from also being
            // reported as empty.
            if (tower->Floors->Count() == 0 && floor->Type != TowerFloor::kBattleFloor)
                m_Writer.Fail("the tower " + path + " has a chest on its top floor; a tower ends on a battle");
            tower->Floors->Add(floor);
        }
        // Can only be judged after the last line. A tower whose floor lines were all refused is
        // reported here as well, on top of those failures.
        for (const auto& [path, tower] : m_Towers)
            if (tower->Floors->Count() == 0)
                m_Writer.Fail("the tower " + path + " has no tower.floor");
    }

private:
    // Every check comes before NewAsset, so a refused line makes no asset and no m_Towers entry.
    // Reward and floor lines for that path then fail in TowerAt.
    void WriteTower(const std::string& line)
    {
        std::istringstream fields(line);
        std::string path, id, nameKey, icon, badge;
        int32_t sortOrder = 0;
        if (!(fields >> path >> id >> sortOrder >> nameKey >> icon >> badge) || !(fields >> std::ws).eof())
        {
            m_Writer.Fail("the manifest's tower.asset \"" + line + "\" is not \"<path> <id> <sort order> <name key> <list icon> <list badge>\"");
            return;
        }
        const std::string folder = std::string(TowerDefinition::kListFolder) + "/";
        // The slash at the end of the folder matters: it keeps out a path such as "TowersOld/T",
        // which merely begins with the same letters.
        if (path.compare(0, folder.size(), folder) != 0)
        {
            m_Writer.Fail("the tower " + path + " lies outside " + folder + ", where the carousel loads the towers");
            return;
        }
        Ref<TowerDefinition> tower = m_Writer.NewAsset<TowerDefinition>(path);
        if (tower == nullptr)
            return;
        tower->Id = System::String::New(id);
        tower->NameKey = System::String::New(nameKey);
        tower->SortOrder = sortOrder;
        tower->ListIcon = System::String::New(icon);
        tower->ListBadge = System::String::New(badge);
        // Both lists are made here because WriteRewards and WriteFloors add to them and count them
        // without a null check.
        tower->CompletionRewards = ScriptRuntime::New<TowerDefinition::RewardList>();
        tower->Floors = ScriptRuntime::New<TowerDefinition::FloorList>();
        m_Towers[path] = tower;
    }

    // Reports a missing tower itself, with the key only serving the message, so callers just skip
    // the line on null. The path has to match the tower.asset line exactly.
    Ref<TowerDefinition> TowerAt(const std::string& path, const char* key)
    {
        auto found = m_Towers.find(path);
        if (found != m_Towers.end())
            return found->second;
        m_Writer.Fail(std::string("the manifest's ") + key + " names the tower " + path + ", which no tower.asset writes");
        return nullptr;
    }

    bool KnownFigure(int32_t id, const std::string& where)
    {
        if (m_Figures != nullptr && m_Figures->GetFigure(id) != nullptr)
            return true;
        m_Writer.Fail("the " + where + " names the figure " + std::to_string(id) + ", which the figure catalog does not hold");
        return false;
    }

    // Returns a whole floor or null: one bad word drops the floor, even if the words before it
    // were good. The words after the opponent id may stand in any order, and there may be none,
    // which leaves a battle without listed figures.
    Ref<TowerFloor> BattleFloor(std::istringstream& fields, const std::string& line)
    {
        Ref<TowerFloor> floor = ScriptRuntime::New<TowerFloor>();
        floor->Type = TowerFloor::kBattleFloor;
        if (!(fields >> floor->OpponentId))
        {
            m_Writer.Fail("the manifest's tower.floor \"" + line + "\" has no opponent id");
            return nullptr;
        }
        std::string word;
        while (fields >> word)
        {
            const std::string prizes = "prize=";
            if (word.compare(0, prizes.size(), prizes) == 0)
            {
                std::istringstream ids(word.substr(prizes.size()));
                std::string id;
                while (std::getline(ids, id, ','))
                {
                    std::istringstream number(id);
                    int32_t prize = 0;
                    // The id must be a number and nothing more: "x" yields no number, "1x" leaves
                    // a rest, and the empty piece in "1,,2" yields none either.
                    if (!(number >> prize) || !(number >> std::ws).eof())
                    {
                        m_Writer.Fail("the manifest's tower.floor \"" + line + "\" has a prize id that is no number: " + id);
                        return nullptr;
                    }
                    if (m_Prizes == nullptr || m_Prizes->GetById(prize) == nullptr)
                    {
                        m_Writer.Fail("the manifest's tower.floor \"" + line + "\" names the prize " + id + ", which no tower.prize writes");
                        return nullptr;
                    }
                    floor->PrizeIds->Add(prize);
                }
                // Taken from the list and not from the word being there, so "prize=" with no ids
                // leaves the floor without a prize.
                floor->HasPrize = floor->PrizeIds->Count() > 0;
                continue;
            }
            std::istringstream figure(word);
            int32_t id = 0, level = 0;
            char colon = 0;
            // "3:2" reads as figure 3, the colon, level 2. The separator is read as any character
            // and compared afterwards, so "3/2" is refused here.
            if (!(figure >> id >> colon >> level) || colon != ':' || !(figure >> std::ws).eof() || level < 1)
            {
                m_Writer.Fail("the manifest's tower.floor \"" + line + "\" has \"" + word + "\", which is no \"<figure id>:<level>\" nor \"prize=<ids>\"");
                return nullptr;
            }
            if (!KnownFigure(id, "tower.floor \"" + line + "\""))
                return nullptr;
            Ref<OpponentFigureSpec> spec = ScriptRuntime::New<OpponentFigureSpec>();
            spec->FigureId = id;
            spec->Level = level;
            floor->Opponents->Add(spec);
        }
        return floor;
    }

    // An option's kind is its place in the line; nothing in the word itself names it. The four
    // words therefore have to keep the order heal one, heal the team, revive, battle bonus.
    Ref<TowerFloor> ChestFloor(std::istringstream& fields, const std::string& line)
    {
        Ref<TowerFloor> floor = ScriptRuntime::New<TowerFloor>();
        floor->Type = TowerFloor::kChestFloor;
        std::string word;
        int32_t healthyWeight = 0;
        while (fields >> word)
        {
            std::istringstream option(word);
            Ref<TowerChestOption> chest = ScriptRuntime::New<TowerChestOption>();
            char colon = 0, dash = 0;
            // A weight of 0 is allowed and so is a range of one amount, as in "0:1-1". "1:5-2" is
            // refused because 5 is above 2.
            if (!(option >> chest->Weight >> colon >> chest->MinAmount >> dash >> chest->MaxAmount) || colon != ':' || dash != '-' ||
                !(option >> std::ws).eof() || chest->Weight < 0 || chest->MinAmount > chest->MaxAmount)
            {
                m_Writer.Fail("the manifest's tower.floor \"" + line + "\" has \"" + word + "\", which is no \"<weight>:<least>-<most>\"");
                return nullptr;
            }
            // Before the option is added, the count is its own index and so its kind. "1:1-2 0:1-1
            // 9:1-1 0:1-1" sums to 1, the revive's 9 left out; with weights 0, 0, 5, 0 the sum is
            // 0 and the floor is reported below.
            if (floor->ChestOptions->Count() != TowerChestOption::kRevive)
                healthyWeight += chest->Weight;
            floor->ChestOptions->Add(chest);
        }
        if (floor->ChestOptions->Count() != TowerChestOption::kKindCount)
        {
            m_Writer.Fail("the manifest's tower.floor \"" + line + "\" gives " + std::to_string(floor->ChestOptions->Count()) + " chest options, not one of each of the four kinds");
            return nullptr;
        }
        // Unlike the checks above, this one reports and still returns the floor, so the tower
        // keeps its floor count and no second failure follows from it.
        if (healthyWeight <= 0)
            m_Writer.Fail("the manifest's tower.floor \"" + line + "\" gives a team with nobody defeated nothing to roll");
        return floor;
    }

    GameContentWriter& m_Writer;
    Ref<Game::Core::FigureCatalog> m_Figures;
    Ref<Game::Figures::PrizeCatalog> m_Prizes;
    // Keyed by the path as the manifest writes it. The map is sorted, so towers without floors are
    // reported in path order, not manifest order.
    std::map<std::string, Ref<TowerDefinition>> m_Towers;
};
} // namespace

// The order of the calls is binding: the towers come first because rewards and floors are added to
// them, and the prizes come before the floors that name them.
void WriteTowerContent(GameContentWriter& writer)
{
    TowerWriter towers(writer);
    towers.WriteTowers();
    towers.WriteRewards();
    towers.WritePrizes();
    towers.WriteFloors();
}

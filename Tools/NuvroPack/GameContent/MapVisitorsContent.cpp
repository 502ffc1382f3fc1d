// The district map's visitors: the character catalogue the visitor spawners place their
// characters from, at the spawner's catalogue path. The manifest's lines:
//   visitors.character = <entry id> <character id> <object name>
//   visitors.appearance = <entry id> <slot key> <appearance key> <day half 0 to 2>
//                         <priority 0 or 1> <required entry> <required finished>
//                         <excluded finished> <days after the finished one> <replace key or ->
// Mission ids of -1 stand for none; each appearance belongs to the character listed with
// its entry id before it.

#include <sstream>
#include <string>

#include "Game/Missions/MapHub/VisitorSpawner.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using ScriptRuntime::Ref;

bool ReadAppearance(const std::string& line, Game::Missions::CharacterCatalog& catalog, GameContentWriter& writer)
{
    std::istringstream fields(line);
    int32_t entryId = 0, priority = 0;
    std::string key, replaceKey, extra;
    Ref<Game::Missions::VisitorAppearance> appearance = ScriptRuntime::New<Game::Missions::VisitorAppearance>();
    Ref<Game::Missions::VisitorTrigger> trigger = ScriptRuntime::New<Game::Missions::VisitorTrigger>();
    if (!(fields >> entryId >> appearance->slotKey >> key >> appearance->dayHalf >> priority >> trigger->requiredEntryId >> trigger->requiredFinishedId >>
          trigger->excludedFinishedId >> trigger->finishedDelayDays >> replaceKey) ||
        fields >> extra || appearance->dayHalf < 0 || appearance->dayHalf > 2 || (priority != 0 && priority != 1))
    {
        writer.Fail("the manifest's visitors.appearance \"" + line + "\" is not its ten fields");
        return false;
    }
    const Ref<Game::Missions::CharacterEntry> character = catalog.FindByEntryId(entryId);
    if (character.Get() == nullptr)
    {
        writer.Fail("the manifest's visitors.appearance \"" + line + "\" names no listed character");
        return false;
    }
    appearance->appearanceKey = System::String::New(key);
    appearance->replaceKey = System::String::New(replaceKey == "-" ? std::string() : replaceKey);
    trigger->priority = priority == 1;
    appearance->trigger = trigger;
    character->appearances->Add(appearance);
    return true;
}
} // namespace

void WriteMapVisitorsContent(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    Ref<Game::Missions::CharacterCatalog> catalog = writer.NewAsset<Game::Missions::CharacterCatalog>(Game::Missions::VisitorSpawner::kCatalogPath);
    if (catalog == nullptr)
        return;
    for (const std::string& line : manifest.List("visitors.character"))
    {
        std::istringstream fields(line);
        Ref<Game::Missions::CharacterEntry> character = ScriptRuntime::New<Game::Missions::CharacterEntry>();
        std::string name, extra;
        if (!(fields >> character->entryId >> character->characterId >> name) || fields >> extra)
        {
            writer.Fail("the manifest's visitors.character \"" + line + "\" is not \"<entry id> <character id> <object name>\"");
            continue;
        }
        character->objectName = System::String::New(name);
        catalog->entries->Add(character);
    }
    for (const std::string& line : manifest.List("visitors.appearance"))
        ReadAppearance(line, *catalog, writer);
}

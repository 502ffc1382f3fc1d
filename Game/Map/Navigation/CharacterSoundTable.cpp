/*
 * Looks up a character's voice lines by id and draws one text at random from a list. A caller gets
 * an entry from the table, takes one of its lists and calls PickRandom on it. The entry can be
 * null and has to be checked, whereas a missing text is turned into the empty one. The rest
 * registers the three classes with the script runtime.
 */
#include "Game/Map/Navigation/CharacterSoundTable.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

Ref<System::String> RandomTextList::PickRandom()
{
    // A null Texts counts as length 0 here, so the single test below covers both a missing and an
    // empty array.
    const int32_t length = get_Length();
    // Range leaves out its upper bound: length 3 draws index 0, 1 or 2. For length 0 it isn't
    // called, so an empty list draws nothing from the random state.
    Ref<System::String> picked = length > 0 ? (*Texts)[NuvroEngine::Random::Range(0, length)] : System::String::New("");
    // A slot of the array may hold no string; the swap has to come before the log line, which
    // dereferences the text.
    if (picked == nullptr)
        picked = System::String::New("");
    NuvroEngine::Debug::Log(System::String::New(std::string(kPickLogPrefix) + picked->ToUtf8()));
    return picked;
}

Ref<System::String> RandomTextList::get_Item(int32_t index) const
{
    return (*Texts)[index];
}

void RandomTextList::set_Item(int32_t index, Ref<System::String> text)
{
    (*Texts)[index] = std::move(text);
}

Ref<CharacterSoundEntry> CharacterSoundTable::Find(int32_t id) const
{
    // A null Entries ends the loop before its length is read, so the search then finds nothing.
    for (int32_t i = 0; Entries != nullptr && i < static_cast<int32_t>(Entries->Length()); ++i)
    {
        Ref<CharacterSoundEntry> entry = (*Entries)[i];
        if (entry != nullptr && entry->CharacterId == id)
            return entry;
    }
    return nullptr;
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::RandomTextList, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "RandomTextList")
{
    using Game::Map::RandomTextList;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Texts", &RandomTextList::Texts);
    c.Method("PickRandom", &RandomTextList::PickRandom);
    c.Method("get_Item", &RandomTextList::get_Item);
    c.Method("set_Item", &RandomTextList::set_Item);
    c.Method("get_Length", &RandomTextList::get_Length);
}

NUVRO_SCRIPT_CLASS(Game::Map::CharacterSoundEntry, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "CharacterSoundEntry")
{
    using Game::Map::CharacterSoundEntry;
    c.Flags(ScriptRuntime::kClassSerializable);
    // Fields are registered in the order the class declares them; keep both lists in step.
    c.Field("CharacterId", &CharacterSoundEntry::CharacterId);
    c.Field("IdleLines", &CharacterSoundEntry::IdleLines);
    c.Field("UnusedLines", &CharacterSoundEntry::UnusedLines);
    c.Field("ReactionLines", &CharacterSoundEntry::ReactionLines);
    c.Field("ArrivalLines", &CharacterSoundEntry::ArrivalLines);
    c.Field("FarewellLines", &CharacterSoundEntry::FarewellLines);
    c.Field("FirstHalfOfDayLines", &CharacterSoundEntry::FirstHalfOfDayLines);
    c.Field("SecondHalfOfDayLines", &CharacterSoundEntry::SecondHalfOfDayLines);
    c.Field("FigureDisplayLines", &CharacterSoundEntry::FigureDisplayLines);
    c.Field("UnusedLinesB", &CharacterSoundEntry::UnusedLinesB);
    c.Field("ShopLines", &CharacterSoundEntry::ShopLines);
    c.Field("UnusedLinesC", &CharacterSoundEntry::UnusedLinesC);
    c.Field("UnusedLinesD", &CharacterSoundEntry::UnusedLinesD);
    c.Field("ConversationLines", &CharacterSoundEntry::ConversationLines);
    c.Field("MachineLines", &CharacterSoundEntry::MachineLines);
    c.Field("CharacterScreenLines", &CharacterSoundEntry::CharacterScreenLines);
    c.Field("CharacterScreenSpecialLines", &CharacterSoundEntry::CharacterScreenSpecialLines);
    c.Field("OnlineBattleLines", &CharacterSoundEntry::OnlineBattleLines);
    c.Field("Flag", &CharacterSoundEntry::Flag);
}

NUVRO_SCRIPT_CLASS(Game::Map::CharacterSoundTable, NuvroEngine::ScriptableObject, "Game.Map.dll", "Game.Map", "CharacterSoundTable")
{
    c.Field("Entries", &Game::Map::CharacterSoundTable::Entries);
    c.Method("Find", &Game::Map::CharacterSoundTable::Find);
}

#pragma once
// The voice lines of each playable character, one list per situation: the avatar's idle
// chatter and reactions on the map, the turn of the half of the day, the figure and
// character screens, the shop's figure machine, conversations and the online battle
// screen. An entry is found by its character's id; each list gives a sound resource name
// picked at random, or the empty text when it is empty (callers then play nothing).

#include <cstdint>
#include <string>

#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Map
{
class RandomTextList : public ScriptRuntime::Object
{
public:
    using TextArray = ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>;

    static constexpr const char* kPickLogPrefix = "Voice line: ";

    void ctor() { Texts = ScriptRuntime::NewArray<ScriptRuntime::Ref<System::String>>(0); }
    // One text at a uniformly drawn index of the script random state (and a log line),
    // the empty text for an empty list.
    ScriptRuntime::Ref<System::String> PickRandom();
    ScriptRuntime::Ref<System::String> get_Item(int32_t index) const;
    void set_Item(int32_t index, ScriptRuntime::Ref<System::String> text);
    int32_t get_Length() const { return Texts != nullptr ? static_cast<int32_t>(Texts->Length()) : 0; }

    ScriptRuntime::Ref<TextArray> Texts;
};

// The lists of one character, in the order the table's data keeps them.
class CharacterSoundEntry : public ScriptRuntime::Object
{
public:
    using ListRef = ScriptRuntime::Ref<RandomTextList>;

    int32_t CharacterId;
    ListRef IdleLines;
    ListRef UnusedLines;
    ListRef ReactionLines;
    ListRef ArrivalLines;
    ListRef FarewellLines;
    ListRef FirstHalfOfDayLines;
    ListRef SecondHalfOfDayLines;
    ListRef FigureDisplayLines;
    ListRef UnusedLinesB;
    ListRef ShopLines;
    ListRef UnusedLinesC;
    ListRef UnusedLinesD;
    ListRef ConversationLines;
    ListRef MachineLines;
    ListRef CharacterScreenLines;
    ListRef CharacterScreenSpecialLines;
    ListRef OnlineBattleLines;
    bool Flag;
};

class CharacterSoundTable : public NuvroEngine::ScriptableObject
{
public:
    using EntryArray = ScriptRuntime::Array<ScriptRuntime::Ref<CharacterSoundEntry>>;

    void ctor() { Entries = ScriptRuntime::NewArray<ScriptRuntime::Ref<CharacterSoundEntry>>(0); }
    // The first entry of the id, in array order; none when no entry has it.
    ScriptRuntime::Ref<CharacterSoundEntry> Find(int32_t id) const;

    ScriptRuntime::Ref<EntryArray> Entries;
};
} // namespace Game::Map

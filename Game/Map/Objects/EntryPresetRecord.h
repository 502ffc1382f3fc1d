#pragma once
// A preset of the game's configuration, edited in the inspector as part of a larger
// record that makes one when it is made. Its markers start at -1 (none), its values at
// 50 and its lists empty; the fields between them start at zero.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Map
{
class EntryPresetRecord : public ScriptRuntime::Object
{
public:
    using SlotList = System::Collections::Generic::List<int32_t>;
    using RecordList = System::Collections::Generic::List<ScriptRuntime::Ref<ScriptRuntime::Object>>;

    static constexpr int32_t kNoMarker = -1;
    static constexpr int32_t kDefaultValue = 50;

    void ctor();

    ScriptRuntime::Ref<System::String> Label;
    int32_t MarkerA;
    int32_t MarkerB;
    int32_t MarkerC;
    int32_t ValueA;
    int32_t ValueB;
    ScriptRuntime::Ref<RecordList> Entries;
    int32_t ValueC;
    int32_t ValueD;
    int32_t ValueE;
    int32_t MarkerD;
    ScriptRuntime::Ref<SlotList> SlotListA;
    ScriptRuntime::Ref<SlotList> SlotListB;
    ScriptRuntime::Ref<SlotList> SlotListC;
    ScriptRuntime::Ref<RecordList> ExtraList;
};
} // namespace Game::Map

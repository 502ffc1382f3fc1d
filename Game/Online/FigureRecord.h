#pragma once
// The plain records that carry live game objects as data: an owned item stack as it is
// saved (an item id and a count), and one owned figure as the player's sync publishes it to
// the other player (definition, level, the two id lists, bonus, equipped item and paint).
// A figure record comes from the other client: whoever builds a figure from it checks every
// field first. The records are filled from the live objects by the layers that hold them.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Online
{
class InventoryStackRecord : public ScriptRuntime::Object
{
public:
    // Item -1 (none), count 1.
    void ctor();
    void ctor(int32_t itemId, int32_t count);

    int32_t ItemId;
    int32_t Count;
};

class FigureRecord : public ScriptRuntime::Object
{
public:
    using IntList = System::Collections::Generic::List<int32_t>;

    // Definition -1, level 1, bonus 0, no equipped item (-1), paint -1, empty lists.
    void ctor();
    // The lists are copied, so later changes of the figure's lists do not reach the record.
    void SetListA(IntList* items);
    void SetListB(IntList* items);

    int32_t DefinitionId;
    int32_t ValueA;
    ScriptRuntime::Ref<IntList> ListA;
    ScriptRuntime::Ref<IntList> ListB;
    int32_t Bonus;
    int32_t EquippedItemId;
    int32_t ValueB;
};
} // namespace Game::Online

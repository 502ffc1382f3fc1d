#pragma once
// The small records a figure definition lists: its ability entries (an ability id and the
// key the entries are ordered by), its skin options and the items it unlocks.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Figures
{
// Five stat types index every stat of the figure model.
enum FigureStatType : int32_t
{
    kStatHealth = 0,
    kStatStrength = 1,
    kStatSpeed = 2,
    kStatCritical = 3,
    kStatDodge = 4,
    kStatTypeCount = 5,
};

class FigureAbilityEntry : public ScriptRuntime::Object
{
public:
    void ctor() { AbilityId = -1; }
    void ctor(int32_t abilityId, int32_t power)
    {
        AbilityId = abilityId;
        Power = power;
    }

    // The ability's strength for this figure in percent; also the key entries are listed by.
    int32_t Power;
    int32_t AbilityId;
};

// One look (paint) a figure can wear besides its default one; special paints are drawn
// apart from the others.
class SkinEntry : public ScriptRuntime::Object
{
public:
    void ctor()
    {
        TexturePath = System::String::Empty();
        IconName = System::String::Empty();
    }

    int32_t PaintId() const { return Id; }

    int32_t Id;
    ScriptRuntime::Ref<System::String> TexturePath;
    int32_t SpriteId;
    // The sprite name of the small icon a card shows while the look is worn.
    ScriptRuntime::Ref<System::String> IconName;
    bool IsSpecial;
};
// An item a figure's definition lists as unlockable: the item's id and whether it is one
// of the special items.
class FigureUnlockable : public ScriptRuntime::Object
{
public:
    void ctor() { Id = -1; }
    void ctor(int32_t id, bool special)
    {
        Id = id;
        Special = special;
    }

    int32_t Id;
    bool Special;
};
} // namespace Game::Figures

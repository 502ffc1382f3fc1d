#pragma once
// One item of the item catalog, the base of every item class: its id, plain name and
// name key, the description key (its placeholders filled from the item's traits), how
// the inventory stacks it (1: a record per unit; else one record counts them), its
// sprite and the value the receipt and widgets draw. The item classes: TraitItem (worn
// by figures, with traits) and LoadoutItem (with its own model).

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Items
{
class ItemDefinition : public NuvroEngine::ScriptableObject
{
public:
    // Id -1, empty texts, stack mode 1, display value -1.
    void ctor();

    int32_t get_Id() const { return Id; }
    const ScriptRuntime::Ref<System::String>& get_Name() const { return Name; }
    const ScriptRuntime::Ref<System::String>& get_NameKey() const { return NameKey; }
    const ScriptRuntime::Ref<System::String>& get_DescriptionKey() const { return DescriptionKey; }
    int32_t get_StackMode() const { return StackMode; }
    const ScriptRuntime::Ref<System::String>& get_SpriteName() const { return SpriteName; }
    int32_t get_DisplayValue() const { return DisplayValue; }
    // Whether this item stands for the given one, as the inventory asks when it looks for a
    // match: the same item id. Item classes that stand for more answer more.
    virtual bool Accepts(const ItemDefinition* item) const { return item != nullptr && item->Id == Id; }

    int32_t Id;
    ScriptRuntime::Ref<System::String> Name;
    ScriptRuntime::Ref<System::String> NameKey;
    ScriptRuntime::Ref<System::String> ExtraText1;
    ScriptRuntime::Ref<System::String> DescriptionKey;
    ScriptRuntime::Ref<System::String> ExtraText2;
    ScriptRuntime::Ref<System::String> ExtraText3;
    int32_t StackMode;
    ScriptRuntime::Ref<System::String> SpriteName;
    int32_t DisplayValue;
    // The item's cell in the icons' 6 x 6 atlas, and its kind, which picks the icon's band.
    int32_t AtlasRow;
    int32_t AtlasColumn;
    int32_t Kind;
};
using Item = ItemDefinition;
} // namespace Game::Items

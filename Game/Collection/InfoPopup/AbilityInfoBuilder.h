#pragma once
// The texts that describe abilities and items: a localised template with numbered
// placeholders ({0}, {1}, ...) filled with the numbers of the figure that owns the ability
// or with the values of the item's effects. Stateless; every operation is static.

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Items/BatteryItem.h"
#include "Game/Items/ItemDefinition.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Abilities
{
class AbilityInfoBuilder
{
public:
    using Stats = Game::Figures::FigureStats;

    static constexpr const char* kPercentSuffix = "%";

    // The item's localised description.
    static ScriptRuntime::Ref<System::String> BuildItemText(ScriptRuntime::Ref<Game::Items::ItemDefinition> item);

    // The ability's description with the figure's numbers at the position (a negative one
    // takes the figure's own position for the ability; without one the numbers stay empty).
    static ScriptRuntime::Ref<System::String> Describe(const ScriptRuntime::Ref<AbilityDefinition>& ability, const ScriptRuntime::Ref<Stats>& stats,
                                                       int32_t position);
    // The text of the ability's upgrade and its extra effect; empty without its key.
    static ScriptRuntime::Ref<System::String> DescribeExtra(const ScriptRuntime::Ref<AbilityDefinition>& ability, const ScriptRuntime::Ref<Stats>& stats);
    static ScriptRuntime::Ref<System::String> DescribeBattery(const ScriptRuntime::Ref<Game::Items::BatteryItem>& battery);
    // An accessory's text from its effects and their per-figure overrides, each shown in
    // the placeholder after its effect's. A template over the accessory's class, whose
    // records sit with the battle above these texts.
    template<typename Accessory>
    static ScriptRuntime::Ref<System::String> DescribeAccessory(const ScriptRuntime::Ref<Accessory>& accessory)
    {
        const std::string text = ItemTemplate(*accessory.Get());
        ItemValues values(text);
        if (values.Capacity() < 1)
            return System::String::New(text);
        const auto& effects = accessory->Effects;
        const int32_t effectCount = effects != nullptr ? effects->Count() : 0;
        for (int32_t slot = 0; slot < effectCount; ++slot)
        {
            const auto* effect = FirstInSlot(*effects.Get(), slot);
            if (effect == nullptr)
                continue;
            const bool percent = effect->Type == 1 || effect->Type == 3;
            values.Add(SlotValue(*effect, slot, percent));
            if (effect->Overrides == nullptr)
                continue;
            if (const auto* replacement = FirstInSlot(*effect->Overrides.Get(), slot + 1))
                values.Add(SlotValue(*replacement, slot + 1, percent));
        }
        return System::String::New(values.Fill(text));
    }

    // How many placeholders the text holds; one used twice counts twice.
    static int32_t CountPlaceholders(const std::string& text);
    // Composite formatting over texts: "{n}" (with an optional ",width" and ":format")
    // takes value n, "{{" and "}}" write one brace; a number with no value writes nothing.
    static std::string Format(const std::string& text, const std::vector<std::string>& values);
    // Numbers as the current culture writes them; as a percentage, times 100 and followed
    // by the percent suffix.
    static std::string Number(int64_t value, bool percent);
    static std::string Number(float value, bool percent);

private:
    // The item template's values in the order they are found, at most one per '{' of the
    // template: values beyond those have no placeholder to go to and are left out.
    class ItemValues
    {
    public:
        explicit ItemValues(const std::string& text);
        int32_t Capacity() const { return m_Capacity; }
        void Add(std::string value);
        std::string Fill(const std::string& text) const;

    private:
        int32_t m_Capacity;
        std::vector<std::string> m_Values;
    };

    static std::string ItemTemplate(const Game::Items::ItemDefinition& item);
    template<typename List>
    static auto* FirstInSlot(List& list, int32_t slot)
    {
        using Element = decltype(list[0].Get());
        for (int32_t i = 0; i < list.Count(); ++i)
            if (Element each = list[i].Get(); each != nullptr && (each->IntSlot == slot || each->FloatSlot == slot))
                return each;
        return Element(nullptr);
    }
    template<typename Values>
    static std::string SlotValue(const Values& values, int32_t slot, bool percent)
    {
        if (values.IntSlot == slot)
            return Number(int64_t(values.IntValue), percent);
        if (values.FloatSlot == slot)
            return Number(values.FloatValue, percent);
        return std::string();
    }
};
} // namespace Game::Abilities

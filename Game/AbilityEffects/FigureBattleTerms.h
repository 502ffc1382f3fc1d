#pragma once
// What the ability behaviours read of a fighting figure and how they hand it damage and
// heals, in one place: the critical and evasion chances, defeat, the element and marker
// text of its definition, and its resistance to stuns.

#include <string>
#include <string_view>
#include <cstdint>

#include "Game/AbilityEffects/HealInfo.h"
#include "Game/Battle/HitResult.h"
#include "Game/Figures/FigureInstance.h"

namespace Game::AbilityEffects
{
class FigureBattleTerms
{
public:
    using Stats = Game::Figures::FigureStats;
    using ResistanceSource = float (*)(const Stats& stats);

    static constexpr int32_t kNoElement = 6;

    static bool IsDefeated(const Stats& stats) { return stats.IsDefeated(); }
    static bool IsAlive(const Stats& stats) { return stats.IsAlive(); }
    // The chance in whole percent of a critical hit by the figure and of its evasion.
    static int32_t CriticalChance(const Stats& stats) { return ChanceOf(stats.ComputeStat3()); }
    static int32_t DodgeChance(const Stats& stats) { return ChanceOf(stats.ComputeStat4()); }
    static int32_t DodgeRating(const Stats& stats) { return stats.ComputeStat4(); }
    // The element of the figure's definition, 6 (none) without one.
    static int32_t Element(const Stats& stats) { return stats.Definition.Get() != nullptr ? stats.Definition->ValueA() : kNoElement; }
    static std::string Marker(const Stats& stats)
    {
        return stats.Definition.Get() != nullptr ? System::String::Utf8Of(stats.Definition->ObjectA()) : std::string();
    }
    // Whether Marker reads the given plain-ASCII text; compared in place, without a copy.
    static bool HasMarker(const Stats& stats, std::string_view marker)
    {
        const System::String* text = stats.Definition.Get() != nullptr ? stats.Definition->Name.Get() : nullptr;
        const std::u16string_view chars = text != nullptr ? text->View() : std::u16string_view();
        if (chars.size() != marker.size())
            return false;
        for (size_t i = 0; i < chars.size(); ++i)
            if (chars[i] != char16_t(static_cast<unsigned char>(marker[i])))
                return false;
        return true;
    }
    // A stun applies when a uniform draw is at least this: the figure's resistance to being
    // frozen, which its worn item's traits move, unless a test installs a source of its own.
    static float StatusResistance(const Stats& stats) { return s_Resistance != nullptr ? s_Resistance(stats) : stats.FreezeResistance; }
    static void SetResistanceSource(ResistanceSource source) { s_Resistance = source; }

    // Hands the record to the figure, which takes it with its damage or heal events.
    static void ApplyDamage(Stats& stats, const ScriptRuntime::Ref<Game::Battle::DamageInfo>& record) { stats.TakeDamage(record); }
    static void ApplyHeal(Stats& stats, const ScriptRuntime::Ref<HealInfo>& heal) { stats.Heal(heal); }

private:
    // A rating's chance: the figure's modifiers add nothing yet, so the chance is the
    // rating itself.
    static int32_t ChanceOf(int32_t rating) { return rating; }

    inline static ResistanceSource s_Resistance = nullptr;
};
} // namespace Game::AbilityEffects

/*
 * Creates paint records, derives the texture name that fits the running platform, and registers
 * the plain figure records with the script runtime. Each registration block ties a script-side
 * name to a C++ member. The names are plain strings, so renaming a C++ member leaves the
 * script-side name as it was, and a mistyped string still compiles. The texture path runs from a
 * paint's stored name through ReplaceResolutionSuffix, with the suffix supplied by Sprite2D, to a
 * new string.
 */
#include "Game/Figures/FigureRecords.h"

#include "Game/Figures/LootTable.h"
#include "Game/Figures/HitArgs.h"
#include "Game/Figures/StatChange.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/Sprite2D/SpriteCollection.h"

namespace Game::Figures
{
void FigurePaint::ctor()
{
    // -1 marks an id as not set, which leaves 0 free as a real one. The icon name becomes an empty
    // string and not null.
    PaintId = -1;
    IconSpriteName = System::String::Empty();
    IconSpriteId = -1;
}

void FigurePaint::ctor(int32_t number, int32_t paintId)
{
    // Has to come first: it sets PaintId to -1 and would overwrite the given id if it ran last. It
    // also gives the icon fields their defaults.
    ctor();
    Number = number;
    PaintId = paintId;
}

ScriptRuntime::Ref<System::String> FigurePaint::TextureResourceName() const
{
    // The stored name stays as it is; a new string is made on each call.
    return System::String::New(ReplaceResolutionSuffix(System::String::Utf8Of(TextureName), Sprite2D::PlatformSuffix()));
}

// Takes the last two characters of the name as the old suffix and replaces them wherever they
// occur, not just at the end: "red2x_2x" with "4x" gives "red4x_4x".
std::string ReplaceResolutionSuffix(const std::string& name, const std::string& suffix)
{
    // A shorter name has no suffix to take, and size() - 2 would wrap round to a huge position,
    // for which substr throws.
    if (name.size() < 2)
        return name;
    const std::string old = name.substr(name.size() - 2);
    std::string result;
    std::string::size_type from = 0;
    // Searches the source name, never the result, and goes on behind each match. A new suffix that
    // contains the old one is therefore not replaced again, and matches do not overlap: "aaa"
    // becomes the suffix followed by "a".
    for (std::string::size_type at = name.find(old); at != std::string::npos; at = name.find(old, from))
    {
        result.append(name, from, at - from).append(suffix);
        from = at + old.size();
    }
    // Adds what follows the last match. When the match ends the name, from equals its size, which
    // append accepts as an empty rest.
    return result.append(name, from, std::string::npos);
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::FigureAbilityEntry, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigureAbilityEntry")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Figures::FigureAbilityEntry;
    c.Field("Power", &FigureAbilityEntry::Power);
    c.Field("AbilityId", &FigureAbilityEntry::AbilityId);
    c.Method("ctor", static_cast<void (FigureAbilityEntry::*)()>(&FigureAbilityEntry::ctor));
}

NUVRO_SCRIPT_CLASS(Game::Figures::FigureUnlockable, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigureUnlockable")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Id", &Game::Figures::FigureUnlockable::Id);
    c.Field("Special", &Game::Figures::FigureUnlockable::Special);
}

NUVRO_SCRIPT_CLASS(Game::Figures::FigurePaint, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigurePaint")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Figures::FigurePaint;
    c.Field("Number", &FigurePaint::Number);
    c.Field("PaintId", &FigurePaint::PaintId);
    c.Field("Price", &FigurePaint::Price);
    c.Field("IsSpecial", &FigurePaint::IsSpecial);
    c.Field("TextureName", &FigurePaint::TextureName);
    c.Field("IconSpriteName", &FigurePaint::IconSpriteName);
    c.Field("IconSpriteId", &FigurePaint::IconSpriteId);
    // Both constructors are registered under one name and told apart by their parameters. The
    // casts pick the overload, as &FigurePaint::ctor alone would be ambiguous.
    c.Method("ctor", static_cast<void (FigurePaint::*)()>(&FigurePaint::ctor));
    c.Method("ctor", static_cast<void (FigurePaint::*)(int32_t, int32_t)>(&FigurePaint::ctor));
    c.Method("get_IconSpriteName", &FigurePaint::GetIconSpriteName);
    c.Method("get_IconSpriteId", &FigurePaint::GetIconSpriteId);
    c.Method("get_TextureResourceName", &FigurePaint::TextureResourceName);
}

NUVRO_SCRIPT_CLASS(Game::Figures::StatChange, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "StatChange")
{
    using Game::Figures::StatChange;
    c.Field("StatType", &StatChange::StatType);
    c.Field("Amount", &StatChange::Amount);
    c.Field("Fraction", &StatChange::Fraction);
    c.Field("Source", &StatChange::Source);
    c.Field("Target", &StatChange::Target);
    c.Field("Flag", &StatChange::Flag);
    c.Field("Label", &StatChange::Label);
    // Scripts see the form as a property through this pair of accessors, beside the plain field
    // IsFractional.
    c.Method("get_IsFlat", &StatChange::IsFlat);
    c.Method("set_IsFlat", &StatChange::set_IsFlat);
    c.Field("IsFractional", &StatChange::IsFractional);
}

NUVRO_SCRIPT_CLASS(Game::Figures::HitArgs, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "HitArgs")
{
    using Game::Figures::HitArgs;
    c.Field("FlagA", &HitArgs::FlagA);
    c.Field("FlagB", &HitArgs::FlagB);
    // Taken without a cast, which compiles only as long as ctor has a single overload.
    c.Method("ctor", &HitArgs::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Figures::FigurePreset, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigurePreset")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Figures::FigurePreset;
    c.Field("DefinitionId", &FigurePreset::DefinitionId);
    c.Field("Level", &FigurePreset::Level);
    c.Field("AbilityIds", &FigurePreset::AbilityIds);
    c.Field("UpgradeIds", &FigurePreset::UpgradeIds);
    c.Field("Stats", &FigurePreset::Stats);
    c.Field("UnlockedAbilityCount", &FigurePreset::UnlockedAbilityCount);
    c.Field("HeldItemId", &FigurePreset::HeldItemId);
    c.Field("PaintId", &FigurePreset::PaintId);
    c.Method("ctor", &FigurePreset::ctor);
}

// Carries the same fields as FigurePreset except Stats, so a field added to one may be needed in
// the other.
NUVRO_SCRIPT_CLASS(Game::Figures::FigureNetRecord, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigureNetRecord")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Figures::FigureNetRecord;
    c.Field("DefinitionId", &FigureNetRecord::DefinitionId);
    c.Field("Level", &FigureNetRecord::Level);
    c.Field("AbilityIds", &FigureNetRecord::AbilityIds);
    c.Field("UpgradeIds", &FigureNetRecord::UpgradeIds);
    c.Field("UnlockedAbilityCount", &FigureNetRecord::UnlockedAbilityCount);
    c.Field("HeldItemId", &FigureNetRecord::HeldItemId);
    c.Field("PaintId", &FigureNetRecord::PaintId);
    c.Method("ctor", &FigureNetRecord::ctor);
}

/*
 * Gives a new tower its starting values and registers the class with the script runtime, so that
 * scripts reach its fields and getters by name. The constructor fills in the texts, lists and sort
 * order; the registration below ties each name to its member.
 */
#include "Game/Tower/TowerDefinition.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Tower
{
// Sets each text to an empty string and each list to an empty one, so code that reads a new tower
// finds objects rather than null. Sprites, dialogues and the SetupValue and SpareValue fields are
// not assigned here.
void TowerDefinition::ctor()
{
    Id = System::String::New("");
    NameKey = System::String::New("");
    SpareTextA = System::String::New("");
    ListIcon = System::String::New("");
    ListBadge = System::String::New("");
    TitleFontMaterial = System::String::New("");
    ListMarkerSprite = System::String::New("");
    SpareTextB = System::String::New("");
    CompletionRewards = ScriptRuntime::New<RewardList>();
    // Scripts or tests may still set this to null later, and FloorCount then answers 0.
    Floors = ScriptRuntime::New<FloorList>();
    SortOrder = -1;
    AchievementId = System::String::New("");
}
} // namespace Game::Tower

// The quoted names are what the runtime knows the members by, separate from the C++ names:
// renaming a member leaves its script name as it is until the string is changed too.
NUVRO_SCRIPT_CLASS(Game::Tower::TowerDefinition, NuvroEngine::ScriptableObject, "Game.Tower.dll", "Game.Tower", "TowerDefinition")
{
    using Game::Tower::TowerDefinition;
    c.Field("SetupValueA", &TowerDefinition::SetupValueA);
    c.Field("SetupValueB", &TowerDefinition::SetupValueB);
    c.Field("Id", &TowerDefinition::Id);
    c.Field("NameKey", &TowerDefinition::NameKey);
    c.Field("Sprites", &TowerDefinition::Sprites);
    c.Field("SpareTextA", &TowerDefinition::SpareTextA);
    c.Field("BackgroundSprite", &TowerDefinition::BackgroundSprite);
    c.Field("ListIcon", &TowerDefinition::ListIcon);
    c.Field("BannerSpriteA", &TowerDefinition::BannerSpriteA);
    c.Field("ListBadge", &TowerDefinition::ListBadge);
    c.Field("BannerSpriteB", &TowerDefinition::BannerSpriteB);
    c.Field("TitleFontMaterial", &TowerDefinition::TitleFontMaterial);
    c.Field("ListMarkerSprite", &TowerDefinition::ListMarkerSprite);
    c.Field("EmblemSprite", &TowerDefinition::EmblemSprite);
    c.Field("SpareTextB", &TowerDefinition::SpareTextB);
    c.Field("IntroDialogue", &TowerDefinition::IntroDialogue);
    c.Field("OutroDialogue", &TowerDefinition::OutroDialogue);
    c.Field("SpareValueA", &TowerDefinition::SpareValueA);
    c.Field("SpareValueB", &TowerDefinition::SpareValueB);
    c.Field("CompletionRewards", &TowerDefinition::CompletionRewards);
    c.Field("Floors", &TowerDefinition::Floors);
    c.Field("SortOrder", &TowerDefinition::SortOrder);
    c.Field("SpareValueC", &TowerDefinition::SpareValueC);
    c.Field("AchievementId", &TowerDefinition::AchievementId);
    c.Method("ctor", &TowerDefinition::ctor);
    // FloorCount is registered under a getter name although the C++ method has no get_ prefix, so
    // scripts see it as a property like the three below.
    c.Method("get_FloorCount", &TowerDefinition::FloorCount);
    c.Method("get_Id", &TowerDefinition::get_Id);
    c.Method("get_Floors", &TowerDefinition::get_Floors);
    c.Method("get_SortOrder", &TowerDefinition::get_SortOrder);
}

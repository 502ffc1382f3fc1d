/*
 * Gives a new configuration entry its starting values and registers its class and fields with the
 * script runtime. The constructor makes the texts, lists and settings, so a fresh entry can be
 * read without null tests on them. The registration below names the same members, and its order is
 * the order the asset data is read in. A member added to the class therefore needs a place in both
 * halves: a starting value above and a line at the matching position below.
 */
#include "Game/App/SharedConfigEntry.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

void SharedConfigEntry::ctor()
{
    // One loop gives these five texts an empty string object instead of null. number, altNumber,
    // valueC, valueD and the plain object references are not set in this constructor.
    for (Ref<System::String>* text : {&primaryText, &secondaryText, &textC, &textD, &textE})
        *text = System::String::New("");
    numberA = -1;
    numberB = -1;
    labelText = System::String::New(kInitialLabel);
    // Made here per entry, so adding to one entry's list does not show in another's.
    listA = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
    listB = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    listC = ScriptRuntime::New<System::Collections::Generic::List<float>>();
    settings = ScriptRuntime::New<Battle::BattleEntrySettings>();
    numberC = -1;
    listD = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
    offsetA = NuvroEngine::Vector3{0.0f, 0.12f, -0.08f};
    offsetB = NuvroEngine::Vector3{0.25f, 0.45f, 0.2f};
    textColor = NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    outlineColor = NuvroEngine::Color{0.0f, 0.0f, 0.0f, 1.0f};
    key = System::String::New("");
    name = System::String::New("");
    displayNameKey = System::String::New("");
    valueA = -1;
    valueB = -1;
    // One below the first value, because NextCounter adds before it returns: -1 becomes 0, then 1.
    counter = -1;
    prefabPath = System::String::New("");
    locationPresets = ScriptRuntime::New<System::Collections::Generic::List<Ref<Map::MapLocationPreset>>>();
}
} // namespace Game::Core

// The calls keep the declaration order of the header. Swapping two lines changes the field order
// the runtime reports, which the tests compare name by name.
NUVRO_SCRIPT_CLASS(Game::Core::SharedConfigEntry, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "SharedConfigEntry")
{
    using Game::Core::SharedConfigEntry;
    c.Field("number", &SharedConfigEntry::number);
    c.Field("primaryText", &SharedConfigEntry::primaryText);
    c.Field("secondaryText", &SharedConfigEntry::secondaryText);
    c.Field("textC", &SharedConfigEntry::textC);
    c.Field("textD", &SharedConfigEntry::textD);
    c.Field("textE", &SharedConfigEntry::textE);
    c.Field("numberA", &SharedConfigEntry::numberA);
    c.Field("numberB", &SharedConfigEntry::numberB);
    c.Field("labelText", &SharedConfigEntry::labelText);
    c.Field("valueC", &SharedConfigEntry::valueC);
    c.Field("offsetA", &SharedConfigEntry::offsetA);
    c.Field("offsetB", &SharedConfigEntry::offsetB);
    c.Field("listA", &SharedConfigEntry::listA);
    c.Field("objectA", &SharedConfigEntry::objectA);
    c.Field("listB", &SharedConfigEntry::listB);
    c.Field("listC", &SharedConfigEntry::listC);
    c.Field("valueD", &SharedConfigEntry::valueD);
    c.Field("textColor", &SharedConfigEntry::textColor);
    c.Field("outlineColor", &SharedConfigEntry::outlineColor);
    c.Field("settings", &SharedConfigEntry::settings);
    c.Field("numberC", &SharedConfigEntry::numberC);
    c.Field("altNumber", &SharedConfigEntry::altNumber);
    c.Field("key", &SharedConfigEntry::key);
    c.Field("name", &SharedConfigEntry::name);
    c.Field("displayNameKey", &SharedConfigEntry::displayNameKey);
    c.Field("valueA", &SharedConfigEntry::valueA);
    c.Field("valueB", &SharedConfigEntry::valueB);
    c.Field("counter", &SharedConfigEntry::counter);
    c.Field("refA", &SharedConfigEntry::refA);
    c.Field("refB", &SharedConfigEntry::refB);
    c.Field("listD", &SharedConfigEntry::listD);
    c.Field("refC", &SharedConfigEntry::refC);
    c.Field("prefabPath", &SharedConfigEntry::prefabPath);
    c.Field("locationPresets", &SharedConfigEntry::locationPresets);
    c.Method("ctor", &SharedConfigEntry::ctor);
}

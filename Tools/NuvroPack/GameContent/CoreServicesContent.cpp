// The core services' assets: the game settings and the computer opponent's configuration
// at their defaults, and the shared random-choice list with the title tags the manifest
// gives (markers tried in order, each with the tag beside it, and the fallback tag) and
// the score tiers as its titles ("<lowest score> <name>" each); the
// settings carry the repeated-use penalty's steps, the batteries of a knock-out and the
// swap's meter switch from the manifest.

#include <sstream>

#include "Game/App/AssetRegistry.h"
#include "Game/App/CpuOpponentConfig.h"
#include "Game/App/GameSettings.h"
#include "Game/Core/Services/SharedListAssets.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>> TextList(const std::vector<std::string>& texts)
{
    auto list = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>>();
    for (const std::string& text : texts)
        list->Add(System::String::New(text));
    return list;
}

// The repeated-use penalty's steps, "uses reduction" each, in the manifest's order.
void WritePenaltySteps(GameContentWriter& writer, Game::Core::GameSettings& settings)
{
    for (const std::string& line : writer.Manifest().List("core.penalty-step"))
    {
        std::istringstream fields(line);
        ScriptRuntime::Ref<Game::Abilities::RepeatPenaltyStep> step = ScriptRuntime::New<Game::Abilities::RepeatPenaltyStep>();
        if (!(fields >> step->Uses >> step->Reduction))
        {
            writer.Fail("core.penalty-step \"" + line + "\" is not \"uses reduction\"");
            continue;
        }
        settings.m_RepeatPenaltySteps->Add(step);
    }
}

// The knock-out's battery count (0 or more) and the swap's meter switch (1 or 0); a key the
// manifest lacks is the manifest's own error.
void WriteKnockoutSettings(GameContentWriter& writer, Game::Core::GameSettings& settings)
{
    ContentManifest& manifest = writer.Manifest();
    const bool hasCount = manifest.Has("core.knockout-battery-count");
    const bool hasSwap = manifest.Has("core.swap-empties-meter");
    const std::string count = manifest.Text("core.knockout-battery-count");
    const std::string swap = manifest.Text("core.swap-empties-meter");
    std::istringstream countField(count);
    int32_t batteries = 0;
    if (hasCount && (!(countField >> batteries) || !countField.eof() || batteries < 0))
        writer.Fail("core.knockout-battery-count \"" + count + "\" is no count of 0 or more");
    else if (hasCount)
        settings.m_KnockoutBatteryCount = batteries;
    if (hasSwap && swap != "0" && swap != "1")
        writer.Fail("core.swap-empties-meter \"" + swap + "\" is neither 1 nor 0");
    else if (hasSwap)
        settings.m_SwapEmptiesMeter = swap == "1";
}
} // namespace

void WriteCoreServicesContent(GameContentWriter& writer)
{
    using namespace Game::Core;
    ScriptRuntime::Ref<GameSettings> settings = writer.NewAsset<GameSettings>(AssetRegistry::kGameSettingsPath);
    if (settings.Get() != nullptr)
    {
        WritePenaltySteps(writer, *settings.Get());
        WriteKnockoutSettings(writer, *settings.Get());
    }
    writer.NewAsset<CpuOpponentConfig>(AssetRegistry::kCpuOpponentConfigPath);

    ContentManifest& manifest = writer.Manifest();
    const std::vector<std::string> markers = manifest.List("core.title-marker");
    const std::vector<std::string> tags = manifest.List("core.title-tag");
    const std::string fallback = manifest.Text("core.fallback-title-tag");
    if (markers.size() != tags.size())
        writer.Fail("the manifest gives " + std::to_string(markers.size()) + " core.title-marker and " + std::to_string(tags.size()) +
                    " core.title-tag; each marker needs its tag");
    for (const std::string& marker : markers)
        if (marker.empty())
            writer.Fail("an empty core.title-marker would match every title");
    ScriptRuntime::Ref<RandomChoiceAsset> choices = writer.NewAsset<RandomChoiceAsset>(AssetRegistry::kRandomChoiceAssetPath);
    if (choices.Get() == nullptr)
        return;
    choices->TitleMarkers = TextList(markers);
    choices->TitleTags = TextList(tags);
    choices->FallbackTitleTag = System::String::New(fallback);
    choices->Titles = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<ChoiceEntry>>>();
    for (const std::string& line : manifest.List("core.score-tier"))
    {
        std::istringstream fields(line);
        ScriptRuntime::Ref<ChoiceEntry> tier = ScriptRuntime::New<ChoiceEntry>();
        std::string name, extra;
        if (!(fields >> tier->Value >> name) || fields >> extra)
        {
            writer.Fail("core.score-tier \"" + line + "\" is not \"<lowest score> <name>\"");
            continue;
        }
        tier->Text = System::String::New(name);
        choices->Titles->Add(tier);
    }
}

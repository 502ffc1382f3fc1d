// The core services' assets: the game settings and the computer opponent's configuration
// at their defaults, and the shared random-choice list with the title tags the manifest
// gives (markers tried in order, each with the tag beside it, and the fallback tag).

#include "Game/Core/Services/AssetRegistry.h"
#include "Game/Core/Services/CpuOpponentConfig.h"
#include "Game/Core/Services/GameSettings.h"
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
} // namespace

void WriteCoreServicesContent(GameContentWriter& writer)
{
    using namespace Game::Core;
    writer.NewAsset<GameSettings>(AssetRegistry::kGameSettingsPath);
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
}

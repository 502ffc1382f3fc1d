// The online game's content: the skill search's settings at the registry's online settings
// path, with a tier per manifest line:
//   online.tier = <fewest rooms> <most rooms> [<step kind>:<range> ...]
// the steps in the order the search tries them.

#include <sstream>
#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/Online/MatchmakingSettings.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using Game::Online::MatchmakingFilterStep;
using Game::Online::MatchmakingTier;
using ScriptRuntime::Ref;

// Turns manifest lines into tiers and stores them, in manifest order, in one settings asset. A
// line that cannot be read is noted through the writer and gives null, which the caller skips, so
// the lines after it are still read and their errors noted too.
Ref<MatchmakingTier> ReadTier(GameContentWriter& writer, const std::string& line)
{
    std::istringstream fields(line);
    Ref<MatchmakingTier> tier = ScriptRuntime::New<MatchmakingTier>();
    if (!(fields >> tier->RoomCountRange.Min >> tier->RoomCountRange.Max))
    {
        writer.Fail("online.tier \"" + line + "\" is not \"fewest most kind:range ...\"");
        return nullptr;
    }
    std::vector<Ref<MatchmakingFilterStep>> steps;
    std::string field;
    while (fields >> field)
    {
        Ref<MatchmakingFilterStep> step = ScriptRuntime::New<MatchmakingFilterStep>();
        std::istringstream parts(field);
        char colon = 0;
        std::string rest;
        // "0:3" reads as kind 0 and range 3. "0-3" fails on the separator, and "0:3x" fails
        // because the text left after the range lands in rest.
        if (!(parts >> step->kind >> colon >> step->range) || colon != ':' || parts >> rest)
        {
            writer.Fail("online.tier \"" + line + "\": the step \"" + field + "\" is not \"kind:range\"");
            return nullptr;
        }
        steps.push_back(step);
    }
    // Sized once the steps are counted; a line with only its two room counts gets an empty array,
    // not a null one.
    tier->Steps = ScriptRuntime::NewArray<Ref<MatchmakingFilterStep>>(static_cast<int64_t>(steps.size()));
    for (size_t i = 0; i < steps.size(); ++i)
        (*tier->Steps)[static_cast<int32_t>(i)] = steps[i];
    return tier;
}
} // namespace

void WriteOnlineContent(GameContentWriter& writer)
{
    Ref<Game::Online::MatchmakingSettings> settings = writer.NewAsset<Game::Online::MatchmakingSettings>(Game::Core::AssetRegistry::kOnlineSettingsPath);
    if (settings == nullptr)
        return;
    std::vector<Ref<MatchmakingTier>> tiers;
    // The declaration in the condition drops null tiers, so the array below has no gaps.
    for (const std::string& line : writer.Manifest().List("online.tier"))
        if (Ref<MatchmakingTier> tier = ReadTier(writer, line))
            tiers.push_back(tier);
    settings->Tiers = ScriptRuntime::NewArray<Ref<MatchmakingTier>>(static_cast<int64_t>(tiers.size()));
    for (size_t i = 0; i < tiers.size(); ++i)
        (*settings->Tiers)[static_cast<int32_t>(i)] = tiers[i];
}

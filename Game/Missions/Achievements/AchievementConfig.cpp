/*
 * Advances achievements by id. AddProgress looks the definition up through the installed source,
 * keeps an incremental count in the save data and, at the target, writes the completion key,
 * queues the banner and reports 100. Two memories limit repeats: the saved completion key holds
 * back a second banner across runs, and the run list holds back a second completion within one
 * run. The bulk operations walk the asset's list and go through the same save keys and reports.
 */
#include "Game/Missions/Achievements/AchievementConfig.h"

#include <algorithm>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Missions/Achievements/AchievementBanner.h"
#include "Game/Platform/SocialBindingBridge.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/GameCenterModule/GameCenterPlatform.h"
#include "ScriptApi/GameCenterModule/SocialPlatforms.h"

namespace Game::Missions
{
using Game::Figures::SaveSystem;
using ScriptRuntime::Ref;

namespace
{
// Compared exactly, so "LEVEL_UP" and "level_up" are two entries here although Find maps both to
// one definition.
std::vector<std::string> s_CompletedThisRun;
AchievementConfig::Source s_Source = nullptr;

bool WasCompletedThisRun(const std::string& id)
{
    return std::find(s_CompletedThisRun.begin(), s_CompletedThisRun.end(), id) != s_CompletedThisRun.end();
}

void OnResetAnswered(bool success)
{
    NuvroEngine::Debug::Log(System::String::New(std::string(AchievementConfig::kResetText) + (success ? "True" : "False")));
}
} // namespace

void AchievementDefinition::ctor()
{
    // With the target at 0, a definition left at these defaults completes on its first
    // AddProgress.
    incremental = true;
    spareFlag = true;
}

void AchievementConfig::ctor()
{
    entries = ScriptRuntime::New<DefinitionList>();
}

Ref<AchievementDefinition> AchievementConfig::Find(const std::string& id) const
{
    if (entries.Get() == nullptr)
        return nullptr;
    using Game::Core::LocalizationService;
    // Lower-casing depends on the culture, so a changed locale drops every cached slot, even those
    // whose id strings are unchanged.
    if (std::string locale = LocalizationService::CultureLocale(); locale != m_LoweredLocale)
    {
        m_LoweredIds.clear();
        m_LoweredLocale = std::move(locale);
    }
    const std::string wanted = LocalizationService::CultureLower(id);
    DefinitionList& list = *entries.Get();
    // Slots pair with entries by index, so the cache takes the list's present length: added slots
    // start empty and surplus ones go.
    m_LoweredIds.resize(static_cast<size_t>(list.Count()));
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        const Ref<AchievementDefinition>& entry = list[i];
        if (entry.Get() == nullptr)
            continue;
        // The slot is checked by string object, not by text. After an insert or removal the later
        // slots hold a neighbour's id, and each is lowered again when the loop reaches it.
        LoweredId& cached = m_LoweredIds[static_cast<size_t>(i)];
        // A fresh slot holds no id and "", which is what a definition without an id lowers to.
        if (cached.id.Get() != entry->id.Get())
        {
            cached.id = entry->id;
            cached.lowered = LocalizationService::CultureLower(System::String::Utf8Of(entry->id));
        }
        if (cached.lowered == wanted)
            return entry;
    }
    return nullptr;
}

bool AchievementConfig::IsComplete(const std::string& id)
{
    return SaveSystem::GetIntOrDefault(id, 0) == 1;
}

bool AchievementConfig::IsSignedIn()
{
    return Game::Platform::SocialBindingBridge::IsAuthenticated();
}

void AchievementConfig::ReportProgress(const std::string& id, float percent)
{
    if (IsSignedIn())
        NuvroEngine::SocialPlatforms::SocialAccess::ReportProgress(System::String::New(id), percent, nullptr);
}

void AchievementConfig::AddProgress(const std::string& id, int32_t amount, float bannerDelay)
{
    const Ref<AchievementConfig> config = Current();
    const Ref<AchievementDefinition> definition = config.Get() != nullptr ? config->Find(id) : nullptr;
    // Only a non-incremental achievement stops here; an incremental one goes on counting and
    // reporting after it has completed.
    if (WasCompletedThisRun(id) && definition.Get() != nullptr && !definition->incremental)
        return;
    if (definition.Get() == nullptr)
        return;
    if (definition->incremental)
    {
        const std::string key = id + kProgressSuffix;
        // The sum is saved before the target is checked and is not capped, so progress past the
        // target stays in the save data.
        const int32_t sum = SaveSystem::GetIntOrDefault(key, 0) + amount;
        SaveSystem::SetInt(key, sum);
        // The casts avoid integer division. With a target of 10 and three steps of 4, the sums 4,
        // 8 and 12 give 40, 80 and 120 percent, and the last is reported as 100.
        const float percent = static_cast<float>(sum) / static_cast<float>(definition->target) * 100.0f;
        ReportProgress(id, std::min(100.0f, percent));
        // A target of 0 gives no number (0 / 0) or infinity: neither is below 100, so it completes.
        if (percent < 100.0f || WasCompletedThisRun(id))
            return;
    }
    // An id completed in an earlier run skips the write and the banner, but is still listed for
    // this run and reported below.
    if (SaveSystem::GetIntOrDefault(id, 0) != 1)
    {
        SaveSystem::SetInt(id, 1);
        if (const Ref<AchievementBanner> banner = AchievementBanner::Instance(); banner != nullptr)
            banner->Enqueue(id, bannerDelay);
    }
    s_CompletedThisRun.push_back(id);
    if (IsSignedIn())
    {
        NuvroEngine::Debug::Log(System::String::New(kCompletedText + id));
        // For an incremental achievement this is a second report of 100 in the same call, after
        // the percentage report above.
        ReportProgress(id, 100.0f);
    }
}

void AchievementConfig::ReportAllCompleted() const
{
    if (!IsSignedIn() || entries.Get() == nullptr)
        return;
    for (const Ref<AchievementDefinition>& entry : *entries.Get())
        if (entry.Get() != nullptr && IsComplete(System::String::Utf8Of(entry->id)))
            ReportProgress(System::String::Utf8Of(entry->id), 100.0f);
}

void AchievementConfig::ResetAll() const
{
    if (entries.Get() != nullptr)
        for (const Ref<AchievementDefinition>& entry : *entries.Get())
            if (entry.Get() != nullptr)
            {
                const std::string id = System::String::Utf8Of(entry->id);
                SaveSystem::SetInt(id, 0);
                SaveSystem::SetInt(id + kProgressSuffix, 0);
            }
    // The answer comes back through OnResetAnswered, which does nothing but log it.
    NuvroEngine::SocialPlatforms::GameCenter::GameCenterPlatform::ResetAllAchievements(
        NuvroEngine::SocialPlatforms::BoolCallback::Of(NuvroEngine::SocialPlatforms::BoolCallback::Handler(&OnResetAnswered)));
}

void AchievementConfig::AddProgressToAll() const
{
    if (entries.Get() == nullptr)
        return;
    // The list may be read while the calls run; walk a copy of the ids.
    std::vector<std::string> ids;
    for (const Ref<AchievementDefinition>& entry : *entries.Get())
        if (entry.Get() != nullptr)
            ids.push_back(System::String::Utf8Of(entry->id));
    // An amount of 0 still has effects: non-incremental definitions complete, and incremental ones
    // report their saved percentage again and complete if it has reached 100. Each id is looked up
    // in the Current() asset, not in this object.
    for (const std::string& id : ids)
        AddProgress(id, 0, 0.0f);
}

const std::vector<std::string>& AchievementConfig::CompletedThisRun()
{
    return s_CompletedThisRun;
}

void AchievementConfig::SetSource(Source source)
{
    s_Source = source;
}

Ref<AchievementConfig> AchievementConfig::Current()
{
    // Without a source the result is null, which AddProgress treats like an unknown id: it returns
    // without saving anything.
    return s_Source != nullptr ? s_Source() : nullptr;
}

void AchievementConfig::ResetStatics()
{
    s_CompletedThisRun.clear();
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::AchievementDefinition, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "AchievementDefinition")
{
    using Game::Missions::AchievementDefinition;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("id", &AchievementDefinition::id);
    c.Field("spareTextA", &AchievementDefinition::spareTextA);
    c.Field("spareTextB", &AchievementDefinition::spareTextB);
    c.Field("icon", &AchievementDefinition::icon);
    c.Field("spareTextC", &AchievementDefinition::spareTextC);
    c.Field("spareTextD", &AchievementDefinition::spareTextD);
    c.Field("incremental", &AchievementDefinition::incremental);
    c.Field("target", &AchievementDefinition::target);
    c.Field("spareFlag", &AchievementDefinition::spareFlag);
}

NUVRO_SCRIPT_CLASS(Game::Missions::AchievementConfig, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "AchievementConfig")
{
    using Game::Missions::AchievementConfig;
    c.Field("entries", &AchievementConfig::entries);
    c.Method("ReportAllCompleted", &AchievementConfig::ReportAllCompleted);
    c.Method("ResetAll", &AchievementConfig::ResetAll);
    c.Method("AddProgressToAll", &AchievementConfig::AddProgressToAll);
}

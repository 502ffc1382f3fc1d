#pragma once
// The achievements' configuration asset and the one operation the game advances them
// through. Each definition's id is also its Game Center identifier, its completion key in
// the save data (1 once complete) and, with a suffix, the key of an incremental
// achievement's progress count. A completion queues the achievement banner; progress and
// completions are reported to Game Center while its local player is signed in.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Missions
{
class AchievementDefinition : public ScriptRuntime::Object
{
public:
    // Incremental, target 0.
    void ctor();

    ScriptRuntime::Ref<System::String> id;
    ScriptRuntime::Ref<System::String> spareTextA;
    ScriptRuntime::Ref<System::String> spareTextB;
    ScriptRuntime::Ref<System::String> icon;
    ScriptRuntime::Ref<System::String> spareTextC;
    ScriptRuntime::Ref<System::String> spareTextD;
    bool incremental;
    int32_t target;
    bool spareFlag;
};

class AchievementConfig : public NuvroEngine::ScriptableObject
{
public:
    using DefinitionList = System::Collections::Generic::List<ScriptRuntime::Ref<AchievementDefinition>>;
    using Source = ScriptRuntime::Ref<AchievementConfig> (*)();

    static constexpr const char* kProgressSuffix = "_progress";
    static constexpr const char* kCompletedText = "Achievement completed: ";
    static constexpr const char* kResetText = "Achievements reset: ";

    // An empty list.
    void ctor();

    // The first definition whose id equals the id, both lower-cased in the current
    // culture; none without one.
    ScriptRuntime::Ref<AchievementDefinition> Find(const std::string& id) const;
    ScriptRuntime::Ref<AchievementDefinition> Find(ScriptRuntime::Ref<System::String> id) const { return Find(System::String::Utf8Of(id)); }
    // Reports 100 for every completed achievement, in list order, when signed in.
    void ReportAllCompleted() const;
    // Every completion and progress back to 0, and Game Center's achievements reset.
    void ResetAll() const;
    // AddProgress of 0 for every definition, in list order.
    void AddProgressToAll() const;

    // Whether the id's saved completion is 1 (the id as written).
    static bool IsComplete(const std::string& id);
    // Adds the amount to the achievement's progress and completes it at its target (a
    // non-incremental one at once), queueing the banner after the delay the first time.
    static void AddProgress(const std::string& id, int32_t amount, float bannerDelay);
    // The percentage for the id to Game Center when its player is signed in.
    static void ReportProgress(const std::string& id, float percent);
    static bool IsSignedIn();

    // The ids completed since the program started, as the callers wrote them.
    static const std::vector<std::string>& CompletedThisRun();
    // The asset AddProgress reads (the asset registry's); none answers when unset.
    static void SetSource(Source source);
    static ScriptRuntime::Ref<AchievementConfig> Current();
    static void ResetStatics();

    ScriptRuntime::Ref<DefinitionList> entries;

private:
    // Each entry's id lower-cased, kept while the entry holds the same id string and the
    // culture stays, so a find cases the asked id alone instead of every definition's.
    struct LoweredId
    {
        ScriptRuntime::Ref<System::String> id;
        std::string lowered;
    };
    mutable std::vector<LoweredId> m_LoweredIds;
    mutable std::string m_LoweredLocale;
};
} // namespace Game::Missions

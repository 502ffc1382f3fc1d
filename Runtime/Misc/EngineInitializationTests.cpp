#include "Runtime/Misc/EngineInitialization.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"

namespace
{
struct SweepProbe
{
    int32_t plain = 0;
    int32_t spared = 0;
    int32_t time = 0;
    int32_t settings = 0;
    bool plainAlive = true;
    bool sparedAlive = false;
    bool managersAlive = false;
};
SweepProbe s_Probe;

// Between the two sweeps over the non-manager objects.
void ProbeBetweenSweeps()
{
    s_Probe.plainAlive = Object::IDToPointer(s_Probe.plain) != nullptr;
    s_Probe.sparedAlive = Object::IDToPointer(s_Probe.spared) != nullptr;
    s_Probe.managersAlive = Object::IDToPointer(s_Probe.time) != nullptr && Object::IDToPointer(s_Probe.settings) != nullptr;
}
} // namespace

TEST(EngineInitializationTest, StartAndCleanUpInOrder)
{
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        LogCapture log;
        ASSERT_TRUE(InitializeEngine());
        EXPECT_FALSE(IsEngineGraphicsInitialized());
        ASSERT_TRUE(InitializeEngineGraphics());
        ASSERT_TRUE(InitializeEngineGraphics());
        EXPECT_TRUE(IsEngineGraphicsInitialized());
        // Once per start and clean-up pair.
        const std::string& console = log.ConsoleText();
        const size_t first = console.find("Initialize engine version: ");
        ASSERT_NE(std::string::npos, first);
        EXPECT_EQ(std::string::npos, console.find("Initialize engine version: ", first + 1));

        GameObject* plain = CreateGameObjectWithComponents("plain", "Transform", nullptr);
        // A loose object marked with hide flag 4 (a hidden root game object goes with the
        // second pass over the roots).
        Object* spared = NewObject<Transform>();
        spared->SetHideFlags(4);
        TimeManager* time = NewObject<TimeManager>();
        PlayerSettings* settings = NewObject<PlayerSettings>();
        SetManagerInContext(kTimeManager, time);
        SetManagerInContext(kPlayerSettings, settings);
        s_Probe = SweepProbe{plain->GetInstanceID(), spared->GetInstanceID(), time->GetInstanceID(), settings->GetInstanceID()};
        GetGlobalCallbacks().cleanupObjects.Register(&ProbeBetweenSweeps);

        CleanupEngine();
        EXPECT_FALSE(s_Probe.plainAlive);
        EXPECT_TRUE(s_Probe.sparedAlive) << "hide flag 4 survives the first sweep only";
        EXPECT_TRUE(s_Probe.managersAlive);
        EXPECT_FALSE(IsEngineGraphicsInitialized());
        EXPECT_EQ(0, log.CountOfType(kLogTypeError));
        EXPECT_EQ(0, log.CountOfType(kLogTypeAssert));
        GetGlobalCallbacks().cleanupObjects.Unregister(&ProbeBetweenSweeps);
    }
}

/*
 * Tests how the mode setting and the process-wide flag together decide on memoryless depth. The
 * fixture installs its own player settings as the manager, and each test changes the mode, the
 * flag or the manager before it asks.
 */
#include "Runtime/Graphics/MemorylessDepth.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
class MemorylessDepthTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterPlayerSettingsClass(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        m_Settings = NewObject<PlayerSettings>();
        SetManagerInContext(kPlayerSettings, m_Settings);
        // The flag outlives a single test, so it is set to true here and again in TearDown;
        // otherwise a test that withdrew it would affect the next one.
        SetMemorylessDepthFlag(GetMemorylessDepthFlag(), true);
    }
    void TearDown() override
    {
        SetMemorylessDepthFlag(GetMemorylessDepthFlag(), true);
        // The settings object goes before the base fixture tears down the object system it was
        // made in.
        Object::DestroyPersistentAware(m_Settings);
        ObjectModelTest::TearDown();
    }
    PlayerSettings* m_Settings = nullptr;
};

TEST_F(MemorylessDepthTest, ModeAndFlagDecide)
{
    struct Case
    {
        int mode;
        bool flag;
        bool memoryless, forced;
    };
    // Modes 0 and 1 give the same answer for both flag values; only mode 2 follows the flag. The
    // values 3 and -1 lie outside the known modes and must act like 0, even with the flag set.
    const Case cases[] = {
        {0, true, false, false}, {0, false, false, false}, {1, true, true, true},  {1, false, true, true},
        {2, true, true, false},  {2, false, false, false}, {3, true, false, false}, {-1, true, false, false},
    };
    for (const Case& c : cases)
    {
        m_Settings->m_FramebufferDepthMemorylessMode = c.mode;
        SetMemorylessDepthFlag(GetMemorylessDepthFlag(), c.flag);
        EXPECT_EQ(IsFramebufferDepthMemoryless(GetMemorylessDepthFlag()), c.memoryless) << "mode " << c.mode << " flag " << c.flag;
        EXPECT_EQ(IsFramebufferDepthMemorylessForced(), c.forced) << "mode " << c.mode;
    }
}

TEST_F(MemorylessDepthTest, AutomaticModeIsWithdrawnByAGrabAndGrantedByAnySceneUnload)
{
    m_Settings->m_FramebufferDepthMemorylessMode = 2;
    MemorylessDepthFlag* flag = GetMemorylessDepthFlag();
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(GetMemorylessDepthFlag(), flag);
    EXPECT_TRUE(IsFramebufferDepthMemoryless(flag));
    // What the device does after grabbing from a framebuffer whose depth is memoryless.
    SetMemorylessDepthFlag(flag, false);
    EXPECT_FALSE(IsFramebufferDepthMemoryless(flag));
    // The handle 7 names no real scene; the callback doesn't look at it.
    GetGlobalCallbacks().didUnloadScene.Invoke(7);
    EXPECT_TRUE(IsFramebufferDepthMemoryless(flag));
}

TEST_F(MemorylessDepthTest, WithoutPlayerSettingsNeverMemoryless)
{
    SetManagerInContext(kPlayerSettings, nullptr);
    EXPECT_FALSE(IsFramebufferDepthMemoryless(GetMemorylessDepthFlag()));
    EXPECT_FALSE(IsFramebufferDepthMemorylessForced());
    // The manager is put back so that TearDown finds the context as SetUp left it.
    SetManagerInContext(kPlayerSettings, m_Settings);
}
} // namespace

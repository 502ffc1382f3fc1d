/*
 * Checks which gamut is picked from a list and how often the screen is asked. The fixture installs
 * real player settings and a time manager on a fake clock, plus a query that counts its calls. The
 * cache, the capabilities and the query are global, so they are reset on both sides of a test.
 */
#include "Runtime/Graphics/ColorGamut.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
int s_GamutQueries = 0;
bool s_ScreenIsP3 = false;

bool CountingGamutQuery()
{
    ++s_GamutQueries;
    return s_ScreenIsP3;
}

class ColorGamutTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterPlayerSettingsClass();
        RegisterTimeManagerClass();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ResetGraphicsCaps();
        ResetColorGamutCache();
        s_GamutQueries = 0;
        s_ScreenIsP3 = false;
        SetDisplayGamutQuery(&CountingGamutQuery);
        m_Settings = NewObject<PlayerSettings>();
        SetManagerInContext(kPlayerSettings, m_Settings);
        m_Time = NewObject<TimeManager>();
        m_Time->SetClock(&m_Clock);
        SetManagerInContext(kTimeManager, m_Time);
    }
    void TearDown() override
    {
        // The query pointer is global and would otherwise stay installed after this fixture.
        SetDisplayGamutQuery(nullptr);
        ResetColorGamutCache();
        ResetGraphicsCaps();
        Object::DestroyPersistentAware(m_Time);
        Object::DestroyPersistentAware(m_Settings);
        ObjectModelTest::TearDown();
    }
    void UseGamuts(std::initializer_list<int32_t> gamuts)
    {
        m_Settings->m_ColorGamuts.clear();
        for (int32_t gamut : gamuts)
            m_Settings->m_ColorGamuts.push_back(gamut);
        // The cache works on its own copy, so editing the settings alone would not change the list
        // in use.
        RebuildColorGamutList();
    }

    PlayerSettings* m_Settings = nullptr;
    TimeManager* m_Time = nullptr;
    FakeClock m_Clock;
};

TEST_F(ColorGamutTest, FirstShownGamutOfTheList)
{
    struct Case
    {
        std::initializer_list<int32_t> gamuts;
        bool wideColor, screenP3;
        int32_t active;
    };
    // With {2, 3} the unknown 2 is skipped: 3 wins when both the device and the screen allow it,
    // otherwise the end of the list gives 0.
    const Case cases[] = {
        {{3, 0}, true, true, 3},
        {{3, 0}, true, false, 0},
        {{3, 0}, false, true, 0},
        {{2, 3}, false, true, 0},
        {{2, 3}, true, true, 3},
        {{}, true, true, 0},
    };
    for (const Case& c : cases)
    {
        // The clock does not move between cases, so without the reset the frame number would match
        // and the previous case's answer would come back.
        ResetColorGamutCache();
        GetGraphicsCaps().hasWideColorOutput = c.wideColor;
        s_ScreenIsP3 = c.screenP3;
        UseGamuts(c.gamuts);
        EXPECT_EQ(GetActiveColorGamut(), c.active);
        EXPECT_EQ(IsDisplayP3GamutActive(), c.active == 3);
    }
}

TEST_F(ColorGamutTest, TheScreenIsAskedOnceAFrame)
{
    GetGraphicsCaps().hasWideColorOutput = true;
    s_ScreenIsP3 = true;
    UseGamuts({3, 0});
    EXPECT_EQ(GetActiveColorGamut(), 3);
    EXPECT_EQ(GetActiveColorGamut(), 3);
    EXPECT_EQ(s_GamutQueries, 1);
    FrameStepper stepper(m_Clock, *m_Time);
    stepper.Step(1.0 / 30.0);
    // With the screen no longer P3, the list {3, 0} falls through to its second entry.
    s_ScreenIsP3 = false;
    EXPECT_EQ(GetActiveColorGamut(), 0) << "the next frame asks again";
    EXPECT_EQ(s_GamutQueries, 2);
}
}

// The GUI frame's entry points called as the engine calls them around one GUI method:
// the master event made current, BeginGUI keeping the root and resetting the frame, EndGUI
// laying out only on the layout event yet always reselecting the root's cache; the
// per-control state objects; and the check that GUI code runs inside a pass.

#include <gtest/gtest.h>

#include "Modules/IMGUI/GUIState.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/IMGUIModule/GUILayoutEntries.h"
#include "ScriptApi/IMGUIModule/GUILayoutUtility.h"
#include "ScriptApi/IMGUIModule/GUIScriptTestFixture.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"

namespace GUIUtilityTestClasses
{
class FirstState : public ScriptRuntime::Object
{
};
class SecondState : public ScriptRuntime::Object
{
};
} // namespace GUIUtilityTestClasses

NUVRO_SCRIPT_CLASS(GUIUtilityTestClasses::FirstState, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Tests", "FirstState") {}
NUVRO_SCRIPT_CLASS(GUIUtilityTestClasses::SecondState, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Tests", "SecondState") {}

namespace
{
using NuvroEngine::Event;
using NuvroEngine::EventType;
using NuvroEngine::GUI;
using NuvroEngine::GUILayoutUtility;
using NuvroEngine::GUIStyle;
using NuvroEngine::GUIUtility;
using ScriptRuntime::Ref;

// Entry points driven by hand, as inside a pass of the engine's GUI manager.
class GUIUtilityTest : public GUIScriptFixture
{
protected:
    void SetUp() override
    {
        GUIScriptFixture::SetUp();
        GetGUIStateForDisplay(0)->guiDepth = 1;
        Event::Internal_MakeMasterEventCurrent(0);
    }
    void TearDown() override
    {
        GetGUIStateForDisplay(0)->guiDepth = 0;
        GUIScriptFixture::TearDown();
    }
    static bool Raises(void (*call)())
    {
        try
        {
            call();
        }
        catch (const ScriptRuntime::ScriptException&)
        {
            return true;
        }
        return false;
    }
};

TEST_F(GUIUtilityTest, TheMasterEventIsMadeOnceAndIsTheCurrentEventOfEveryPass)
{
    Ref<Event> master = Event::current();
    ASSERT_NE(nullptr, master.Get());
    master->set_type(EventType::KeyDown);
    Event::Internal_MakeMasterEventCurrent(0);
    EXPECT_EQ(master.Get(), Event::current().Get());
    EXPECT_EQ(EventType::KeyDown, Event::current()->rawType()) << "the same record, refilled by the engine";
}

TEST_F(GUIUtilityTest, BeginGUIKeepsTheRootInstallsTheDefaultSkinAndEndGUILaysOutOnlyOnTheLayoutEvent)
{
    const struct
    {
        EventType endType;
        bool placed;
    } cases[] = {{EventType::Layout, true}, {EventType::Repaint, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int32_t(c.endType));
        Event::current()->set_type(EventType::Layout);
        GUI::set_changed(true);
        GUIUtility::BeginGUI(3, 42, 1);
        EXPECT_EQ(3, GUIUtility::skinMode());
        EXPECT_EQ(42, GUIUtility::rootInstanceID());
        EXPECT_EQ(m_Skin->GetInstance(), GUI::skin().Get());
        EXPECT_FALSE(GUI::changed());
        Ref<NuvroEngine::GUILayoutGroup> root = GUILayoutUtility::current()->rootGroup;
        GUILayoutUtility::GetRect(10.0f, 10.0f, GUIStyle::none(), nullptr);
        ASSERT_EQ(1, root->entries->Count());
        const NuvroEngine::Rect unplaced{-5.0f, -5.0f, -5.0f, -5.0f};
        root->entries->operator[](0)->rect = unplaced;

        if (!c.placed)
            GUILayoutUtility::SelectCache(9, true);  // a window's cache left current
        Event::current()->set_type(c.endType);
        GUIUtility::EndGUI(1);
        EXPECT_EQ(root.Get(), GUILayoutUtility::current()->rootGroup.Get()) << "the root's cache is current again";
        const NuvroEngine::Rect rect = root->entries->operator[](0)->rect;
        EXPECT_EQ(c.placed, rect.x != unplaced.x && rect.width == 10.0f) << rect.x << " " << rect.width;
    }

    // Layout type 0 begins no layout: the cache of the previous root stays.
    Ref<NuvroEngine::GUILayoutGroup> before = GUILayoutUtility::current()->rootGroup;
    GUIUtility::BeginGUI(0, 43, 0);
    EXPECT_EQ(43, GUIUtility::rootInstanceID());
    EXPECT_EQ(before.Get(), GUILayoutUtility::current()->rootGroup.Get());
}

TEST_F(GUIUtilityTest, AControlHasOneStateObjectAtATimeAndAnotherClassReplacesIt)
{
    using GUIUtilityTestClasses::FirstState;
    using GUIUtilityTestClasses::SecondState;
    Ref<FirstState> first = GUIUtility::GetControlState<FirstState>(5);
    ASSERT_NE(nullptr, first.Get());
    EXPECT_EQ(first.Get(), GUIUtility::GetControlState<FirstState>(5).Get());
    EXPECT_NE(first.Get(), GUIUtility::GetControlState<FirstState>(6).Get()) << "one per control id";
    Ref<SecondState> second = GUIUtility::GetControlState<SecondState>(5);
    ASSERT_NE(nullptr, second.Get());
    EXPECT_EQ(second.Get(), GUIUtility::GetControlState<SecondState>(5).Get());
    Ref<FirstState> again = GUIUtility::GetControlState<FirstState>(5);
    EXPECT_NE(first.Get(), again.Get()) << "the first was replaced, so a new one is made";
}

TEST_F(GUIUtilityTest, GUICodeOutsideAPassRaises)
{
    EXPECT_FALSE(Raises(&GUIUtility::RequireInsideGUIPass));
    GetGUIStateForDisplay(0)->guiDepth = 0;
    EXPECT_TRUE(Raises(&GUIUtility::RequireInsideGUIPass));
    EXPECT_TRUE(Raises(+[] { GUI::set_skin(nullptr); })) << "the skin accessors check first";
}
} // namespace

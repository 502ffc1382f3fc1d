// Script events beyond delivery: key strings parsed into key-down events, equality and
// hashing by type, modifiers and key or mouse position, their text form; and the repeat
// button and groups of GUI on the real player loop.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUIScriptTestFixture.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"

namespace EventScriptTestClasses
{
using NuvroEngine::Rect;

// A repeat button at (10, 10, 100, 30) and, inside a group at (200, 200), a button at
// (0, 0, 20, 20) of the group.
class HeldAndGrouped : public NuvroEngine::NovaBehaviour
{
public:
    // The repeat button and the group are called in the same order whatever the event is, so their
    // control ids stay the same from pass to pass.
    void OnGUI()
    {
        using NuvroEngine::GUI;
        // Read before the button runs, because a button that takes a press or release calls Use on
        // the event, and the record would then no longer show which event came in.
        const int32_t type = int32_t(NuvroEngine::Event::current()->rawType());
        const bool held = GUI::DoRepeatButton(Rect{10.0f, 10.0f, 100.0f, 30.0f}, NuvroEngine::GUIContent::empty(), GUI::skin()->button(),
                                              NuvroEngine::FocusType::Passive);
        s_Held.push_back(std::pair{type, held});
        // Empty content with the none style makes the group a bare clip: it draws nothing and does
        // not claim the mouse, so the clicks counted below come from the button alone.
        GUI::BeginGroup(Rect{200.0f, 200.0f, 100.0f, 100.0f}, NuvroEngine::GUIContent::empty(), NuvroEngine::GUIStyle::none());
        if (GUI::Button(Rect{0.0f, 0.0f, 20.0f, 20.0f}, System::String::New("G")))
            ++m_GroupClicks;
        GUI::EndGroup();
    }
    // Has no initial value here; the group test sets it to 0 before each of its cases.
    int32_t m_GroupClicks;
    // Static, so it is shared by all instances and outlives them; a test has to clear it before
    // the frame it wants to look at.
    static inline std::vector<std::pair<int32_t, bool>> s_Held;
};

// OnGUI methods naming display 3, naming nothing, and inheriting display 3's.
class OnThirdDisplay : public NuvroEngine::NovaBehaviour
{
public:
    // The display is not named here but by the attribute given where the method is registered
    // below.
    virtual void OnGUI() {}
};
class OnNoDisplay : public NuvroEngine::NovaBehaviour
{
public:
    void OnGUI() {}
};
class OnThirdByBase : public OnThirdDisplay
{
public:
    // Carries no attribute of its own, so a mask found for it must come from the method it
    // overrides.
    void OnGUI() override {}
};
} // namespace EventScriptTestClasses

NUVRO_SCRIPT_CLASS(EventScriptTestClasses::HeldAndGrouped, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Tests", "HeldAndGrouped")
{
    c.Field("m_GroupClicks", &EventScriptTestClasses::HeldAndGrouped::m_GroupClicks);
    c.Method("OnGUI", &EventScriptTestClasses::HeldAndGrouped::OnGUI);
}

NUVRO_SCRIPT_CLASS(EventScriptTestClasses::OnThirdDisplay, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Tests", "OnThirdDisplay")
{
    // The attribute counts displays from 0, so 2 is the third display and its bit in the mask is 1
    // << 2 = 4.
    c.Method("OnGUI", &EventScriptTestClasses::OnThirdDisplay::OnGUI).Virtual().CustomAttribute<NuvroEngine::GUITargetAttribute>(int32_t(2));
}
NUVRO_SCRIPT_CLASS(EventScriptTestClasses::OnNoDisplay, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Tests", "OnNoDisplay")
{
    c.Method("OnGUI", &EventScriptTestClasses::OnNoDisplay::OnGUI);
}
// The parent given here is OnThirdDisplay and not NovaBehaviour, which gives the attribute lookup
// an overridden method to fall back to.
NUVRO_SCRIPT_CLASS(EventScriptTestClasses::OnThirdByBase, EventScriptTestClasses::OnThirdDisplay, "ScriptLoop.Tests.dll", "Tests", "OnThirdByBase")
{
    c.Method("OnGUI", &EventScriptTestClasses::OnThirdByBase::OnGUI).Virtual();
}

namespace
{
using EventScriptTestClasses::HeldAndGrouped;
using NuvroEngine::Event;
using NuvroEngine::EventType;
using ScriptRuntime::Ref;

using EventScriptTest = GUIScriptFixture;

Ref<Event> Parse(const char* key) { return Event::ParseKeyString(System::String::New(key)); }

TEST_F(EventScriptTest, AKeyStringGivesAKeyDownEventWithItsModifiersKeyCodeAndCharacter)
{
    // The errors column counts logged errors. Modifier bits add up: "^&left" is control 2, alt 4
    // and the function key bit 0x40, so 70. "A" gives the same event as "a", with no shift
    // implied. The joystick codes run in steps of 20 per joystick: JoystickButton19 is 349, and
    // joystick16button19 is 349 + 16 * 20 = 669.
    const struct
    {
        const char* key;
        int32_t modifiers, keyCode;
        char16_t character;
        int32_t errors;
    } cases[] = {
        {"", 0, 0, 0, 0},
        {"a", 0, 97, u'a', 0},
        {"A", 0, 97, u'a', 0},
        {"\u00C9", 0, 0xE9, u'\u00E9', 0},  // a letter beyond ASCII is lowered too
        {"#a", 1, 97, 0, 0},               // a modifier clears the character
        {"^&left", 2 | 4 | 0x40, 276, 0, 0},  // arrows are function keys
        {"%Return", 8, 13, u'\n', 0},
        {"space", 0, 32, u' ', 0},
        {"f12", 0x40, 293, 0, 0},
        {"keypad5", 0, 261, u'5', 0},
        {"#", 1, 0, 0, 1},                 // prefixes alone name no key
        {"nosuchkey", 0, 0, 0, 1},
        // Other names are the key code enumerators', ignoring case; the character stays 0.
        {"Alpha1", 0, 49, 0, 0},
        {"#uparrow", 1, 273, 0, 0},       // only the key-name table marks function keys
        {"LEFTSHIFT", 0, 304, 0, 0},
        {"keypadmultiply", 0, 268, 0, 0},
        {"mouse6", 0, 329, 0, 0},
        {"JoystickButton19", 0, 349, 0, 0},
        {"joystick16button19", 0, 669, 0, 0},
        {"none", 0, 0, 0, 0},
        {"a1", 0, 0, 0, 1},
        {"joystick17button0", 0, 0, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        // A new capture per case, so an error logged for one key is not counted against the next.
        LogCapture log;
        Ref<Event> event = Parse(c.key);
        // Holds for the failing keys too: they still give a key-down event, with key code 0, and
        // not a null reference.
        EXPECT_EQ(EventType::KeyDown, event->rawType());
        EXPECT_EQ(c.modifiers, event->modifiers());
        EXPECT_EQ(c.keyCode, event->keyCode());
        EXPECT_EQ(int32_t(c.character), int32_t(event->character()));
        EXPECT_EQ(c.errors, log.CountOfType(kLogTypeError));
    }
    LogCapture log;
    // The prefix is stripped before the lookup, so the name is searched for without its '&'.
    Parse("&nosuchkey");
    EXPECT_TRUE(log.Contains("nosuchkey")) << "the error names what was not found";
}

TEST_F(EventScriptTest, EventsAreEqualByTypeModifiersAndKeyAndHashWithTheCapsLockBit)
{
    Ref<Event> a = Parse("a");
    Ref<Event> capsA = Parse("a");
    // 0x20 is the caps lock bit, the one modifier that Equals leaves out.
    capsA->set_modifiers(0x20);
    Ref<Event> shiftA = Parse("#a");
    Ref<Event> b = Parse("b");
    EXPECT_TRUE(a->Equals(Parse("a")));
    EXPECT_TRUE(a->Equals(capsA)) << "caps lock is ignored";
    EXPECT_NE(a->GetHashCode(), capsA->GetHashCode()) << "but hashed";
    EXPECT_FALSE(a->Equals(shiftA));
    EXPECT_FALSE(a->Equals(b));
    EXPECT_FALSE(a->Equals(nullptr));
    // An object of another class is unequal and must not be read as an event.
    EXPECT_FALSE(a->Equals(System::String::New("a")));
    EXPECT_EQ(97 * 37, a->GetHashCode());
    // 97 * 37 is 3589, which is odd, so setting bit 0 changes nothing: "a" and "#a" share a hash
    // although they are not equal. That is a permitted collision, and Equals tells them apart.
    EXPECT_EQ((97 * 37) | 1, shiftA->GetHashCode());

    // Mouse events compare positions; other events only equal themselves.
    auto mouse = [](EventType type) {
        auto event = ScriptRuntime::New<Event>();
        event->set_type(type);
        return event;
    };
    // Neither event was given a position, so both are at (0, 0) and the type alone decides.
    EXPECT_TRUE(mouse(EventType::MouseDown)->Equals(mouse(EventType::MouseDown)));
    EXPECT_FALSE(mouse(EventType::MouseDown)->Equals(mouse(EventType::MouseUp)));
    EXPECT_EQ(0, mouse(EventType::MouseDown)->GetHashCode()) << "the hash of (0, 0) is 0, times 37";
    Ref<Event> repaint = mouse(EventType::Repaint);
    EXPECT_FALSE(repaint->Equals(mouse(EventType::Repaint)));
    EXPECT_TRUE(repaint->Equals(repaint));
    // With neither a key nor a position to go by, the hash is the bare factor 37; the type's own
    // number, 7, does not enter it.
    EXPECT_EQ(37, repaint->GetHashCode());
}

TEST_F(EventScriptTest, TheTextFormNamesTheTypeAndWhatTellsTheEventApart)
{
    // Searches for parts instead of comparing the whole text, so the wording around the type and
    // key code may change.
    const std::string key = Parse("a")->ToString()->ToUtf8();
    for (const char* part : {"KeyDown", "97"})
        EXPECT_NE(std::string::npos, key.find(part)) << key;
    auto repaint = ScriptRuntime::New<Event>();
    repaint->set_type(EventType::Repaint);
    EXPECT_EQ("Repaint", repaint->ToString()->ToUtf8());
}

TEST_F(EventScriptTest, ARepeatButtonIsHeldFromAPressInsideAndAnswersItsReleaseInside)
{
    AddScript<HeldAndGrouped>("held");
    m_Loop.Frame();
    const struct
    {
        float upX;
        bool released;
    } cases[] = {{20.0f, true}, {300.0f, false}};
    // The button spans x from 10 to 110, so a release at 20 is inside and one at 300 is outside; y
    // stays at 20, inside its 10 to 40.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.upX);
        // Drops whatever is still queued, so that the count of 0 below speaks for this press
        // alone.
        GetGUIEventManager().ClearEvents();
        Queue(kGUIMouseDown, 20.0f, 20.0f);
        m_Loop.Frame();
        EXPECT_NE(0, HotControl()) << "a press inside holds it";
        EXPECT_EQ(0u, GetGUIEventManager().GetEventCount());
        // Cleared between press and release, so the last entry is sure to come from the release
        // frame.
        HeldAndGrouped::s_Held.clear();
        Queue(kGUIMouseUp, c.upX, 20.0f);
        m_Loop.Frame();
        // The hold ends wherever the mouse is let go; the position decides just the button's
        // answer.
        EXPECT_EQ(0, HotControl());
        ASSERT_FALSE(HeldAndGrouped::s_Held.empty());
        EXPECT_EQ(int32_t(kGUIMouseUp), HeldAndGrouped::s_Held.back().first);
        EXPECT_EQ(c.released, HeldAndGrouped::s_Held.back().second);
    }
}

TEST_F(EventScriptTest, AButtonInsideAGroupIsInTheGroupsCoordinates)
{
    NovaBehaviour* behaviour = AddScript<HeldAndGrouped>("grouped");
    m_Loop.Frame();
    HeldAndGrouped& script = ScriptOf<HeldAndGrouped>(behaviour);
    // The group starts at (200, 200), so a click at 205 is at 5 inside it and hits the 20 wide
    // button, while one at 5 is at -195 and misses. A button placed in screen coordinates would
    // swap the two results.
    for (const auto& [x, clicks] : {std::pair{205.0f, 1}, std::pair{5.0f, 0}})
    {
        SCOPED_TRACE(x);
        script.m_GroupClicks = 0;
        GetGUIEventManager().ClearEvents();
        // Press and release are queued for one frame; a click needs both, since the press grabs
        // the mouse and the release is what answers true.
        Queue(kGUIMouseDown, x, x);
        Queue(kGUIMouseUp, x, x);
        m_Loop.Frame();
        EXPECT_EQ(clicks, script.m_GroupClicks);
        EXPECT_EQ(0u, GetGUIStateForDisplay(0)->clipState.GetCount()) << "the group's clip is popped";
    }
}
TEST_F(EventScriptTest, AGUIMethodsTargetAttributeNamesTheDisplaysItDrawsOn)
{
    using NuvroEngine::GUITargetAttribute;
    auto typeOf = [](ScriptRuntime::Class* klass) {
        return Ref<System::Type>(static_cast<System::Type*>(ScriptRuntime::GetTypeObject(klass)));
    };
    // The mask has one bit per display. Where no attribute is found the answer is -1, which has
    // all bits set, and a missing method or class gives the same without raising.
    const struct
    {
        const char* name;
        ScriptRuntime::Class* klass;
        const char* method;
        int32_t mask;
    } cases[] = {
        {"its own attribute", ScriptRuntime::ClassOf<EventScriptTestClasses::OnThirdDisplay>(), "OnGUI", 4},
        {"the overridden method's", ScriptRuntime::ClassOf<EventScriptTestClasses::OnThirdByBase>(), "OnGUI", 4},
        {"no attribute", ScriptRuntime::ClassOf<EventScriptTestClasses::OnNoDisplay>(), "OnGUI", -1},
        {"no such method", ScriptRuntime::ClassOf<EventScriptTestClasses::OnNoDisplay>(), "Update", -1},
        {"no class", nullptr, "OnGUI", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.mask, GUITargetAttribute::GetGUITargetAttrValue(typeOf(c.klass), System::String::New(c.method))) << c.name;
}
} // namespace

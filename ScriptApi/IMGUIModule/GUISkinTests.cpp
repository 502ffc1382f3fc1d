// Skins find their styles by name ignoring case, custom styles shadowing built-in ones,
// and answer the error style for a name they lack; a style keeps one handle per state and
// offset it hands out; the frame's entry points call the handlers scripts install.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/CoreModule/RectOffset.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/IMGUIModule/GUIScriptTestFixture.h"
#include "ScriptApi/IMGUIModule/GUISettings.h"
#include "ScriptApi/IMGUIModule/GUISkin.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"
#include "ScriptApi/TextRenderingModule/Font.h"

namespace GUISkinTestClasses
{
// The handlers that count are plain functions without captures, so the counters have to live
// outside the test. They keep their values between tests, and the test using them sets them to
// zero first.
inline int32_t s_Taken = 0;
inline int32_t s_Released = 0;

// Takes the mouse on a press and lets it go on the release.
class CaptureUser : public NuvroEngine::NovaBehaviour
{
public:
    // Runs for each event of a pass, so events other than a press or a release must leave the hot
    // control alone; otherwise the counts of taken and released captures would be off.
    void OnGUI()
    {
        const NuvroEngine::EventType type = NuvroEngine::Event::current()->type();
        if (type == NuvroEngine::EventType::MouseDown)
            NuvroEngine::GUIUtility::set_hotControl(42);
        else if (type == NuvroEngine::EventType::MouseUp)
            NuvroEngine::GUIUtility::set_hotControl(0);
    }
};
} // namespace GUISkinTestClasses

NUVRO_SCRIPT_CLASS(GUISkinTestClasses::CaptureUser, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Tests", "CaptureUser")
{
    // The method is registered by name, as the class has no other tie to the GUI's calls.
    c.Method("OnGUI", &GUISkinTestClasses::CaptureUser::OnGUI);
}

namespace
{
using NuvroEngine::GUISkin;
using NuvroEngine::GUIStyle;
using NuvroEngine::GUIUtility;
using ScriptRuntime::Ref;

class GUISkinTest : public GUIScriptFixture
{
protected:
    // Makes a style that differs from a new one only by its name, which is all the cache looks at.
    static Ref<GUIStyle> Named(const char* name)
    {
        auto style = ScriptRuntime::New<GUIStyle>();
        style->set_name(System::String::New(name));
        return style;
    }
    static Ref<System::String> Text(const char* text) { return System::String::New(text); }
};

// The cases compare pointers, not names, so they tell a custom style from the built-in one it
// shadows.
TEST_F(GUISkinTest, StylesAreFoundByNameIgnoringCaseAndACustomStyleShadowsABuiltInOne)
{
    GUISkin& skin = Skin();
    // Taken before the custom styles are set, so that the end of the test can show the property
    // still answers the same object.
    Ref<GUIStyle> builtInButton = skin.button();
    Ref<GUIStyle> customButton = Named("Button");
    Ref<GUIStyle> fancy = Named("Fancy");
    auto custom = ScriptRuntime::NewArray<Ref<GUIStyle>>(3);
    (*custom.Get())[0] = customButton;
    (*custom.Get())[2] = fancy;  // the empty slot between is skipped
    // Has to follow the filling of the slots, because the setter builds the cache from what the
    // array holds at that moment.
    skin.set_customStyles(custom);

    // The raw pointers are backed by the skin and the local references, which hold the styles
    // until the test ends.
    const struct
    {
        const char* name;
        GUIStyle* expected;
    } cases[] = {
        {"button", customButton.Get()},
        {"BUTTON", customButton.Get()},
        {"fancy", fancy.Get()},
        {"Label", skin.label().Get()},
        {"horizontalScrollbarThumb", skin.horizontalScrollbarThumb().Get()},
        {"verticalscrollbarupbutton", skin.verticalScrollbarUpButton().Get()},
        {"scrollview", skin.scrollView().Get()},
        {"Missing", nullptr},
    };
    for (const auto& c : cases)
    {
        // Names the failing case in the output, since the loop reports the same line for each of
        // them.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, skin.FindStyle(Text(c.name)).Get());
    }
    EXPECT_EQ(builtInButton.Get(), skin.button().Get()) << "the property keeps the built-in style";
    EXPECT_EQ("label", skin.label()->name()->ToUtf8()) << "built-in styles are named after their keys";

    // An unknown name warns and answers the error style, which stretches in height.
    LogCapture log;
    // The capture starts just before this call, so the counts below belong to this lookup alone.
    Ref<GUIStyle> missing = skin.GetStyle(Text("Missing"));
    EXPECT_EQ(GUISkin::error().Get(), missing.Get());
    EXPECT_TRUE(missing->stretchHeight());
    EXPECT_EQ(1, log.CountOfType(kLogTypeWarning));
    // Checks that the warning quotes the name that was asked for.
    EXPECT_EQ(1, log.Count("Missing"));
    // The same call with a known name answers the style itself and not the error style.
    EXPECT_EQ(customButton.Get(), skin.GetStyle(Text("button")).Get());

    // The walk gives each name's style once, in the order entered: the custom button in
    // the built-in one's place, the other custom style last.
    std::vector<std::string> names;
    Ref<GUISkin::StyleEnumerator> walk = skin.GetEnumerator();
    while (walk->MoveNext())
        names.push_back(walk->Current()->name()->ToUtf8());
    // Twenty built-in entries plus "Fancy" make 21. The custom "Button" adds none, as it replaces
    // the value under an existing key, and the empty slot adds none either.
    ASSERT_EQ(21u, names.size());
    EXPECT_EQ("box", names[0]);
    // The capital letter shows that this is the custom style, standing at the built-in button's
    // place.
    EXPECT_EQ("Button", names[1]);
    EXPECT_EQ("window", names[4]) << "window is entered after label";
    EXPECT_EQ("scrollview", names[19]);
    EXPECT_EQ("Fancy", names[20]);
    // Asking again after the end still answers false and does not start the walk over.
    EXPECT_FALSE(walk->MoveNext());
}

// Follows one skin from its creation through a missing custom array to its destruction.
TEST_F(GUISkinTest, ANewSkinHasOneEmptyCustomSlotAndMakesEveryBuiltInStyleForItsCache)
{
    Ref<GUISkin> skin = NuvroEngine::ScriptableObject::CreateInstance<GUISkin>();
    ASSERT_NE(nullptr, skin.Get());
    EXPECT_NE(nullptr, skin->m_Settings.Get()) << "made with the skin";
    ASSERT_NE(nullptr, skin->customStyles().Get());
    EXPECT_EQ(1, skin->customStyles()->Length());
    EXPECT_EQ(nullptr, (*skin->customStyles().Get())[0].Get());
    {
        LogCapture log;
        skin->BuildStyleCache();
        // The empty custom slot is passed over without an error.
        EXPECT_EQ(0, log.CountOfType(kLogTypeError));
    }
    // Nothing assigned a text area to this skin, so the style can only have been made for the
    // cache.
    EXPECT_NE(nullptr, skin->textArea().Get());
    EXPECT_EQ(skin->window().Get(), skin->FindStyle(Text("window")).Get());

    // Without a custom array the built-in styles are still found; a message says why
    // custom ones are not.
    {
        LogCapture log;
        // The setter runs Apply, which logs one plain message for the null array and still builds
        // the cache, as the box lookup below confirms.
        skin->set_customStyles(nullptr);
        EXPECT_EQ(1, log.CountOfType(kLogTypeLog));
    }
    EXPECT_EQ(skin->box().Get(), skin->FindStyle(Text("box")).Get());

    // A destroyed skin finds nothing and says so.
    NuvroEngine::Object::DestroyImmediate(skin.Get());
    // Starts after the destruction, so the single error counted is the one FindStyle logs. The
    // local reference still holds the script object, which is why the call can be made at all.
    LogCapture log;
    EXPECT_EQ(nullptr, skin->FindStyle(Text("box")).Get());
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
}

// Handles are compared by address: asking twice has to give the same object, and assigning must
// change what that object reads, not replace it.
TEST_F(GUISkinTest, AStyleHandsOutOneHandlePerStateAndOffsetThatFollowsWhatIsAssigned)
{
    auto style = ScriptRuntime::New<GUIStyle>();
    Ref<NuvroEngine::RectOffset> margin = style->margin();
    EXPECT_EQ(margin.Get(), style->margin().Get());
    // The handle was taken before this assignment, yet it reads 1 and 4 afterwards, so the values
    // went into the style and the new RectOffset did not take the handle's place.
    style->set_margin(ScriptRuntime::New<NuvroEngine::RectOffset>(1, 2, 3, 4));
    EXPECT_EQ(margin.Get(), style->margin().Get());
    EXPECT_EQ(1, margin->left());
    EXPECT_EQ(4, margin->bottom());
    style->set_padding(ScriptRuntime::New<NuvroEngine::RectOffset>(5, 6, 7, 8));
    // The horizontal padding is left plus right: 5 + 6 = 11.
    EXPECT_EQ(11, style->padding()->horizontal());

    Ref<NuvroEngine::GUIStyleState> normal = style->normal();
    EXPECT_EQ(normal.Get(), style->normal().Get());
    // Each state has a handle of its own, even on one style.
    EXPECT_NE(normal.Get(), style->active().Get());
    EXPECT_EQ(style.Get(), normal->m_SourceStyle.Get()) << "the view keeps its style's record alive";
    EXPECT_EQ(nullptr, normal->background().Get());

    // A state of its own owns a record of its own.
    auto own = ScriptRuntime::New<NuvroEngine::GUIStyleState>();
    // A state made by itself has a record but no source style, in contrast to the view above,
    // which leans on its style.
    EXPECT_NE(nullptr, own->m_Ptr);
    EXPECT_EQ(nullptr, own->m_SourceStyle.Get());
    // Setting a colour must work on such a state too, and leaves its background unset.
    own->set_textColor(NuvroEngine::Color{0.5f, 0.5f, 0.5f, 1.0f});
    EXPECT_EQ(nullptr, own->background().Get());
}

// Both halves expect exactly one logged error and a usable style in place of null.
TEST_F(GUISkinTest, ACopyOfNullAndANameWithoutASkinFallBackToTheErrorStyle)
{
    {
        LogCapture log;
        // The null is passed as a typed reference, so that it is taken as the style to copy.
        auto copy = ScriptRuntime::New<GUIStyle>(Ref<GUIStyle>());
        EXPECT_EQ(1, log.CountOfType(kLogTypeError));
        EXPECT_EQ(GUISkin::error()->name()->ToUtf8(), copy->name()->ToUtf8());
        // Only the name is shared: the copy has a record of its own, so changing it cannot alter
        // the error style that other callers receive.
        EXPECT_NE(copy->m_Ptr, GUISkin::error()->m_Ptr);
    }
    {
        LogCapture log;
        // Must come before the repaint below, which makes a skin current and would let "button" be
        // found.
        EXPECT_EQ(GUISkin::error().Get(), GUIStyle::op_Implicit(Text("button")).Get()) << "no pass has made a skin current yet";
        EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    }
    // The repaint needs a script with an OnGUI to run a pass; what that script does with the mouse
    // plays no part here.
    AddScript<GUISkinTestClasses::CaptureUser>("capture");
    GetIMGUIModule()->GetManager().RepaintDisplay(0);
    EXPECT_EQ(Skin().label().Get(), GUIStyle::op_Implicit(Text("LABEL")).Get()) << "the pass made the default skin current";
}

// Goes through the handlers of GUIUtility one kind at a time, first with none installed, then with
// one or two.
TEST_F(GUISkinTest, TheFramesEntryPointsCallTheInstalledHandlersAndAnswerTheLastOnesResult)
{
    using GUISkinTestClasses::s_Released;
    using GUISkinTestClasses::s_Taken;
    s_Taken = s_Released = 0;
    EXPECT_FALSE(GUIUtility::ProcessEvent(1, System::IntPtr{nullptr})) << "no handler";
    EXPECT_FALSE(GUIUtility::EndContainerGUIFromException(nullptr));

    // The unary plus turns the lambda into a plain function pointer, which is what the delegate is
    // built from.
    GUIUtility::onCaptureTaken().Add(ScriptRuntime::Delegate<void()>(+[] { ++s_Taken; }));
    GUIUtility::onCaptureReleased().Add(ScriptRuntime::Delegate<void()>(+[] { ++s_Released; }));
    AddScript<GUISkinTestClasses::CaptureUser>("capture");
    // Drops events queued earlier, so that the frame handles just the press and release below and
    // each counter ends at 1.
    GetGUIEventManager().ClearEvents();
    Queue(kGUIMouseDown, 10.0f, 10.0f);
    Queue(kGUIMouseUp, 10.0f, 10.0f);
    m_Loop.Frame();
    EXPECT_EQ(1, s_Taken);
    EXPECT_EQ(1, s_Released);

    // A static is within reach of the lambda without a capture. It is initialised only once per
    // process, so it is also set to zero by assignment.
    static int32_t s_Changed = 0;
    s_Changed = 0;
    GUIUtility::onGUIChanged().Add(ScriptRuntime::Delegate<void()>(+[] { ++s_Changed; }));
    GUIUtility::MarkGUIChanged();
    EXPECT_EQ(1, s_Changed);

    GUIUtility::eventProcessor().push_back(ScriptRuntime::Delegate<bool(int32_t, System::IntPtr)>(+[](int32_t, System::IntPtr) { return true; }));
    EXPECT_TRUE(GUIUtility::ProcessEvent(1, System::IntPtr{nullptr}));
    // Two handlers are now installed. For event 1 the first answers true and the second false, and
    // the result is false; for event 7 the second answers true. An answer that accepted any
    // handler's true would fail the first check.
    GUIUtility::eventProcessor().push_back(ScriptRuntime::Delegate<bool(int32_t, System::IntPtr)>(+[](int32_t id, System::IntPtr) { return id == 7; }));
    EXPECT_FALSE(GUIUtility::ProcessEvent(1, System::IntPtr{nullptr})) << "the last handler's answer";
    EXPECT_TRUE(GUIUtility::ProcessEvent(7, System::IntPtr{nullptr}));
    GUIUtility::containerExceptionHandler().push_back(
        ScriptRuntime::Delegate<bool(Ref<System::Exception>)>(+[](Ref<System::Exception> exception) { return exception.Get() != nullptr; }));
    // The handler answers true only for a real exception, so this also shows that the exception
    // reaches it.
    EXPECT_TRUE(GUIUtility::EndContainerGUIFromException(ScriptRuntime::CreateCorlibException("System", "Exception", "thrown")));

    // The handlers are held by GUIUtility and not by the test, so without this they would also run
    // in later tests of the same process.
    GUIUtility::onCaptureTaken().Clear();
    GUIUtility::onCaptureReleased().Clear();
    GUIUtility::onGUIChanged().Clear();
    GUIUtility::eventProcessor().clear();
    GUIUtility::containerExceptionHandler().clear();
}

// A fake records each font handed over as the default, so the test can count the calls as well as
// check the fonts.
TEST_F(GUISkinTest, ANewSkinsSettingsStartAtTheirDefaultsAndOnlyTheCurrentSkinsFontBecomesTheDefault)
{
    using NuvroEngine::Color;
    // Static so that the fake's lambda can reach it without a capture, and cleared because it
    // outlives the test.
    static std::vector<ScriptRuntime::Object*> s_DefaultFonts;
    s_DefaultFonts.clear();
    ScriptRuntime::FakeInternalCalls fakes;
    // Installed before the skin is made, so that any call made while creating it is recorded as
    // well.
    fakes.Add<void(ScriptRuntime::Object*)>("NuvroEngine.GUIStyle::SetDefaultFont", [](ScriptRuntime::Object* font) { s_DefaultFonts.push_back(font); })
        .Static();
    fakes.Add<void(ScriptRuntime::Object*, ScriptRuntime::Object*)>("NuvroEngine.Font::Internal_CreateFont(NuvroEngine.Font,System.String)").Static();

    Ref<GUISkin> skin = NuvroEngine::ScriptableObject::CreateInstance<GUISkin>();
    ASSERT_NE(nullptr, skin.Get());
    NuvroEngine::GUISettings& settings = *skin->settings().Get();
    EXPECT_TRUE(settings.doubleClickSelectsWord());
    EXPECT_TRUE(settings.tripleClickSelectsLine());
    const Color cursor = settings.cursorColor();
    EXPECT_EQ((std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}), (std::vector<float>{cursor.r, cursor.g, cursor.b, cursor.a}));
    // The field keeps its negative mark while the getter below answers 2.0, which shows that the
    // fallback is not written back.
    EXPECT_EQ(-1.0f, settings.m_CursorFlashSpeed);
    EXPECT_EQ(2.0f, settings.cursorFlashSpeed()) << "the platform's blink period";
    const Color selection = settings.selectionColor();
    EXPECT_EQ((std::vector<float>{0.5f, 0.5f, 1.0f, 1.0f}), (std::vector<float>{selection.r, selection.g, selection.b, selection.a}));

    auto font = ScriptRuntime::New<NuvroEngine::Font>();
    skin->set_font(font);
    // The font is stored in the skin all the same: MakeCurrent hands it over below.
    EXPECT_TRUE(s_DefaultFonts.empty()) << "a skin that is not current leaves the default font";
    skin->MakeCurrent();
    // Making the skin current passes its font on once.
    ASSERT_EQ(1u, s_DefaultFonts.size());
    EXPECT_EQ(font.Get(), s_DefaultFonts[0]);
    auto other = ScriptRuntime::New<NuvroEngine::Font>();
    skin->set_font(other);
    ASSERT_EQ(2u, s_DefaultFonts.size());
    EXPECT_EQ(other.Get(), s_DefaultFonts[1]) << "the current skin's font changes the default at once";
    // The fixture's own skin is not the current one, so giving it a font leaves the count at 2.
    Skin().set_font(font);
    EXPECT_EQ(2u, s_DefaultFonts.size());
    NuvroEngine::Object::DestroyImmediate(skin.Get());
}
} // namespace

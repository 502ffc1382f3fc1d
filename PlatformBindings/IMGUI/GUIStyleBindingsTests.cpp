/*
 * Exercises the style calls the way script code reaches them: a call is looked up by its
 * registered name and run on small script objects that carry a record's address or a handle. The
 * fixture starts the script runtime and the GUI states, registers the calls and notes how many
 * records are alive. Tests must therefore destroy the styles and stand-alone states they make, or
 * the count checked at teardown fails.
 */
#include "PlatformBindings/IMGUI/GUIStyleBindings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyleHandles.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace GUIStyleBindingsTestClasses
{
// A script style, style state or rectangle offset: its first field holds its record's
// address or its handle.
class HandleHolder : public ScriptRuntime::Object
{
public:
    // Must stay the first field, as the calls read the word right behind the object header.
    void* m_Ptr;
};
} // namespace GUIStyleBindingsTestClasses

NUVRO_SCRIPT_CLASS(GUIStyleBindingsTestClasses::HandleHolder, ScriptRuntime::Object, "Tests.dll", "Tests", "GUIStyleBindingsHandleHolder")
{
    c.Field("m_Ptr", &GUIStyleBindingsTestClasses::HandleHolder::m_Ptr);
}

namespace
{
using StyleArgument = ScriptRuntime::Object*;
using HandleHolder = GUIStyleBindingsTestClasses::HandleHolder;

class GUIStyleBindingsTest : public ::testing::Test
{
protected:
    // Hooks, domain and GUI states come first, since the calls work on them. The RectOffset calls
    // are registered too, because the tests reach offset views through them.
    void SetUp() override
    {
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("GUI Style Binding Tests");
        CreateGUIStates();
        RegisterGUIStyleInternalCalls();
        RegisterRectOffsetInternalCalls();
        // Taken as a baseline, so records that already existed do not count against a test.
        m_Live = GUIStyleHandles::GetLiveCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(m_Live, GUIStyleHandles::GetLiveCount()) << "every record made was destroyed";
        // The rest undoes the setup in reverse, with the hooks removed last.
        DestroyGUIStates();
        ResetEternalGUIState();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }
    template<typename F>
    static F* Call(const char* name)
    {
        F* function = ScriptRuntime::FindInternalCall<F>(name);
        // An ASSERT cannot be used in a function that returns a value, so a missing call is only
        // noted here; the tests check HasFailure before they use the pointers.
        EXPECT_NE(nullptr, function) << name;
        return function;
    }
    // A script object holding the handle.
    static ScriptRuntime::Ref<HandleHolder> Hold(System::IntPtr handle)
    {
        // The holder stores the value without owning it, so letting go of the holder destroys no
        // record.
        ScriptRuntime::Ref<HandleHolder> holder = ScriptRuntime::New<HandleHolder>();
        holder->m_Ptr = handle.m_value;
        return holder;
    }
    static std::string RaisedBy(const std::function<void()>& body)
    {
        // Turns a raised script exception into its class name for comparing; an exception of
        // another type is not caught.
        try
        {
            body();
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            return ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
        }
        return "";
    }

    int32_t m_Live = 0;
};

TEST_F(GUIStyleBindingsTest, ANewStyleReadsItsDefaultsAndDiesWithItsRecord)
{
    auto* create = Call<System::IntPtr(StyleArgument)>("NuvroEngine.GUIStyle::Internal_Create");
    auto* destroy = Call<void(System::IntPtr)>("NuvroEngine.GUIStyle::Internal_Destroy");
    auto* name = Call<System::String*(StyleArgument)>("NuvroEngine.GUIStyle::get_name");
    auto* imagePosition = Call<int32_t(StyleArgument)>("NuvroEngine.GUIStyle::get_imagePosition");
    auto* wordWrap = Call<bool(StyleArgument)>("NuvroEngine.GUIStyle::get_wordWrap");
    auto* setWordWrap = Call<void(StyleArgument, bool)>("NuvroEngine.GUIStyle::set_wordWrap");
    auto* fixedWidth = Call<float(StyleArgument)>("NuvroEngine.GUIStyle::get_fixedWidth");
    auto* fixedHeight = Call<float(StyleArgument)>("NuvroEngine.GUIStyle::get_fixedHeight");
    auto* stretchWidth = Call<bool(StyleArgument)>("NuvroEngine.GUIStyle::get_stretchWidth");
    auto* stretchHeight = Call<bool(StyleArgument)>("NuvroEngine.GUIStyle::get_stretchHeight");
    auto* font = Call<ScriptingObjectPtr(StyleArgument)>("NuvroEngine.GUIStyle::get_font");
    auto* statePtr = Call<System::IntPtr(StyleArgument, int32_t)>("NuvroEngine.GUIStyle::GetStyleStatePtr");
    auto* background = Call<ScriptingObjectPtr(StyleArgument)>("NuvroEngine.GUIStyleState::get_background");
    ASSERT_FALSE(HasFailure());

    ScriptRuntime::Ref<HandleHolder> style = Hold(create(nullptr));
    ScriptRuntime::Ref<System::String> read(name(style.Get()));
    EXPECT_EQ("", read->ToUtf8());
    EXPECT_EQ(0, imagePosition(style.Get()));
    EXPECT_FALSE(wordWrap(style.Get()));
    EXPECT_EQ(0.0f, fixedWidth(style.Get()));
    EXPECT_EQ(0.0f, fixedHeight(style.Get()));
    EXPECT_TRUE(stretchWidth(style.Get()));
    EXPECT_FALSE(stretchHeight(style.Get()));
    EXPECT_EQ(nullptr, font(style.Get()));
    // Each state view must resolve, since a dead one would raise, and none has a background by
    // default.
    for (int32_t i = 0; i < kGUIStyleStateCount; ++i)
    {
        ScriptRuntime::Ref<HandleHolder> state = Hold(statePtr(style.Get(), i));
        EXPECT_EQ(nullptr, background(state.Get())) << i;
    }
    setWordWrap(style.Get(), true);
    EXPECT_TRUE(wordWrap(style.Get()));

    // Taken while the style lives, so that the later check has a view that was once valid.
    ScriptRuntime::Ref<HandleHolder> hover = Hold(statePtr(style.Get(), 1));
    // Valid indices run from 0 to 7, so 8 is the first one outside.
    EXPECT_EQ("System.ArgumentException", RaisedBy([&] { statePtr(style.Get(), 8); })) << "only eight states";
    destroy(System::IntPtr{style->m_Ptr});
    // A null address matches no live record, so this must change nothing, the live count included.
    destroy(System::IntPtr{nullptr});
    // The holder still carries the old address; the lookup among live records is what notices that
    // the record is gone.
    EXPECT_EQ("System.ArgumentNullException", RaisedBy([&] { wordWrap(style.Get()); })) << "the record is gone";
    EXPECT_EQ("System.ArgumentNullException", RaisedBy([&] { background(hover.Get()); })) << "and every view with it";
    EXPECT_EQ("System.ArgumentNullException", RaisedBy([&] { name(nullptr); }));
}

// Checks that a view reaches one part of one style, that offsets are copied by value and that a
// copied style keeps its own name.
TEST_F(GUIStyleBindingsTest, StateAndOffsetViewsWriteIntoTheirOwnPartOnly)
{
    auto* create = Call<System::IntPtr(StyleArgument)>("NuvroEngine.GUIStyle::Internal_Create");
    auto* copy = Call<System::IntPtr(StyleArgument, StyleArgument)>("NuvroEngine.GUIStyle::Internal_Copy");
    auto* destroy = Call<void(System::IntPtr)>("NuvroEngine.GUIStyle::Internal_Destroy");
    auto* setName = Call<void(StyleArgument, System::String*)>("NuvroEngine.GUIStyle::set_name");
    auto* name = Call<System::String*(StyleArgument)>("NuvroEngine.GUIStyle::get_name");
    auto* statePtr = Call<System::IntPtr(StyleArgument, int32_t)>("NuvroEngine.GUIStyle::GetStyleStatePtr");
    auto* offsetPtr = Call<System::IntPtr(StyleArgument, int32_t)>("NuvroEngine.GUIStyle::GetRectOffsetPtr");
    auto* assignOffset = Call<void(StyleArgument, int32_t, System::IntPtr)>("NuvroEngine.GUIStyle::AssignRectOffset");
    auto* setTextColor = Call<void(StyleArgument, const ColorRGBAf*)>("NuvroEngine.GUIStyleState::set_textColor_Injected");
    auto* setLeft = Call<void(StyleArgument, int32_t)>("NuvroEngine.RectOffset::set_left");
    auto* getLeft = Call<int32_t(StyleArgument)>("NuvroEngine.RectOffset::get_left");
    ASSERT_FALSE(HasFailure());

    ScriptRuntime::Ref<HandleHolder> style = Hold(create(nullptr));
    ScriptRuntime::Ref<HandleHolder> hover = Hold(statePtr(style.Get(), 1));
    const ColorRGBAf red{1.0f, 0.0f, 0.0f, 1.0f};
    setTextColor(hover.Get(), &red);
    // Reads the record directly, past the script calls. The reference is valid only until the
    // style is destroyed below.
    const GUIStyle& record = *GUIStyleHandles::FindStyle(style->m_Ptr);
    EXPECT_EQ(1.0f, record.m_Hover.m_TextColor.r);
    EXPECT_EQ(0.0f, record.m_Normal.m_TextColor.r);

    ScriptRuntime::Ref<HandleHolder> overflow = Hold(offsetPtr(style.Get(), 3));
    // The call gets a handle and not an address here, so this works only through the resolver that
    // the style registration installs.
    setLeft(overflow.Get(), 7);
    EXPECT_EQ(7, record.m_Overflow.m_Left) << "a script offset over a view writes into the style";
    EXPECT_EQ(7, getLeft(overflow.Get()));
    EXPECT_EQ(0, record.m_Border.m_Left);

    ScriptRuntime::Ref<HandleHolder> other = Hold(create(nullptr));
    // The source is the overflow handle of the first style and the target is the padding, index 2,
    // of the second, so the left value 7 crosses from one to the other.
    assignOffset(other.Get(), 2, System::IntPtr{overflow->m_Ptr});
    const GUIStyle& otherRecord = *GUIStyleHandles::FindStyle(other->m_Ptr);
    EXPECT_EQ(7, otherRecord.m_Padding.m_Left);
    EXPECT_EQ(0, otherRecord.m_Margin.m_Left);
    EXPECT_EQ(0, otherRecord.m_Overflow.m_Left) << "only the padding changes";

    ScriptRuntime::Ref<System::String> longName = System::String::New("a style name of some length");
    setName(style.Get(), longName.Get());
    // The second argument is the source; the receiver is ignored. Renaming the source to "x"
    // afterwards must leave the copy's long name as it was.
    ScriptRuntime::Ref<HandleHolder> copied = Hold(copy(style.Get(), style.Get()));
    ScriptRuntime::Ref<System::String> shortName = System::String::New("x");
    setName(style.Get(), shortName.Get());
    ScriptRuntime::Ref<System::String> copiedName(name(copied.Get()));
    EXPECT_EQ("a style name of some length", copiedName->ToUtf8());

    destroy(System::IntPtr{style->m_Ptr});
    // The raise comes from the RectOffset call, whose resolver no longer finds the handle.
    EXPECT_EQ("System.ArgumentNullException", RaisedBy([&] { getLeft(overflow.Get()); })) << "an offset view dies with its style";
    // The second style and the copy are records of their own and outlive the first, so each needs
    // its own destroy.
    destroy(System::IntPtr{other->m_Ptr});
    destroy(System::IntPtr{copied->m_Ptr});
}

TEST_F(GUIStyleBindingsTest, MeasuringTooltipsAndStandAloneStates)
{
    auto* create = Call<System::IntPtr(StyleArgument)>("NuvroEngine.GUIStyle::Internal_Create");
    auto* destroy = Call<void(System::IntPtr)>("NuvroEngine.GUIStyle::Internal_Destroy");
    auto* setFixedWidth = Call<void(StyleArgument, float)>("NuvroEngine.GUIStyle::set_fixedWidth");
    auto* minMax = Call<void(StyleArgument, ScriptingObjectPtr, Vector2f*)>("NuvroEngine.GUIStyle::Internal_CalcMinMaxWidth_Injected");
    auto* offsetPtr = Call<System::IntPtr(StyleArgument, int32_t)>("NuvroEngine.GUIStyle::GetRectOffsetPtr");
    auto* setLeft = Call<void(StyleArgument, int32_t)>("NuvroEngine.RectOffset::set_left");
    auto* tooltip = Call<void(System::String*, const Rectf*)>("NuvroEngine.GUIStyle::SetMouseTooltip_Injected");
    auto* init = Call<System::IntPtr()>("NuvroEngine.GUIStyleState::Init");
    auto* cleanup = Call<void(StyleArgument)>("NuvroEngine.GUIStyleState::Cleanup");
    auto* setBackground = Call<void(StyleArgument, ScriptingObjectPtr)>("NuvroEngine.GUIStyleState::set_background");
    auto* background = Call<ScriptingObjectPtr(StyleArgument)>("NuvroEngine.GUIStyleState::get_background");
    ASSERT_FALSE(HasFailure());

    ScriptRuntime::Ref<HandleHolder> style = Hold(create(nullptr));
    setFixedWidth(style.Get(), 100.0f);
    ScriptRuntime::Ref<HandleHolder> padding = Hold(offsetPtr(style.Get(), 2));
    // A left padding of 9 would show up as 109 if it were added to the fixed width.
    setLeft(padding.Get(), 9);
    // Starts from -1 so that a call which wrote nothing would be noticed.
    Vector2f widths(-1.0f, -1.0f);
    minMax(style.Get(), nullptr, &widths);
    EXPECT_EQ(100.0f, widths.x);
    EXPECT_EQ(100.0f, widths.y) << "a fixed width whatever the padding";

    const Rectf anywhere(0.0f, 0.0f, 1.0f, 1.0f);
    ScriptRuntime::Ref<System::String> tip = System::String::New("Save");
    tooltip(tip.Get(), &anywhere);
    EXPECT_EQ(u"Save", GetGUIState().mouseTooltip);
    tooltip(nullptr, &anywhere);
    EXPECT_TRUE(GetGUIState().mouseTooltip.empty());

    // A state from Init belongs to no style, so it must be freed with Cleanup to keep the live
    // count even.
    ScriptRuntime::Ref<HandleHolder> state = Hold(init());
    setBackground(state.Get(), nullptr);
    EXPECT_EQ(nullptr, background(state.Get()));
    cleanup(state.Get());
    // The holder keeps the handle after Cleanup, but it no longer resolves.
    EXPECT_EQ("System.ArgumentNullException", RaisedBy([&] { background(state.Get()); }));
    destroy(System::IntPtr{style->m_Ptr});
}
} // namespace

// Script styles over their native records: the line height in whole points, whether the
// height follows the width, which native drawing path each Draw form takes, and the text
// cursor's blink counted from the flash offset.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUIScriptTestFixture.h"
#include "ScriptApi/IMGUIModule/GUISettings.h"
#include "ScriptApi/IMGUIModule/GUISkin.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"

namespace
{
using NuvroEngine::Color;
using NuvroEngine::GUIContent;
using NuvroEngine::GUIStyle;
using NuvroEngine::Rect;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

// The fakes answer the native calls that the style makes, so each test sets the statics to what
// the native side would return and reads s_Drawn to see which drawing call was made. The lambdas
// capture nothing and reach this state through static members, which outlive a single test.
class GUIStyleTest : public GUIScriptFixture
{
protected:
    void SetUp() override
    {
        GUIScriptFixture::SetUp();
        // The statics keep their values from one test to the next, so each one is put back before
        // the fakes that read them are registered.
        s_LineHeight = 0.0f;
        s_Now = 0.0f;
        s_FlashOffset = 0.0f;
        s_Drawn.clear();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<float(System::IntPtr)>("NuvroEngine.GUIStyle::Internal_GetLineHeight", [](System::IntPtr) { return s_LineHeight; });
        m_Fakes->Add<float()>("NuvroEngine.Time::get_realtimeSinceStartup()", [] { return s_Now; });
        m_Fakes->Add<float()>("NuvroEngine.GUIStyle::Internal_GetCursorFlashOffset", [] { return s_FlashOffset; });
        m_Fakes->Add<void(Object*, const Rectf*, Object*, bool, bool, bool, bool)>(
            "NuvroEngine.GUIStyle::Internal_Draw_Injected", [](Object*, const Rectf*, Object* content, bool hover, bool active, bool on, bool focus) {
                // Comparing the pointer with the shared empty content tells a Draw without a
                // content from one with its own. The four digits are hover, active, on and focus,
                // in that order: hover and on alone give "flags empty 1010".
                s_Drawn.push_back(std::string("flags ") + (content == GUIContent::empty().Get() ? "empty " : "content ") + char('0' + hover) +
                                  char('0' + active) + char('0' + on) + char('0' + focus));
            });
        // This path receives just the control ID and the on flag, so the log line has no place for
        // hover, active or focus.
        m_Fakes->Add<void(Object*, const Rectf*, Object*, int32_t, bool)>(
            "NuvroEngine.GUIStyle::Internal_Draw2_Injected",
            [](Object*, const Rectf*, Object*, int32_t id, bool on) { s_Drawn.push_back("id " + std::to_string(id) + " " + char('0' + on)); });
    }
    void TearDown() override
    {
        // The fakes are released while the base fixture is still set up, the reverse of the order
        // in SetUp.
        m_Fakes.reset();
        GUIScriptFixture::TearDown();
    }

    static inline float s_LineHeight = 0.0f;
    static inline float s_Now = 0.0f;
    static inline float s_FlashOffset = 0.0f;
    static inline std::vector<std::string> s_Drawn;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
};

TEST_F(GUIStyleTest, TheLineHeightIsRoundedToWholePointsHalvesToEven)
{
    auto style = ScriptRuntime::New<GUIStyle>();
    // The two halves 13.5 and 12.5 tell the rounding rule apart: rounding halves up would give 14
    // and 13, halves to even gives 14 and 12. By the same rule 0.5 becomes 0, so a line height can
    // come out as zero.
    const std::pair<float, float> cases[] = {{13.5f, 14.0f}, {12.5f, 12.0f}, {12.4f, 12.0f}, {12.6f, 13.0f}, {0.5f, 0.0f}, {20.0f, 20.0f}};
    for (const auto& [native, expected] : cases)
    {
        s_LineHeight = native;
        EXPECT_EQ(expected, style->lineHeight()) << native;
    }
}

TEST_F(GUIStyleTest, OnlyWrappedTextWithoutAFixedHeightAndNotAnImageAloneFollowsTheWidth)
{
    const struct
    {
        bool wordWrap;
        float fixedHeight;
        int32_t imagePosition;
        bool depends;
    } cases[] = {
        {true, 0.0f, 0, true},   {true, 0.0f, 1, true},  {true, 0.0f, 3, true},
        {true, 20.0f, 0, false},  // a fixed height wins over the width
        {true, 0.0f, 2, false},   // image only
        {false, 0.0f, 0, false},
    };
    for (const auto& c : cases)
    {
        // A new style for each row keeps a setting of one row from deciding the next.
        auto style = ScriptRuntime::New<GUIStyle>();
        style->set_wordWrap(c.wordWrap);
        style->set_fixedHeight(c.fixedHeight);
        style->set_imagePosition(c.imagePosition);
        EXPECT_EQ(c.depends, style->heightDependsOnWidth()) << c.wordWrap << " " << c.fixedHeight << " " << c.imagePosition;
    }
}

TEST_F(GUIStyleTest, AControlIDOtherThanMinusOneDrawsThroughTheControlsStateAndMinusOneThroughTheFlags)
{
    auto style = ScriptRuntime::New<GUIStyle>();
    auto content = ScriptRuntime::New<GUIContent>(System::String::New("x"));
    const Rect r{0.0f, 0.0f, 10.0f, 10.0f};
    style->Draw(r, true, false, true, false);
    style->Draw(r, content, false, true, false, true);
    style->Draw(r, content, -1);
    style->Draw(r, content, -1, true);
    // The last four arguments are hover, active, on and focus, so -1 gives "flags content 1101".
    // The same arguments with ID 5 below give "id 5 0", because on is the third of them and the
    // other three are not passed on.
    style->Draw(r, content, -1, true, true, false, true);
    style->Draw(r, content, 5);
    style->Draw(r, content, 5, true);
    style->Draw(r, content, 5, true, true, false, true);
    const std::vector<std::string> expected = {
        "flags empty 1010", "flags content 0101", "flags content 0000", "flags content 0010", "flags content 1101", "id 5 0", "id 5 1", "id 5 0",
    };
    // Comparing the whole list also proves that each of the eight Draw calls makes exactly one
    // native call.
    EXPECT_EQ(expected, s_Drawn);
}

TEST_F(GUIStyleTest, TheCursorShowsInTheFirstHalfOfEveryBlinkPeriodFromTheFlashOffset)
{
    // CursorColor takes no arguments and reads the current skin's settings, so the skin changed
    // here has to be the current one.
    Skin().MakeCurrent();
    NuvroEngine::GUISettings& settings = *Skin().settings().Get();
    const Color red{1.0f, 0.0f, 0.0f, 1.0f};
    settings.set_cursorColor(red);
    s_FlashOffset = 10.0f;
    const struct
    {
        float speed, now;
        bool shown;
    } cases[] = {
        {-1.0f, 10.0f, true},  // the platform's 2 seconds: shown for one, hidden for one
        {-1.0f, 10.99f, true}, {-1.0f, 11.0f, false}, {-1.0f, 11.99f, false}, {-1.0f, 12.0f, true}, {-1.0f, 13.5f, false},
        {0.0f, 11.0f, true},  // no blink
        {0.0f, 13.5f, true},   {4.0f, 11.9f, true},   {4.0f, 12.1f, false},   {4.0f, 14.0f, true},
    };
    for (const auto& c : cases)
    {
        settings.set_cursorFlashSpeed(c.speed);
        s_Now = c.now;
        const Color colour = GUIStyle::CursorColor();
        EXPECT_EQ(c.shown ? 1.0f : 0.0f, colour.a) << c.speed << " at " << c.now;
        // Red is checked beside alpha because a hidden cursor loses its whole colour, not just its
        // opacity.
        EXPECT_EQ(c.shown ? 1.0f : 0.0f, colour.r) << c.speed << " at " << c.now;
    }
    settings.set_cursorFlashSpeed(-1.0f);
    EXPECT_EQ(2.0f, settings.cursorFlashSpeed()) << "a negative speed reads the platform's";
}
} // namespace

// GUI.DrawTexture from OnGUI code: the screen and source rectangles of each scale mode,
// the GUI material for the kind of quad, the tint and the corner values, and nothing at
// all off the repaint or without a texture.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/Graphics.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/IMGUIModule/GUIScriptTestFixture.h"

namespace GUITextureTestClasses
{
// Lets a test choose what the behaviour draws. It is global because the behaviour's OnGUI takes no
// arguments and the test never touches the instance.
inline std::function<void()> s_Draw;

class TextureUser : public NuvroEngine::NovaBehaviour
{
public:
    void OnGUI()
    {
        // The script is added in SetUp, before a test sets its drawing code, and calling an empty
        // std::function would throw.
        if (s_Draw)
            s_Draw();
    }
};
} // namespace GUITextureTestClasses

NUVRO_SCRIPT_CLASS(GUITextureTestClasses::TextureUser, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Tests", "TextureUser")
{
    c.Method("OnGUI", &GUITextureTestClasses::TextureUser::OnGUI);
}

namespace
{
using NuvroEngine::Color;
using NuvroEngine::GUI;
using NuvroEngine::Rect;
using NuvroEngine::TextureScaleMode;
using NuvroEngine::Vector4;
using ScriptRuntime::Ref;

// What one request carried.
struct Drawn
{
    Rect screenRect;
    Rect sourceRect;
    Color color;
    Vector4 borderWidths;
    Vector4 cornerRadii;
    int32_t pass;
    // Kept as bare pointers for identity comparison only; the fixture's references are what hold
    // the objects.
    const ScriptRuntime::Object* texture;
    const ScriptRuntime::Object* material;
};

class GUITextureDrawingTest : public GUIScriptFixture
{
protected:
    // The fakes go in before the script is added at the end, so no OnGUI call can run without
    // them.
    void SetUp() override
    {
        GUIScriptFixture::SetUp();
        m_Blend = ScriptRuntime::New<NuvroEngine::Material>();
        m_Blit = ScriptRuntime::New<NuvroEngine::Material>();
        m_Rounded = ScriptRuntime::New<NuvroEngine::Material>();
        m_Texture = ScriptRuntime::New<NuvroEngine::Texture2D>();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The engine's record has the script record's layout.
        m_Fakes->Add<void(const DrawTextureArguments*)>(
            "NuvroEngine.Graphics::Internal_DrawTexture(NuvroEngine.Internal_DrawTextureArguments&)", [this](const DrawTextureArguments* record) {
                // The values are copied out at once, because the record is a local variable of
                // GUI::DrawTexture and is gone when that call returns.
                const auto* a = reinterpret_cast<const NuvroEngine::Internal_DrawTextureArguments*>(record);
                m_Drawn.push_back(Drawn{a->screenRect, a->sourceRect, a->color, a->borderWidths, a->cornerRadii, a->pass, a->texture.Get(), a->material.Get()});
            });
        m_Fakes->Add<ScriptRuntime::Object*()>("NuvroEngine.GUI::get_blendMaterial", [this] { return m_Blend.Get(); });
        m_Fakes->Add<ScriptRuntime::Object*()>("NuvroEngine.GUI::get_blitMaterial", [this] { return m_Blit.Get(); });
        m_Fakes->Add<ScriptRuntime::Object*()>("NuvroEngine.GUI::get_roundedRectMaterial", [this] { return m_Rounded.Get(); });
        // The size is read from the members on each call, so a test can change m_Width and
        // m_Height after SetUp.
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.Texture::GetDataWidth()", [this](ScriptRuntime::Object*) { return m_Width; }).Static();
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.Texture::GetDataHeight()", [this](ScriptRuntime::Object*) { return m_Height; }).Static();
        AddScript<GUITextureTestClasses::TextureUser>("textures");
    }
    void TearDown() override
    {
        // The drawing code captures the fixture and locals of the test body by reference and,
        // being global, would outlive them, so it is cleared first. The fakes, which capture the
        // fixture, go next, then the objects they return, and the base is torn down last.
        GUITextureTestClasses::s_Draw = nullptr;
        m_Fakes.reset();
        m_Blend = m_Blit = m_Rounded = nullptr;
        m_Texture = nullptr;
        GUIScriptFixture::TearDown();
    }
    // Empties the record first, so the returned copy holds the requests of this one repaint.
    std::vector<Drawn> Repaint()
    {
        m_Drawn.clear();
        GetIMGUIModule()->GetManager().RepaintDisplay(0);
        return m_Drawn;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Ref<NuvroEngine::Material> m_Blend;
    Ref<NuvroEngine::Material> m_Blit;
    Ref<NuvroEngine::Material> m_Rounded;
    Ref<NuvroEngine::Texture2D> m_Texture;
    int32_t m_Width = 64;
    int32_t m_Height = 64;
    std::vector<Drawn> m_Drawn;
};

// Compares with a small rounding tolerance, since the rectangles come out of float divisions.
void ExpectNearRect(const Rect& expected, const Rect& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

TEST_F(GUITextureDrawingTest, EachScaleModeGivesItsScreenAndSourceRectangles)
{
    // The mode is a plain number so that an undefined one, 7, can be tried. An imageAspect of 0
    // lets the texture's size decide. In the override row the texture is square, but the given 4
    // wins: against the rectangle's 2 the share is 0.5, so the height is 50 and the top 45.
    const struct
    {
        const char* name;
        int32_t mode;
        int32_t width, height;  // of the texture
        float imageAspect;
        Rect screen;
        Rect source;
    } cases[] = {
        {"stretched", 0, 64, 64, 0.0f, {10, 20, 200, 100}, {0, 0, 1, 1}},
        {"a square cropped into a wide rectangle", 1, 64, 64, 0.0f, {10, 20, 200, 100}, {0, 0.25f, 1, 0.5f}},
        {"a wide image cropped into it", 1, 400, 100, 0.0f, {10, 20, 200, 100}, {0.25f, 0, 0.5f, 1}},
        {"a square fitted into it", 2, 64, 64, 0.0f, {60, 20, 100, 100}, {0, 0, 1, 1}},
        {"a wide image fitted into it", 2, 400, 100, 0.0f, {10, 45, 200, 50}, {0, 0, 1, 1}},
        {"the aspect given overrides the texture's", 2, 64, 64, 4.0f, {10, 45, 200, 50}, {0, 0, 1, 1}},
        {"an unknown mode sends zero rectangles", 7, 64, 64, 0.0f, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Width = c.width;
        m_Height = c.height;
        // Captures the loop's case by reference, so the repaint has to happen within the same
        // iteration.
        GUITextureTestClasses::s_Draw = [&] { GUI::DrawTexture(Rect{10, 20, 200, 100}, m_Texture, TextureScaleMode(c.mode), true, c.imageAspect); };
        const std::vector<Drawn> drawn = Repaint();
        // OnGUI runs on other events as well, so exactly one request shows that those sent none.
        ASSERT_EQ(1u, drawn.size()) << "on the repaint only";
        ExpectNearRect(c.screen, drawn[0].screenRect);
        ExpectNearRect(c.source, drawn[0].sourceRect);
        EXPECT_EQ(0, drawn[0].pass);
        EXPECT_EQ(m_Texture.Get(), drawn[0].texture);
    }
}

TEST_F(GUITextureDrawingTest, TheMaterialFollowsBlendingAndRoundingAndSingleValuesCoverAllFourSides)
{
    const Color tint{0.25f, 0.5f, 0.75f, 1.0f};
    // The border row turns blending off and the corner row turns it on, yet both expect m_Rounded,
    // since a border or radius overrides the blending choice. The per-side row uses eight
    // different values, so swapped sides or mixed-up widths and radii would show.
    const struct
    {
        const char* name;
        std::function<void()> draw;
        // Points at a fixture member; the test compares object identity, not material contents.
        const Ref<NuvroEngine::Material>* material;
        Vector4 widths;
        Vector4 radii;
    } cases[] = {
        {"blended", [&] { GUI::DrawTexture(Rect{0, 0, 10, 10}, m_Texture, TextureScaleMode::StretchToFill); }, &m_Blend, {}, {}},
        {"not blended", [&] { GUI::DrawTexture(Rect{0, 0, 10, 10}, m_Texture, TextureScaleMode::StretchToFill, false); }, &m_Blit, {}, {}},
        {"a border", [&] { GUI::DrawTexture(Rect{0, 0, 10, 10}, m_Texture, TextureScaleMode::StretchToFill, false, 0.0f, tint, 2.0f, 0.0f); }, &m_Rounded,
         {2, 2, 2, 2}, {}},
        {"rounded corners", [&] { GUI::DrawTexture(Rect{0, 0, 10, 10}, m_Texture, TextureScaleMode::StretchToFill, true, 0.0f, tint, Vector4{}, 3.0f); },
         &m_Rounded, {}, {3, 3, 3, 3}},
        {"per side and corner",
         [&] { GUI::DrawTexture(Rect{0, 0, 10, 10}, m_Texture, TextureScaleMode::StretchToFill, true, 0.0f, tint, Vector4{1, 2, 3, 4}, Vector4{5, 6, 7, 8}); },
         &m_Rounded, {1, 2, 3, 4}, {5, 6, 7, 8}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUITextureTestClasses::s_Draw = c.draw;
        const std::vector<Drawn> drawn = Repaint();
        ASSERT_EQ(1u, drawn.size());
        EXPECT_EQ(c.material->Get(), drawn[0].material);
        EXPECT_EQ(c.widths, drawn[0].borderWidths);
        EXPECT_EQ(c.radii, drawn[0].cornerRadii);
    }
    // The short forms tint with the GUI's colour.
    GUITextureTestClasses::s_Draw = [&] {
        // The tint is GUI-wide state, so it is set only around this draw and put back to white,
        // keeping it from colouring whatever is drawn later.
        GUI::set_color(tint);
        GUI::DrawTexture(Rect{0, 0, 10, 10}, m_Texture, TextureScaleMode::StretchToFill);
        GUI::set_color(Color{1, 1, 1, 1});
    };
    const std::vector<Drawn> drawn = Repaint();
    ASSERT_EQ(1u, drawn.size());
    // Green and blue differ in the tint (0.5 and 0.75), so neither white nor swapped channels
    // would pass.
    EXPECT_EQ(tint.g, drawn[0].color.g);
    EXPECT_EQ(tint.b, drawn[0].color.b);
}

TEST_F(GUITextureDrawingTest, ANullTextureWarnsAndDrawsNothing)
{
    GUITextureTestClasses::s_Draw = [] { GUI::DrawTexture(Rect{0, 0, 10, 10}, nullptr, TextureScaleMode::StretchToFill); };
    // Has to exist before the repaint in order to catch its warning.
    LogCapture log;
    EXPECT_TRUE(Repaint().empty());
    // The count depends on DrawTexture testing the event before the texture; the other way round,
    // each further event reaching OnGUI would add a warning.
    EXPECT_EQ(1, log.CountOfType(kLogTypeWarning)) << "once, on the repaint";
}
} // namespace

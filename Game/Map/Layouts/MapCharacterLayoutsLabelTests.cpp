// The layouts' debug label drawn by the immediate-mode GUI: nothing unless asked, else
// the line twice, black one pixel down and right of the white one, both the screen's
// width less 20 wide and 20 high.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/TestSaveSystem.h"
#include "Game/Map/Layouts/MapCharacterLayouts.h"
#include "Runtime/Math/Rect.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUIScriptTestFixture.h"

namespace
{
using Game::Map::MapCharacterLayouts;
using ScriptRuntime::Ref;

struct DrawnLabel
{
    // One recorded draw: where the text went, what it said and the GUI colour in force at that
    // moment.
    NuvroEngine::Rect rect;
    std::string text;
    NuvroEngine::Color color;
};

// Replaces the GUI's native draw call with a recorder, so a test reads back what a repaint would
// have put on the screen.
class LayoutsLabelTest : public GUIScriptFixture
{
protected:
    void SetUp() override
    {
        GUIScriptFixture::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<void(ScriptRuntime::Object*, const Rectf*, ScriptRuntime::Object*, bool, bool, bool, bool)>(
            "NuvroEngine.GUIStyle::Internal_Draw_Injected", [this](ScriptRuntime::Object*, const Rectf* rect, ScriptRuntime::Object* content, bool, bool, bool, bool) {
                // The colour is read inside the call because it is shared GUI state: once the
                // repaint is over it no longer tells which colour each of the two texts had.
                Ref<System::String> text = static_cast<NuvroEngine::GUIContent*>(content)->text();
                m_Drawn.push_back({NuvroEngine::Rect{rect->x, rect->y, rect->width, rect->height}, System::String::Utf8Of(text),
                                   NuvroEngine::GUI::color()});
            });
        m_Layouts = &ScriptOf<MapCharacterLayouts>(AddScript<MapCharacterLayouts>("layouts"));
    }
    void TearDown() override
    {
        // The raw pointer is dropped before the base fixture tears down the scene that holds the
        // script.
        m_Layouts = nullptr;
        m_Fakes.reset();
        GUIScriptFixture::TearDown();
    }
    std::vector<DrawnLabel> Repaint()
    {
        // Clearing first leaves the draws of this repaint alone in the result.
        m_Drawn.clear();
        GetIMGUIModule()->GetManager().RepaintDisplay(0);
        return m_Drawn;
    }

    Game::Figures::TestSaveSystem m_Saves;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<DrawnLabel> m_Drawn;
    MapCharacterLayouts* m_Layouts = nullptr;
};

TEST_F(LayoutsLabelTest, TheLabelIsDrawnBlackBelowThenWhiteOnlyWhenAsked)
{
    // A new behaviour has the label switched off.
    EXPECT_TRUE(Repaint().empty());

    m_Layouts->showDebugLabel = true;
    Ref<Game::Map::CharacterLayout> layout = ScriptRuntime::New<Game::Map::CharacterLayout>();
    layout->name = System::String::New("Market");
    layout->period = 1;
    m_Layouts->SetCurrentLayout(layout);
    const std::vector<DrawnLabel> drawn = Repaint();
    ASSERT_EQ(2u, drawn.size());
    // Order matters here: the black text comes first so that the white one covers it and leaves a
    // one-pixel shadow.
    const struct
    {
        float x, y, grey;
    } expected[] = {{11.0f, 11.0f, 0.0f}, {10.0f, 10.0f, 1.0f}};
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(expected[i].x, drawn[i].rect.x) << i;
        EXPECT_EQ(expected[i].y, drawn[i].rect.y) << i;
        // 780 is a screen width of 800 less 20.
        EXPECT_EQ(780.0f, drawn[i].rect.width) << i;
        EXPECT_EQ(20.0f, drawn[i].rect.height) << i;
        // The caption is followed by the layout's name, a space and its period as a number.
        EXPECT_EQ("Character layout: Market 1", drawn[i].text) << i;
        EXPECT_EQ(expected[i].grey, drawn[i].color.r) << i;
        EXPECT_EQ(expected[i].grey, drawn[i].color.b) << i;
        EXPECT_EQ(1.0f, drawn[i].color.a) << i;
    }
}
} // namespace

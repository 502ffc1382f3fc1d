// The figure type display: the icons of the other types in the widgets' order, the special
// type's own object, and no redraw for the same figure.

#include "Game/Figures/FigureTypeDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TypeIconSprites.h"
#include "Game/Toolkits/Sprite2D/TestSpriteCollectionSource.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"

namespace
{
using Game::Figures::FigureTypeDisplay;
using Game::Figures::TypeIconSprites;
using ScriptRuntime::Ref;

// Wires a display by hand, with every widget set and all sprites drawing from one collection, so
// that tests can compare sprite names. FigureOfType supplies the figures, and Shown and Others
// read back what is on screen.
class FigureTypeDisplayTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        PlayerDataTestFixture::SetUp();
        // "Blank" comes first because new sprites start at index 0: a widget that Refresh never
        // drew shows a name that no type or portrait uses.
        std::vector<std::string> names = {"Blank", "Portrait"};
        for (const auto& entry : TypeIconSprites::kEntries)
            names.push_back(entry.second);
        // The collection has to exist before the first call to Sprite, which builds on m_Icons.
        m_Icons = &m_Sprites.Add("types", names);
        m_Display = Made("display")->AddComponent<FigureTypeDisplay>();
        m_Display->portraitSprite = Sprite("portrait");
        m_Display->portraitShadowSprite = Sprite("shadow");
        m_Display->typeIcon = Sprite("type");
        m_Display->specialTypeObject = Made("special");
        m_Display->typeGroup = Made("group");
        // The array already has its five places from the display's constructor; only the sprites
        // are filled in.
        for (int32_t i = 0; i < FigureTypeDisplay::kOtherTypeCount; ++i)
            (*m_Display->otherTypeIcons)[i] = Sprite("other");
    }
    void TearDown() override
    {
        // The display still refers to the last figure, so it is let go before the figures are
        // cleared, and the base fixture ends last.
        m_Display = nullptr;
        m_Figures.Clear();
        PlayerDataTestFixture::TearDown();
    }
    Ref<NuvroEngine::GameObject> Made(const char* name) { return ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name)); }
    Ref<Sprite2DToolkit::SpriteComponent> Sprite(const char* name)
    {
        Ref<Sprite2DToolkit::SpriteComponent> sprite = Made(name)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        sprite->m_Sprite = Sprite2D::Sprite(m_Icons, 0);
        return sprite;
    }
    Ref<Game::Figures::FigureInstance> FigureOfType(int32_t type)
    {
        // The numbers are offset by the type so that figures of different types don't collide:
        // type 2 gets definition 12 and figure number 102.
        Ref<Game::Figures::FigureDefinition> definition = m_Figures.Definition(10 + type);
        definition->Element = type;
        definition->IconSpriteName = System::String::New("Portrait");
        return m_Figures.Owned(definition, 100 + type);
    }
    // Reads the name from the sprite's current definition, so a test sees the sprite really shown
    // and not just the name asked for.
    static std::string Shown(const Ref<Sprite2DToolkit::SpriteComponent>& sprite) { return sprite->Sprite().CurrentDefinition()->name; }
    std::vector<std::string> Others()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < FigureTypeDisplay::kOtherTypeCount; ++i)
            names.push_back(Shown((*m_Display->otherTypeIcons)[i]));
        return names;
    }

    Sprite2DToolkit::TestSpriteCollectionSource m_Sprites;
    const Sprite2D::SpriteCollection* m_Icons = nullptr;
    Game::Figures::TestFigures m_Figures;
    Ref<FigureTypeDisplay> m_Display;
};

// The expected rows are the full order 5, 0, 1, 4, 2, 3 with one type taken out; the cases take it
// from the start, the inside and the end.
TEST_F(FigureTypeDisplayTest, TheOtherTypesFollowTheWidgetsOrderWithoutTheFiguresOwn)
{
    const struct
    {
        int32_t type;
        std::vector<int32_t> others;
    } cases[] = {
        {2, {5, 0, 1, 4, 3}},
        {5, {0, 1, 4, 2, 3}},
        {0, {5, 1, 4, 2, 3}},
        {3, {5, 0, 1, 4, 2}},
    };
    // One display serves all the cases, so each pass also shows that the icons of the figure
    // before are fully overwritten.
    for (const auto& c : cases)
    {
        m_Display->set_Figure(FigureOfType(c.type));
        std::vector<std::string> expected;
        for (int32_t type : c.others)
            expected.push_back(TypeIconSprites::Of(type));
        EXPECT_EQ(expected, Others()) << c.type;
        EXPECT_EQ(TypeIconSprites::Of(c.type), Shown(m_Display->typeIcon));
        EXPECT_EQ("Portrait", Shown(m_Display->portraitSprite));
        EXPECT_EQ("Portrait", Shown(m_Display->portraitShadowSprite));
        EXPECT_TRUE(m_Display->typeGroup->activeSelf());
        EXPECT_FALSE(m_Display->specialTypeObject->activeSelf());
    }
}

TEST_F(FigureTypeDisplayTest, ASpecialFigureShowsItsObjectAndLeavesTheIconsAsTheyWere)
{
    // An ordinary figure goes first, so that the icons hold known sprites which the special one
    // must leave alone.
    m_Display->set_Figure(FigureOfType(2));
    const std::vector<std::string> before = Others();
    m_Display->set_Figure(FigureOfType(6));
    EXPECT_TRUE(m_Display->specialTypeObject->activeSelf());
    EXPECT_FALSE(m_Display->typeGroup->activeSelf());
    EXPECT_EQ(TypeIconSprites::Of(2), Shown(m_Display->typeIcon));
    EXPECT_EQ(before, Others());
}

TEST_F(FigureTypeDisplayTest, TheSameFigureTwiceRedrawsNothing)
{
    Ref<Game::Figures::FigureInstance> figure = FigureOfType(1);
    m_Display->set_Figure(figure);
    // "Blank" is put on by hand as a marker: a redraw would bring "Portrait" back.
    m_Display->portraitSprite->Sprite().SetSprite("Blank");
    m_Display->set_Figure(figure);
    EXPECT_EQ("Blank", Shown(m_Display->portraitSprite));
    EXPECT_EQ(figure.Get(), m_Display->get_Figure().Get());
    // Null passes the setter's check as a different figure, so this covers the early return in
    // Refresh.
    m_Display->set_Figure(nullptr);
    EXPECT_EQ("Blank", Shown(m_Display->portraitSprite)) << "nothing to show";
}
} // namespace

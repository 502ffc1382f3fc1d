// A marker panel's widget: built once by the scene's host when a sprite is first shown,
// showing the sprite and the name derived from it; the close view's or the overview's
// presentation after the scene's view; a rebuild that drops the old widget's parent; and
// a panel without a host, or with an owner of its own, that builds nothing.

#include "Game/FrontEnd/Views/MenuPanel.h"

#include <gtest/gtest.h>

#include "Game/FrontEnd/Views/TestMarkerHost.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::FrontEnd::MenuPanel;
using ScriptRuntime::Ref;

// Gives each test a panel whose own sprite is "Shop", and a collection that holds the names the
// sprite checks expect.
class MenuPanelTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // "Shop" and "Busy" each come with their "_label" partner, because SetSprite asks for both
        // names.
        for (const char* name : {"Blank", "Shop", "Shop_label", "Busy", "Busy_label"})
        {
            Sprite2D::SpriteDefinition definition;
            definition.name = name;
            m_Collection.Add(definition);
        }
        m_PanelObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Building"));
        m_Panel = m_PanelObject->AddComponent<MenuPanel>();
        m_Panel->SpriteName = System::String::New("Shop");
    }
    void TearDown() override
    {
        // The panel's object is destroyed and the references are dropped before the base fixture
        // is taken down.
        NuvroEngine::Object::DestroyImmediate(m_PanelObject.Get());
        m_Panel = nullptr;
        m_PanelObject = nullptr;
        ScriptLoopTest::TearDown();
    }
    // Gives an empty string when the sprite has no definition, so a sprite that is not shown fails
    // the comparison instead of dereferencing null.
    static std::string Shown(const Ref<Sprite2DToolkit::SpriteComponent>& sprite)
    {
        const Sprite2D::SpriteDefinition* definition = sprite->Sprite().CurrentDefinition();
        return definition != nullptr ? definition->name : std::string();
    }

    Sprite2D::SpriteCollection m_Collection{"Markers", {"atlas0"}};
    Ref<NuvroEngine::GameObject> m_PanelObject;
    Ref<MenuPanel> m_Panel;
};

TEST_F(MenuPanelTest, TheFirstSpriteBuildsTheWidgetOnceAndShowsTheSpriteWithItsDerivedName)
{
    Game::FrontEnd::TestMarkerHost host;
    // The tests below leave this unset, as they check no sprite names.
    host.collection = &m_Collection;
    EXPECT_EQ(nullptr, m_Panel->get_Owner()) << "no widget before it is built";
    m_Panel->SetSprite(System::String::New("Busy"));
    ASSERT_EQ(1u, host.parents.size());
    ASSERT_NE(nullptr, m_Panel->Widget);
    EXPECT_EQ(m_Panel->Widget->gameObject().Get(), m_Panel->get_Owner().Get());
    EXPECT_EQ("Busy", Shown(m_Panel->Widget->Icon));
    EXPECT_EQ("Busy_label", Shown(m_Panel->Widget->SecondSprite));
    // The owner set by the first call is alive now, so this one reuses its widget and only changes
    // the names.
    m_Panel->ApplySprite();
    EXPECT_EQ(1u, host.parents.size()) << "built once";
    EXPECT_EQ("Shop", Shown(m_Panel->Widget->Icon)) << "the panel's own sprite again";
    EXPECT_EQ("Shop_label", Shown(m_Panel->Widget->SecondSprite));
}

TEST_F(MenuPanelTest, TheCameraModeGivesTheWidgetThePresentationOfTheScenesView)
{
    Game::FrontEnd::TestMarkerHost host;
    Ref<Game::FrontEnd::MarkerOptionGroup> close = m_Panel->Group(MenuPanel::kCloseViewGroup);
    Ref<Game::FrontEnd::MarkerOptionGroup> overview = m_Panel->Group(MenuPanel::kOverviewGroup);
    ASSERT_NE(nullptr, close);
    ASSERT_NE(nullptr, overview);
    // The scale of 1 comes from the group's ctor, before the test sets its own values.
    EXPECT_FLOAT_EQ(1.0f, close->Scale);
    // The two groups hold opposite options and different scales, so taking the wrong group fails
    // every check.
    close->FirstOption = true;
    close->SecondOption = false;
    close->Scale = 0.4f;
    overview->FirstOption = false;
    overview->SecondOption = true;
    overview->Scale = 0.85f;
    // ApplyCameraMode builds no widget, so one has to exist before the cases run.
    m_Panel->ApplySprite();
    const struct
    {
        bool overview;
        bool icon;
        bool second;
        float scale;
    } cases[] = {{false, true, false, 0.4f}, {true, false, true, 0.85f}, {false, true, false, 0.4f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.overview);
        host.overview = c.overview;
        m_Panel->ApplyCameraMode();
        EXPECT_EQ(c.icon, m_Panel->Widget->FirstOption);
        EXPECT_EQ(c.second, m_Panel->Widget->SecondOption);
        EXPECT_EQ(c.icon, m_Panel->Widget->Icon->gameObject()->activeSelf());
        EXPECT_EQ(c.second, m_Panel->Widget->SecondSprite->gameObject()->activeSelf());
        EXPECT_FLOAT_EQ(c.scale, m_Panel->Widget->transform()->localScale().x);
    }
}

TEST_F(MenuPanelTest, ARebuildDropsTheOldWidgetsParentAndBuildsANewOne)
{
    Game::FrontEnd::TestMarkerHost host;
    m_Panel->ApplySprite();
    // Keeps a reference to the old parent, so that its end can be checked after the panel has let
    // go of it.
    Ref<NuvroEngine::GameObject> oldParent = host.parents.at(0);
    m_Panel->MarkerPending = true;
    m_Panel->RebuildMarker();
    EXPECT_FALSE(m_Panel->get_MarkerPending());
    // The second build happens inside RebuildMarker, while the old parent is still waiting to be
    // destroyed.
    ASSERT_EQ(2u, host.parents.size());
    EXPECT_EQ(host.parents[1].Get(), m_Panel->Widget->ParentObject.Get());
    // Destroy is deferred, so a frame has to pass before the old parent counts as gone.
    m_Loop.Frame(0.0);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(oldParent.Get())) << "the old widget is gone";
}

TEST_F(MenuPanelTest, WithoutAHostOrWithAnOwnerOfItsOwnThePanelBuildsNothing)
{
    // This half has to come before the host below is made. EnsureMarker gets no widget, so
    // SetSprite returns early, and ApplyCameraMode stops at the missing widget.
    m_Panel->SetSprite(System::String::New("Busy"));
    m_Panel->ApplyCameraMode();
    EXPECT_EQ(nullptr, m_Panel->get_Owner());
    EXPECT_EQ(nullptr, m_Panel->Widget);

    Game::FrontEnd::TestMarkerHost host;
    Ref<NuvroEngine::GameObject> label = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Label"));
    // The label carries no MarkerWidget, so EnsureMarker finds a living owner without a widget and
    // returns false before it reaches the host.
    m_Panel->Owner = label;
    m_Panel->ApplySprite();
    EXPECT_TRUE(host.parents.empty()) << "a label's own owner is kept";
    EXPECT_EQ(label.Get(), m_Panel->get_Owner().Get());
    // The label is not a child of the panel's object, so TearDown would not destroy it along with
    // the panel.
    NuvroEngine::Object::DestroyImmediate(label.Get());
}
} // namespace

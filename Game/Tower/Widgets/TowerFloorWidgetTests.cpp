// The floor widget of the tower column: a battle floor's portrait, top decorations and
// prize icons (one prize's icon, the mystery icon for several), a second binding of the same
// floor, a chest floor that touches none of the battle parts, and an unknown opponent.

#include "Game/Tower/Widgets/TowerFloorWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"
#include "Game/Toolkits/Sprite2D/TestSpriteCollectionSource.h"
#include "Game/Tower/TestTowerGameLink.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Tower::TowerDefinition;
using Game::Tower::TowerFloor;
using Game::Tower::TowerFloorWidget;
using ScriptRuntime::Ref;

// Builds a widget by hand from real components under one root object, with test sources for
// portraits and prize icons. The starting sprites have names no lookup returns, so a test can tell
// a part that was redrawn from one left alone.
class TowerFloorWidgetTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // The base classes are registered first; the animator classes are added because
        // FloorAnimator and ChestAnimator are real Animator components.
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterAnimatorTestClasses();
    }
    void SetUp() override
    {
        // The image names are added before the base SetUp so that they are in place when it runs.
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Tower.dll");
        m_MoreImages.push_back("NuvroEngine.AnimationModule.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        // Sprite 0, rival_old, is the portrait the widget starts with. Opponents 101 and 102 map
        // to the other two, so reading rival_old later means the portrait was not touched.
        m_Collections.Add("Portraits/Rivals", {"rival_old", "rival_a", "rival_b"});
        m_Link.m_Portraits[101] = {"Portraits/Rivals", "rival_a"};
        m_Link.m_Portraits[102] = {"Portraits/Rivals", "rival_b"};
        // Prize 40 has an icon and prize 41 has none, which does no harm because a floor with two
        // prizes never asks for a name.
        m_Link.m_PrizeIcons[40] = "prize_gem";
        m_PrizeSprites.Add(Sprite2D::SpriteDefinition{"prize_none", 0, {}, {10, 10}});
        m_PrizeSprites.Add(Sprite2D::SpriteDefinition{"prize_gem", 0, {}, {10, 10}});

        m_Root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("floor"));
        m_Widget = m_Root->AddComponent<TowerFloorWidget>();
        m_Widget->FloorAnimator = Child("floor look")->AddComponent<NuvroEngine::Animator>();
        m_Widget->ChestAnimator = Child("chest")->AddComponent<NuvroEngine::Animator>();
        // The chest parts start hidden so that the chest test sees them being switched on.
        m_Widget->ChestAnimator->gameObject()->SetActive(false);
        m_Widget->OpponentPortrait = Sprite("portrait");
        m_Widget->OpponentPortrait->Sprite().SetSprite(m_Collections.Load("Portraits/Rivals"), 0);
        m_Widget->TopDecorationA = Sprite("decoration a");
        m_Widget->TopDecorationB = Sprite("decoration b");
        m_Widget->ChestGroup = Child("chest group");
        m_Widget->ChestGroup->SetActive(false);
        m_Widget->PrizeMarker = Child("prize marker");
        m_Widget->MysteryPrizeIcon = Child("mystery prize");
        m_Widget->PrizeIcon = Sprite("prize icon");
        // Index 0 is prize_none, the mark of an icon that was not replaced.
        m_Widget->PrizeIcon->Sprite().SetSprite(&m_PrizeSprites, 0);

        m_Tower = NuvroEngine::ScriptableObject::CreateInstance<TowerDefinition>();
        m_Tower->Id = System::String::New("sprout");
        // Picks the second sprite, emblem1, so a decoration left on index 0 would not pass.
        m_Tower->EmblemSprite = 1;
        m_Tower->Sprites = NuvroEngine::ScriptableObject::CreateInstance<Sprite2DToolkit::SpriteCollectionAsset>();
        m_Tower->Sprites->TextureNames = ScriptRuntime::NewArray<Ref<System::String>>(1);
        (*m_Tower->Sprites->TextureNames)[0] = System::String::New("atlas");
        m_Tower->Sprites->Sprites = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::SpriteCollectionAssetSprite>>(2);
        // Names the sprites emblem0 and emblem1, in index order, to match EmblemSprite.
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<Sprite2DToolkit::SpriteCollectionAssetSprite> sprite = ScriptRuntime::New<Sprite2DToolkit::SpriteCollectionAssetSprite>();
            sprite->Name = System::String::New("emblem" + std::to_string(i));
            sprite->Width = sprite->Height = 1.0f;
            sprite->PixelWidth = sprite->PixelHeight = 10.0f;
            (*m_Tower->Sprites->Sprites)[i] = sprite;
        }
    }
    void TearDown() override
    {
        // The widget and its objects go before the tower whose sprites they drew. The sprite asset
        // is reached through m_Tower, so it is destroyed before the tower itself.
        m_Widget = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Root.Get());
        m_Root = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Tower->Sprites.Get(), true);
        NuvroEngine::Object::DestroyImmediate(m_Tower.Get(), true);
        m_Tower = nullptr;
        ScriptLoopTest::TearDown();
    }
    // Parts hang under m_Root, so TearDown has a single object tree to destroy.
    Ref<NuvroEngine::GameObject> Child(const char* name)
    {
        Ref<NuvroEngine::GameObject> child = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        child->transform()->SetParent(m_Root->transform(), false);
        return child;
    }
    Ref<Sprite2DToolkit::SpriteComponent> Sprite(const char* name) { return Child(name)->AddComponent<Sprite2DToolkit::SpriteComponent>(); }
    // Makes a new floor on each call, so SetFloor's identity check never mistakes it for the bound
    // one. Type keeps its default, which these tests rely on being the battle type, and HasPrize
    // follows from the list: {} gives false, {40} gives true.
    static Ref<TowerFloor> Battle(int32_t opponent, std::vector<int32_t> prizes)
    {
        Ref<TowerFloor> floor = ScriptRuntime::New<TowerFloor>();
        floor->OpponentId = opponent;
        floor->HasPrize = !prizes.empty();
        for (int32_t prize : prizes)
            floor->PrizeIds->Add(prize);
        return floor;
    }
    // Goes from the component's collection and sprite id back to a name; a component without a
    // collection gives an empty string instead of a null dereference.
    static std::string NameOf(const Ref<Sprite2DToolkit::SpriteComponent>& sprite)
    {
        const Sprite2D::SpriteCollection* collection = sprite->Sprite().Collection();
        return collection != nullptr ? collection->Definition(sprite->Sprite().SpriteId())->name : std::string();
    }
    static bool Shown(const Ref<NuvroEngine::GameObject>& object) { return object->activeSelf(); }
    static bool Shown(const Ref<Sprite2DToolkit::SpriteComponent>& sprite) { return sprite->gameObject()->activeSelf(); }

    // The sprite components point into these collections. Members outlive TearDown, so the
    // components are destroyed before the sprites they refer to.
    Sprite2DToolkit::TestSpriteCollectionSource m_Collections;
    Sprite2D::SpriteCollection m_PrizeSprites{"prizes", {"atlas"}};
    Game::Tower::TestTowerGameLink m_Link;
    Ref<NuvroEngine::GameObject> m_Root;
    Ref<TowerFloorWidget> m_Widget;
    Ref<TowerDefinition> m_Tower;
};

TEST_F(TowerFloorWidgetTest, ABattleFloorShowsItsOpponentTheTopDecorationsOnTopAndItsPrize)
{
    struct Case
    {
        bool top;
        std::vector<int32_t> prizes;
        bool marker, single, mystery;
        const char* icon;
    };
    // The last row expects both icons shown: the loop switches them on beforehand, and a floor
    // without a prize hides the marker but does not touch the icons. In the second row the single
    // icon is hidden and keeps prize_none.
    const Case cases[] = {
        {true, {40}, true, true, false, "prize_gem"},
        {false, {40, 41}, true, false, true, "prize_none"},
        {false, {}, false, true, true, "prize_none"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "top " << c.top << ", prizes " << c.prizes.size());
        // The widget is shared by the rows, so the icons are put back to a known state that shows
        // what this row changed.
        m_Widget->PrizeIcon->gameObject()->SetActive(true);
        m_Widget->PrizeIcon->Sprite().SetSprite(&m_PrizeSprites, 0);
        m_Widget->MysteryPrizeIcon->SetActive(true);
        m_Widget->SetFloor(m_Tower, Battle(101, c.prizes), c.top);
        EXPECT_EQ("rival_a", NameOf(m_Widget->OpponentPortrait));
        EXPECT_EQ(c.top, Shown(m_Widget->TopDecorationA));
        EXPECT_EQ(c.top, Shown(m_Widget->TopDecorationB));
        EXPECT_EQ("emblem1", NameOf(m_Widget->TopDecorationA)) << "the tower's emblem";
        EXPECT_EQ("emblem1", NameOf(m_Widget->TopDecorationB));
        EXPECT_EQ(c.marker, Shown(m_Widget->PrizeMarker));
        EXPECT_EQ(c.single, Shown(m_Widget->PrizeIcon));
        EXPECT_EQ(c.mystery, Shown(m_Widget->MysteryPrizeIcon));
        EXPECT_EQ(c.icon, NameOf(m_Widget->PrizeIcon));
        // A battle floor leaves the floor look on and the chest group off, as SetUp made them.
        EXPECT_TRUE(Shown(m_Widget->FloorAnimator->gameObject()));
        EXPECT_FALSE(Shown(m_Widget->ChestGroup));
    }
}

TEST_F(TowerFloorWidgetTest, BindingTheSameFloorAgainChangesNothingWhateverTheTopFlag)
{
    Ref<TowerFloor> floor = Battle(101, {40});
    m_Widget->SetFloor(m_Tower, floor, true);
    // Puts the old portrait back and changes the link's answer for 101, so a second drawing would
    // show rival_b, and the false flag would hide the decorations.
    m_Widget->OpponentPortrait->Sprite().SetSprite(m_Collections.Load("Portraits/Rivals"), 0);
    m_Link.m_Portraits[101] = {"Portraits/Rivals", "rival_b"};
    m_Widget->SetFloor(m_Tower, floor, false);
    EXPECT_TRUE(Shown(m_Widget->TopDecorationA));
    EXPECT_TRUE(Shown(m_Widget->TopDecorationB));
    EXPECT_EQ("rival_old", NameOf(m_Widget->OpponentPortrait)) << "not drawn again";
}

TEST_F(TowerFloorWidgetTest, AChestFloorShowsTheChestAndLeavesThePortraitPrizeAndDecorationsAlone)
{
    // One decoration starts hidden and the other shown, so switching both either way would change
    // one of them.
    m_Widget->TopDecorationA->gameObject()->SetActive(false);
    // The chest floor still carries a known opponent and prize. If the battle path ran, the
    // portrait would become rival_b and the icon prize_gem.
    Ref<TowerFloor> chest = Battle(102, {40});
    chest->Type = TowerFloor::kChestFloor;
    m_Widget->SetFloor(m_Tower, chest, true);
    EXPECT_FALSE(Shown(m_Widget->FloorAnimator->gameObject()));
    EXPECT_TRUE(Shown(m_Widget->ChestGroup));
    EXPECT_TRUE(Shown(m_Widget->ChestAnimator->gameObject()));
    EXPECT_EQ("rival_old", NameOf(m_Widget->OpponentPortrait));
    EXPECT_EQ("prize_none", NameOf(m_Widget->PrizeIcon));
    EXPECT_FALSE(Shown(m_Widget->TopDecorationA)) << "shown or hidden as it was";
    EXPECT_TRUE(Shown(m_Widget->TopDecorationB));
}

TEST_F(TowerFloorWidgetTest, AnUnknownOpponentIsLoggedByIdAndKeepsTheOldPortrait)
{
    LogCapture log;
    // Also covers the widget without a marker: a floor with no prize goes straight to the code
    // that would hide it.
    m_Widget->PrizeMarker = nullptr;
    m_Widget->SetFloor(m_Tower, Battle(999, {}), false);
    EXPECT_TRUE(log.Contains(std::string(TowerFloorWidget::kUnknownOpponentLog) + "999"));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_EQ("rival_old", NameOf(m_Widget->OpponentPortrait));
    // The decorations start active, so finding one hidden proves that drawing went on after the
    // error.
    EXPECT_FALSE(Shown(m_Widget->TopDecorationA)) << "the floor is still drawn";
}
} // namespace

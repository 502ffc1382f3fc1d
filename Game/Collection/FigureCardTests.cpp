// The figure card: binding an owned figure, a definition or a stack, the level colour and
// bar, the worn skin's icon beside the favourite star, the state looks, the new badge over
// the owned copies, and the change handler let go on rebinding and destruction.

#include "Game/Collection/FigureCard.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Collection/CollectionTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using namespace Game::Collection;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

// Binds one FigureCard to figures, definitions and stacks and checks the parts it shows, hides,
// moves and colours. The fixture assigns the parts while the card is inactive and only then
// activates it, and Owned puts each figure into the player's collection, where a stack's badge
// finds the copies. Several tests also count the handlers on a figure's m_Changed, since a bound
// and enabled card must hold exactly one and a released figure none.
class FigureCardTest : public CollectionWidgetTest
{
protected:
    void SetUp() override
    {
        // Added before the base's SetUp; with the number behind it, it gives level texts such as
        // "Lv 1".
        AddText(FigureCard::kLevelPrefixKey, "Lv");
        CollectionWidgetTest::SetUp();
        // The card starts inactive so that waking, which hides the overlay and the badge, happens
        // in Activate below, when these parts are assigned.
        m_Card = &AddInactiveWidget<FigureCard>("card");
        FigureCard& card = *m_Card;
        card.m_Picture = &m_Picture;
        card.m_XpBar = &m_XpBar;
        card.m_LevelText = &m_LevelText;
        card.m_EquippedIcon = &m_EquippedIcon;
        card.m_CountText = &m_CountText;
        card.m_TeamMark = MakeObject("team mark");
        card.m_XpBarBackground = MakeObject("xp background");
        card.m_XpBarObject = MakeObject("xp bar");
        card.m_LevelTextObject = MakeObject("level");
        card.m_Overlay = MakeObject("overlay");
        card.m_FavouriteStar = MakeObject("star");
        card.m_EquippedIconObject = MakeObject("equipped icon");
        card.m_EquippedIconFrame = MakeObject("equipped frame");
        card.m_NewBadge = MakeObject("new badge");
        card.m_CountBadge = MakeObject("count badge");
        // The length of a full bar: a figure halfway through its level shows 20.
        card.m_BarLength = 40.0f;
        // The worn skin's icon is placed relative to this point, so the expected positions further
        // down derive from 10, 50, 2.
        card.m_FavouriteStar->transform()->set_position(NuvroEngine::Vector3{10, 50, 2});
        Activate();
        // The 6 is the sprite id that the picture is expected to show. The picture starts on
        // sprite 0, so a 6 means the card has set it.
        m_Definition = m_Figures.Definition(3, 6);
        m_Definition->Name = System::String::New("Bolt");
        // A figure wears this skin when its PaintId is 2.
        m_Definition->Skins->Add(Game::Figures::TestFigures::Skin(2, "bolt_gold"));
    }
    static bool Shown(const FigureCard::GameObjectRef& part) { return part->activeSelf(); }
    Ref<FigureInstance> Owned(int32_t uid, int32_t level = 1, int32_t xp = -1)
    {
        Ref<FigureInstance> figure = m_Figures.Owned(m_Definition, uid, level, xp);
        // A stack is bound by definition and count alone, so its badge depends on the copies being
        // in this collection.
        PlayerData::Instance()->CollectionB()->Add(figure);
        return figure;
    }
    static bool Is(Sprite2D::Color expected, Sprite2D::Color actual)
    {
        return expected.r == actual.r && expected.g == actual.g && expected.b == actual.b && expected.a == actual.a;
    }

    FigureCard* m_Card = nullptr;
    Ref<FigureDefinition> m_Definition;
    Sprite2D::Sprite m_Picture{&m_Sprites, 0};
    Sprite2D::Bar m_XpBar;
    Sprite2D::TextMesh m_LevelText;
    Sprite2D::Sprite m_EquippedIcon{&m_Sprites, 0};
    Sprite2D::TextMesh m_CountText;
};

TEST_F(FigureCardTest, AwakeHidesTheOverlayAndTheNewBadge)
{
    EXPECT_FALSE(Shown(m_Card->m_Overlay));
    EXPECT_FALSE(Shown(m_Card->m_NewBadge));
    EXPECT_TRUE(m_Card->InstanceMode());
}

TEST_F(FigureCardTest, AnOwnedFigureShowsItsPictureLevelBarAndBadges)
{
    struct Case
    {
        int32_t level;
        int32_t xp;
        float barLength;
        Sprite2D::Color levelColor;
    };
    // With a full length of 40, 50 points at level 1 fill half the bar (20) and 250 at level 2
    // three quarters (30). Level 3 is the last, so its bar is full and its text has the accent
    // colour.
    const Case cases[] = {{1, 50, 20.0f, FigureCard::kWhite}, {2, 250, 30.0f, FigureCard::kWhite}, {3, 450, 40.0f, FigureCard::kAccentColor}};
    for (const Case& c : cases)
    {
        // The level doubles as the uid, so each round binds a different figure and the card
        // redraws.
        Ref<FigureInstance> figure = Owned(c.level, c.level, c.xp);
        m_Card->SetInstance(figure);
        EXPECT_EQ(6, m_Picture.SpriteId());
        EXPECT_EQ("Lv " + std::to_string(c.level), m_LevelText.Text());
        EXPECT_TRUE(Is(c.levelColor, m_LevelText.GetColor())) << c.level;
        EXPECT_FLOAT_EQ(c.barLength, m_XpBar.Length()) << c.level << ": the last level shows a full bar";
        EXPECT_TRUE(Shown(m_Card->m_LevelTextObject));
        EXPECT_TRUE(Shown(m_Card->m_XpBarObject));
        EXPECT_TRUE(Shown(m_Card->m_XpBarBackground));
        EXPECT_FALSE(Shown(m_Card->m_FavouriteStar));
        EXPECT_FALSE(Shown(m_Card->m_EquippedIconObject));
        EXPECT_TRUE(Shown(m_Card->m_NewBadge)) << "an unseen figure";
        EXPECT_FALSE(Shown(m_Card->m_CountBadge));
    }
}

TEST_F(FigureCardTest, TheWornSkinsIconSitsBelowTheStarOfAFavouriteAndOnItOtherwise)
{
    struct Case
    {
        bool favourite;
        NuvroEngine::Vector3 icon;
    };
    // Under a favourite's star the icon sits 21 lower, at 50 - 21 = 29. The second case must bring
    // it back to 50, so the position may not build on the one before.
    const Case cases[] = {{true, {10, 29, 2}}, {false, {10, 50, 2}}};
    for (const Case& c : cases)
    {
        // Both rounds use uid 1 but a new object, and the second must still be drawn afresh.
        Ref<FigureInstance> figure = Owned(1);
        figure->Favourite = c.favourite;
        figure->PaintId = 2;
        m_Card->SetInstance(figure);
        EXPECT_EQ(c.favourite, Shown(m_Card->m_FavouriteStar));
        ASSERT_TRUE(Shown(m_Card->m_EquippedIconObject));
        EXPECT_TRUE(Shown(m_Card->m_EquippedIconFrame));
        const NuvroEngine::Vector3 icon = m_Card->m_EquippedIconObject->transform()->position();
        const NuvroEngine::Vector3 frame = m_Card->m_EquippedIconFrame->transform()->position();
        EXPECT_FLOAT_EQ(c.icon.x, icon.x);
        EXPECT_FLOAT_EQ(c.icon.y, icon.y) << c.favourite;
        EXPECT_FLOAT_EQ(c.icon.z + 1.0f, frame.z) << "the frame sits one behind the icon";
        EXPECT_EQ("bolt_gold", m_EquippedIcon.CurrentDefinition()->name);
        EXPECT_FLOAT_EQ(c.icon.y, frame.y);
    }
}

TEST_F(FigureCardTest, AWornNumberWithoutASkinHidesTheIconAndLogsTheFigure)
{
    Ref<FigureInstance> figure = Owned(1);
    // SetUp adds only skin 2, so 7 matches none.
    figure->PaintId = 7;
    figure->Seen = true;
    LogCapture log;
    m_Card->SetInstance(figure);
    EXPECT_FALSE(Shown(m_Card->m_EquippedIconObject));
    EXPECT_FALSE(Shown(m_Card->m_EquippedIconFrame));
    // The logged text is the fixed message followed directly by the definition's name.
    EXPECT_TRUE(log.Contains(std::string(FigureCard::kMissingSkinError) + "Bolt"));
    EXPECT_FALSE(Shown(m_Card->m_NewBadge)) << "the redraw went on to the end";
}

TEST_F(FigureCardTest, BindingTheSameFigureAgainDoesNothingUnlessADefinitionCameBetween)
{
    Ref<FigureInstance> figure = Owned(1);
    m_Card->SetInstance(figure);
    // A marker that a redraw would overwrite with "Lv 1"; if it survives, the second binding was
    // skipped.
    m_LevelText.SetText("untouched");
    m_Card->SetInstance(figure);
    EXPECT_EQ("untouched", m_LevelText.Text());
    // Still one handler: a second one would redraw the card twice for each change and outlive a
    // single removal.
    EXPECT_EQ(1u, figure->m_Changed.Count());
    m_Card->SetDefinition(m_Definition);
    EXPECT_FALSE(Shown(m_Card->m_LevelTextObject));
    EXPECT_TRUE(figure->m_Changed.IsEmpty()) << "a definition binding lets the figure go";
    // The definition binding cleared the bound figure, so the same figure counts as new here and
    // its level returns.
    m_Card->SetInstance(figure);
    EXPECT_EQ("Lv 1", m_LevelText.Text());
    EXPECT_TRUE(Shown(m_Card->m_LevelTextObject));
}

TEST_F(FigureCardTest, TheBoundFiguresChangesRedrawTheCardUntilAnotherBindingReplacesIt)
{
    Ref<FigureInstance> first = Owned(1);
    Ref<FigureInstance> second = Owned(2);
    m_Card->SetInstance(first);
    first->SetIsFavourite(true);
    EXPECT_TRUE(Shown(m_Card->m_FavouriteStar));
    m_Card->SetInstance(second);
    EXPECT_TRUE(first->m_Changed.IsEmpty());
    EXPECT_EQ(1u, second->m_Changed.Count());
    // The figure is already a favourite, so it is switched off first to make the second call a
    // real change. With the old handler still attached, the star would now show.
    first->SetIsFavourite(false);
    first->SetIsFavourite(true);
    EXPECT_FALSE(Shown(m_Card->m_FavouriteStar)) << "the old figure no longer redraws the card";
    // Destroys at once instead of at the end of a frame, so the handler list can be checked on the
    // next line.
    NuvroEngine::Object::DestroyImmediate(m_Card->gameObject().Get());
    EXPECT_TRUE(second->m_Changed.IsEmpty()) << "destruction leaves no handler on the figure";
}

TEST_F(FigureCardTest, ADisabledCardStopsFollowingItsFigureUntilEnabledAgain)
{
    Ref<FigureInstance> figure = Owned(1);
    m_Card->SetInstance(figure);
    m_Card->gameObject()->SetActive(false);
    EXPECT_TRUE(figure->m_Changed.IsEmpty()) << "a pooled card carries no listener";
    // Changed while nobody listens: the card keeps its old look, and enabling it must redraw from
    // the figure as well as attach the handler again.
    figure->SetIsFavourite(true);
    EXPECT_FALSE(Shown(m_Card->m_FavouriteStar));
    m_Card->gameObject()->SetActive(true);
    EXPECT_EQ(1u, figure->m_Changed.Count());
    EXPECT_TRUE(Shown(m_Card->m_FavouriteStar)) << "enabled again, it shows the figure as it is now";
    m_Card->SetInstance(Owned(2));
    EXPECT_TRUE(figure->m_Changed.IsEmpty());
}

TEST_F(FigureCardTest, AStackShowsTheCountAndTheSameDefinitionOnlyRecomputesTheBadge)
{
    // Both copies are marked as seen, because a single unseen one is enough to show the badge.
    Ref<FigureInstance> copy = Owned(1);
    copy->Seen = true;
    Owned(2)->Seen = true;
    m_Card->SetStack(m_Definition, 2);
    EXPECT_TRUE(m_Card->IsStack());
    EXPECT_FALSE(m_Card->InstanceMode());
    EXPECT_TRUE(Shown(m_Card->m_CountBadge));
    EXPECT_EQ("2", m_CountText.Text());
    EXPECT_EQ(6, m_Picture.SpriteId());
    EXPECT_FALSE(Shown(m_Card->m_LevelTextObject));
    EXPECT_FALSE(Shown(m_Card->m_NewBadge)) << "all copies seen";
    // Written straight to the field, so the card learns of it only through the next SetStack.
    copy->Seen = false;
    // The same definition skips the full redraw: the text keeps 2 although 5 is passed, and only
    // the badge is worked out again.
    m_Card->SetStack(m_Definition, 5);
    EXPECT_EQ("2", m_CountText.Text()) << "the shown count stays";
    EXPECT_TRUE(Shown(m_Card->m_NewBadge)) << "one unseen copy";
}

TEST_F(FigureCardTest, ADefinitionShowsThePictureAlone)
{
    // An owned figure comes first, so that level, bar and badge are showing and the definition
    // binding has something to hide.
    m_Card->SetInstance(Owned(1));
    m_Card->SetDefinition(m_Definition);
    EXPECT_EQ(nullptr, m_Card->Instance().Get());
    EXPECT_EQ(m_Definition.Get(), m_Card->Definition().Get());
    for (const FigureCard::GameObjectRef* part : {&m_Card->m_LevelTextObject, &m_Card->m_XpBarBackground, &m_Card->m_XpBarObject, &m_Card->m_FavouriteStar,
                                                  &m_Card->m_EquippedIconObject, &m_Card->m_EquippedIconFrame, &m_Card->m_NewBadge, &m_Card->m_CountBadge})
        EXPECT_FALSE(Shown(*part)) << (*part)->name()->ToUtf8();
    // Null is ignored rather than treated as an empty card.
    m_Card->SetDefinition(nullptr);
    EXPECT_EQ(6, m_Picture.SpriteId()) << "binding none keeps the look";
}

TEST_F(FigureCardTest, TheStateAddsTheTeamMarkOrTheUnavailableLook)
{
    // State 2 comes first so that state 1 has a black picture and an overlay to undo, and state 0
    // then a team mark. No figure is bound, so the state looks do not depend on one.
    m_Card->SetState(2);
    EXPECT_TRUE(Is(FigureCard::kBlack, m_Picture.GetColor()));
    EXPECT_TRUE(Shown(m_Card->m_Overlay));
    EXPECT_FALSE(Shown(m_Card->m_TeamMark));
    m_Card->SetState(1);
    EXPECT_TRUE(Is(FigureCard::kWhite, m_Picture.GetColor()));
    EXPECT_FALSE(Shown(m_Card->m_Overlay));
    EXPECT_TRUE(Shown(m_Card->m_TeamMark));
    m_Card->SetState(0);
    EXPECT_TRUE(Is(FigureCard::kWhite, m_Picture.GetColor()));
    EXPECT_FALSE(Shown(m_Card->m_Overlay));
    EXPECT_FALSE(Shown(m_Card->m_TeamMark));
}
} // namespace

// The arrangement screen's cards and drop slots: a slot card's preview colour and its
// slot's caption by the direction of its move, the greyed look, the empty card, the hit
// areas of locked and filled slots, the caption keys and the caption lines' limit, and
// the inert card hook's pair.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Abilities/Arrangement/AbilityCardHook.h"
#include "Game/Abilities/Arrangement/AbilityDropSlot.h"
#include "Game/Abilities/Arrangement/ArrangementAbilityCard.h"
#include "Game/Abilities/TestMadeObjects.h"
#include "Game/Battle/Tuning/TestBattleTuning.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Figures/TestFigures.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Abilities::AbilityDefinition;
using Game::Abilities::AbilityDropSlot;
using Game::Abilities::ArrangementAbilityCard;
using Game::Abilities::IntRange;
using NuvroEngine::Color;
using ScriptRuntime::Ref;

// Both differ from the white that the card's ctor gives EqualColour, so the three directions can
// be told apart by colour.
const Color kRaised{0.1f, 0.9f, 0.1f, 1.0f};
const Color kLowered{0.9f, 0.1f, 0.1f, 1.0f};

// Builds cards and slots from real components around one sprite collection, one owner and a small
// set of texts. The helpers wire up the parts that the cards and slots work on, so a test only
// sets what it is about.
class ArrangementCardsTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The two images are added to the list before the base SetUp runs, so that it finds them
        // there.
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Abilities.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Texts.m_CultureLocale = "en_GB";
        // Holds words only for the captions that tests read as text. The keys ending in d, e and g
        // have none, because the key test compares the keys themselves.
        m_Texts.AddTable("EN", "Common",
                         "<texts><entry key='caption_stat_a'>Speed</entry><entry key='caption_stat_b'>Power</entry>"
                         "<entry key='caption_stat_c'>Guard</entry><entry key='caption_stat_f'>Effect</entry></texts>");
        m_Texts.AddTable("EN", "Battle", "<texts/>");
        m_Texts.Install();
        // Registers both looks of each family, the bare frame name and the name with its suffix,
        // so a card can switch to either by name.
        for (const ArrangementAbilityCard::FrameFamily& family :
             {ArrangementAbilityCard::kTimedFrame, ArrangementAbilityCard::kChargedFrame, ArrangementAbilityCard::kStagedFrame, ArrangementAbilityCard::kPlainFrame})
        {
            m_Collection.Add(Sprite2D::SpriteDefinition{family.frame, 0, {}, {8, 8}});
            m_Collection.Add(Sprite2D::SpriteDefinition{std::string(family.frame) + family.unlockedSuffix, 0, {}, {8, 8}});
        }
        // "blank" is what the Sprite helper starts with; finding another name later shows that the
        // code under test set it.
        for (const char* name : {"blank", "icon_bolt", AbilityDropSlot::kMarkedSprite, AbilityDropSlot::kPlainSprite})
            m_Collection.Add(Sprite2D::SpriteDefinition{name, 0, {}, {8, 8}});
        m_Owner = Game::Figures::TestFigures::Fighter(1, 40);
        // The owner shares the definition kept by m_Figures, and the frame test adds its ability
        // entry to that definition's list.
        m_Owner->Definition = m_Figures.Definition(1);
    }
    void TearDown() override
    {
        // The made objects go first, while the owner and the script runtime they work with are
        // still there. The base TearDown comes last for the same reason.
        m_Made.DestroyAll();
        m_Owner = nullptr;
        m_Figures.Clear();
        ScriptLoopTest::TearDown();
    }
    // Objects are made through m_Made so that its DestroyAll in TearDown reaches them; without a
    // parent they stand alone.
    Ref<NuvroEngine::GameObject> Made(const char* name, const Ref<NuvroEngine::GameObject>& parent = nullptr)
    {
        return m_Made.Make(name, parent);
    }
    Ref<Sprite2DToolkit::SpriteComponent> Sprite(const char* name, const Ref<NuvroEngine::GameObject>& parent)
    {
        Ref<Sprite2DToolkit::SpriteComponent> sprite = Made(name, parent)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        // The collection is given once here, because the card later calls SetSprite with a name
        // alone.
        sprite->Sprite().SetSprite(&m_Collection, "blank");
        return sprite;
    }
    // Gives a card its frame, icon, empty marker, hit area and preview, but no TouchItem.
    // IsSlotCard and the positions are left for the test to set, and EqualColour keeps the value
    // from the ctor.
    Ref<ArrangementAbilityCard> Card()
    {
        Ref<NuvroEngine::GameObject> object = Made("card");
        Ref<ArrangementAbilityCard> card = object->AddComponent<ArrangementAbilityCard>();
        card->FrameSprite = Sprite("frame", object);
        card->IconSprite = Sprite("icon", object);
        card->EmptyMarker = Sprite("empty", object);
        // Only the enabled flag of this component matters, so it gets no sprite.
        card->HitArea = Made("hit", object)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        Ref<NuvroEngine::GameObject> previewObject = Made("preview", object);
        card->Preview = previewObject->AddComponent<Game::Abilities::AbilityEffectPreview>();
        // These are the five labels that ColourPreview paints. The loop runs over their addresses
        // because it assigns the fields.
        for (Game::Abilities::AbilityEffectPreview::Label* label : {&card->Preview->ValueLabel1, &card->Preview->ValueLabel2, &card->Preview->ValueLabel3,
                                                                    &card->Preview->Separator1, &card->Preview->Separator2})
            *label = Made("label", previewObject)->AddComponent<RichText::RecordingRichText>();
        card->RaisedPositionColour = kRaised;
        card->LoweredPositionColour = kLowered;
        return card;
    }
    // The number of caption lines is the most captions the slot can show at once, which the test
    // of a second status relies on.
    Ref<AbilityDropSlot> Slot(int32_t captionLines)
    {
        Ref<NuvroEngine::GameObject> object = Made("slot");
        Ref<AbilityDropSlot> slot = object->AddComponent<AbilityDropSlot>();
        slot->MarkerSprite = Sprite("marker", object);
        slot->LockObject = Sprite("lock", object);
        slot->HitArea = Made("hit", object)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        slot->Captions = ScriptRuntime::NewArray<Ref<RichText::RichTextBase>>(captionLines);
        for (int32_t i = 0; i < captionLines; ++i)
            (*slot->Captions.Get())[i] = Made("caption", object)->AddComponent<RichText::RecordingRichText>();
        return slot;
    }
    Ref<AbilityDefinition> Ability(int32_t kind, int32_t statusKind = 0)
    {
        // Ids count up from 20, so two abilities of one test never share one.
        Ref<AbilityDefinition> ability = m_Figures.Ability(20 + m_NextId++);
        ability->m_Kind = kind;
        ability->m_StatusKind = statusKind;
        ability->m_AmountRange = IntRange(10, 20);
        ability->m_IconName = System::String::New("icon_bolt");
        return ability;
    }
    // Needs a sprite that already has a definition, which the Sprite helper ensures with "blank".
    static std::string NameOf(const Ref<Sprite2DToolkit::SpriteComponent>& sprite) { return sprite->Sprite().CurrentDefinition()->name; }
    static void ExpectColour(Color expected, Color got, const std::string& what)
    {
        EXPECT_FLOAT_EQ(expected.r, got.r) << what;
        EXPECT_FLOAT_EQ(expected.g, got.g) << what;
        EXPECT_FLOAT_EQ(expected.b, got.b) << what;
        EXPECT_FLOAT_EQ(expected.a, got.a) << what;
    }
    // Turns the sprite layer's colour back into the engine's, the reverse of what the card does
    // when it tints.
    static Color SpriteColour(const Ref<Sprite2DToolkit::SpriteComponent>& sprite)
    {
        const Sprite2D::Color c = sprite->Sprite().GetColor();
        return Color{c.r, c.g, c.b, c.a};
    }
    // Gathers the texts of the active lines in line order. Text left in a hidden line is not
    // counted, so an empty result means that no caption is showing.
    static std::vector<std::string> ShownCaptions(const Ref<AbilityDropSlot>& slot)
    {
        std::vector<std::string> shown;
        for (int32_t i = 0; i < slot->Captions->Length(); ++i)
            if ((*slot->Captions.Get())[i]->gameObject()->activeSelf())
                shown.push_back(System::String::Utf8Of((*slot->Captions.Get())[i]->text()));
        return shown;
    }

    Game::Battle::TestBattleTuning m_Tuning;
    Game::Core::TestLocalizationHost m_Texts;
    Game::Figures::TestFigures m_Figures;
    // Declared before m_Made and therefore destroyed after it, since the sprites are given this
    // collection's address.
    Sprite2D::SpriteCollection m_Collection{"Cards", {"cards"}};
    Ref<Game::Figures::FigureStats> m_Owner;
    Game::Abilities::TestMadeObjects m_Made;
    // The framework makes a new fixture object for each test, so the count starts again at 0.
    int32_t m_NextId = 0;
};

TEST_F(ArrangementCardsTest, ASlotCardShowsTheDirectionOfItsMoveInItsPreviewAndItsSlotsCaption)
{
    Ref<ArrangementAbilityCard> card = Card();
    card->IsSlotCard = true;
    // Both positions are set before SetAbility, whose own RefreshPreview then already sees the
    // move from 30 to 60.
    card->set_PreviousPosition(30);
    card->set_Position(60);
    card->SetAbility(m_Owner, Ability(2, 3));
    Ref<AbilityDropSlot> slot = Slot(2);
    slot->SetCard(card);
    ExpectColour(kRaised, card->Preview->Separator2->color(), "raised");
    ExpectColour(kRaised, card->Preview->ValueLabel1->color(), "raised");
    ASSERT_EQ(std::vector<std::string>{"Power up"}, ShownCaptions(slot));
    ExpectColour(AbilityDropSlot::kRaisedCaptionColour, (*slot->Captions.Get())[0]->color(), "the caption is green");

    // Setting the position redraws nothing by itself, so the card's preview and the slot's
    // captions are refreshed one after the other.
    card->set_Position(10);
    card->RefreshPreview();
    slot->RefreshCaptions();
    ExpectColour(kLowered, card->Preview->ValueLabel2->color(), "lowered");
    ASSERT_EQ(std::vector<std::string>{"Power down"}, ShownCaptions(slot));
    ExpectColour(AbilityDropSlot::kLoweredCaptionColour, (*slot->Captions.Get())[0]->color(), "the caption is red");

    // Back at 30 there is no move: the preview takes the equal colour and the slot shows no
    // caption at all, rather than one without a direction.
    card->set_Position(30);
    card->RefreshPreview();
    slot->RefreshCaptions();
    ExpectColour(card->EqualColour, card->Preview->ValueLabel3->color(), "back where it was");
    EXPECT_TRUE(ShownCaptions(slot).empty());
    EXPECT_EQ(0, slot->CaptionCount);
}

TEST_F(ArrangementCardsTest, GreyingHappensOnlyOnAChangeAndInteractableBringsWhiteBack)
{
    Ref<ArrangementAbilityCard> card = Card();
    card->SetAbility(m_Owner, Ability(0));
    EXPECT_TRUE(card->HitArea->enabled());
    card->SetInteractable(false);
    ExpectColour(ArrangementAbilityCard::kGreyedColour, SpriteColour(card->FrameSprite), "greyed");
    ExpectColour(ArrangementAbilityCard::kGreyedColour, SpriteColour(card->EmptyMarker), "greyed");
    EXPECT_FALSE(card->HitArea->enabled());
    // Red is neither the greyed nor the white look, so a second SetInteractable(false) that
    // painted again would be noticed.
    card->FrameSprite->Sprite().SetColor(Sprite2D::Color{1, 0, 0, 1});
    card->SetInteractable(false);
    ExpectColour(Color{1, 0, 0, 1}, SpriteColour(card->FrameSprite), "a second false changes nothing");
    card->SetInteractable(true);
    ExpectColour(Color::white(), SpriteColour(card->FrameSprite), "white again");
    ExpectColour(Color::white(), SpriteColour(card->IconSprite), "white again");
    EXPECT_TRUE(card->HitArea->enabled());
}

TEST_F(ArrangementCardsTest, ACardShowsItsAbilityInItsFamilysFrameAndWithoutOneTheEmptyMarker)
{
    Ref<ArrangementAbilityCard> card = Card();
    Ref<AbilityDefinition> timed = Ability(0);
    // With both a cast time and a use limit set, the expected timed frame also proves which of the
    // two goes first.
    timed->m_CastTime = 1.0f;
    timed->m_UseLimit = 2;
    m_Owner->Definition->Abilities->Add(Game::Figures::TestFigures::Entry(timed->Id(), 50));
    card->SetAbility(m_Owner, timed);
    EXPECT_EQ("CardFrameTimed", NameOf(card->FrameSprite)) << "locked: no suffix";
    EXPECT_EQ("icon_bolt", NameOf(card->IconSprite));
    EXPECT_TRUE(card->IconSprite->gameObject()->activeSelf());
    EXPECT_FALSE(card->EmptyMarker->gameObject()->activeSelf());
    EXPECT_TRUE(card->Preview->gameObject()->activeSelf());
    // Changing the count alone leaves the frame as it was; RefreshLook asks again whether the
    // ability is unlocked and adds the suffix.
    m_Owner->UnlockedAbilityCount = 1;
    card->RefreshLook();
    EXPECT_EQ("CardFrameTimed_Lit", NameOf(card->FrameSprite));

    // SetDefinition keeps the owner, and status kind 1 is one that gets no preview.
    Ref<AbilityDefinition> status = Ability(2, 1);
    card->SetDefinition(status);
    EXPECT_EQ(m_Owner.Get(), card->Owner().Get());
    EXPECT_FALSE(card->Preview->gameObject()->activeSelf()) << "a status without damage shows no preview";

    // Clearing the card swaps the icon for the marker and switches off its hit area, though the
    // card is still interactable.
    card->SetAbility(nullptr, nullptr);
    EXPECT_FALSE(card->IconSprite->gameObject()->activeSelf());
    EXPECT_TRUE(card->EmptyMarker->gameObject()->activeSelf());
    EXPECT_FALSE(card->Preview->gameObject()->activeSelf());
    EXPECT_FALSE(card->HitArea->enabled());
}

// Walks through the combinations of lock and card: the hit area is off only while the slot is both
// locked and empty.
TEST_F(ArrangementCardsTest, ALockedEmptySlotTakesNoTouchesUntilACardIsPlacedInIt)
{
    Ref<AbilityDropSlot> slot = Slot(1);
    slot->SetLocked(true);
    EXPECT_FALSE(slot->HitArea->enabled());
    EXPECT_TRUE(slot->LockObject->gameObject()->activeSelf());
    Ref<ArrangementAbilityCard> card = Card();
    card->SetAbility(m_Owner, Ability(0));
    slot->SetCard(card);
    EXPECT_TRUE(slot->HitArea->enabled());
    // The slot is still locked here, so taking the card out closes it to touches again.
    slot->SetCard(nullptr);
    EXPECT_FALSE(slot->HitArea->enabled());
    slot->SetLocked(false);
    EXPECT_TRUE(slot->HitArea->enabled());
    EXPECT_FALSE(slot->LockObject->gameObject()->activeSelf());

    // A mark of 2 shows the marked sprite and 0 the plain one.
    slot->SetMarked(2);
    EXPECT_EQ(AbilityDropSlot::kMarkedSprite, NameOf(slot->MarkerSprite));
    slot->SetMarked(0);
    EXPECT_EQ(AbilityDropSlot::kPlainSprite, NameOf(slot->MarkerSprite));
}

TEST_F(ArrangementCardsTest, CaptionKeysFollowTheAbilitysKind)
{
    // One row is an input of CaptionKey and the key it should give, with nullptr for no caption.
    // The two rows of status kind 8 differ only in the middle value, 1.0 against 0.0, and expect
    // different keys. The row {0, 3, 0} checks that a status kind gives no key to an ability of
    // kind 0.
    struct Case
    {
        int32_t kind;
        int32_t statusKind;
        int32_t shareKind;
        float middle;
        const char* key;
    } cases[] = {
        {2, 1, 0, 1.0f, "caption_stat_a"},  {2, 25, 0, 1.0f, "caption_stat_b"}, {2, 28, 0, 1.0f, "caption_stat_c"},
        {2, 8, 0, 1.0f, "caption_stat_d"},  {2, 8, 0, 0.0f, "caption_stat_e"},  {2, 18, 0, 1.0f, nullptr},
        {2, 27, 0, 1.0f, nullptr},          {2, 29, 0, 1.0f, "caption_stat_f"}, {2, 30, 0, 1.0f, nullptr},
        {3, 0, 2, 1.0f, "caption_stat_c"},  {3, 0, 1, 1.0f, nullptr},           {8, 0, 0, 1.0f, "caption_stat_c"},
        {5, 0, 0, 1.0f, "caption_stat_g"},  {0, 3, 0, 1.0f, nullptr},           {4, 0, 0, 1.0f, nullptr},
    };
    for (const Case& c : cases)
    {
        const char* key = AbilityDropSlot::CaptionKey(c.kind, c.statusKind, c.shareKind, c.middle);
        // Null becomes "none" on both sides, because a std::string cannot be built from a null
        // pointer and the word reads well in a failure message.
        EXPECT_EQ(c.key == nullptr ? std::string("none") : std::string(c.key), key == nullptr ? std::string("none") : std::string(key))
            << c.kind << "/" << c.statusKind << "/" << c.shareKind << "/" << c.middle;
    }
}

TEST_F(ArrangementCardsTest, ASecondStatusAddsASecondCaptionWhileLinesLastAndABadStatusKindIsAnError)
{
    Ref<ArrangementAbilityCard> card = Card();
    card->IsSlotCard = true;
    // The previous position is not set and starts below 60, so both captions say "up".
    card->set_Position(60);
    Ref<AbilityDefinition> ability = Ability(2, 1);
    // The second status has its own caption: kind 1 gives "Speed up" and kind 4 adds "Guard up",
    // which fills the two lines and makes a third caption fail.
    ability->m_SecondaryStatusKind = 4;
    card->SetAbility(m_Owner, ability);
    Ref<AbilityDropSlot> slot = Slot(2);
    slot->SetCard(card);
    EXPECT_EQ((std::vector<std::string>{"Speed up", "Guard up"}), ShownCaptions(slot));
    EXPECT_FALSE(slot->AddCaption(System::String::New("more"), Color::white())) << "every line is in use";
    EXPECT_EQ(2, slot->CaptionCount);

    // The definition is changed in place, and the slot reads it anew on refresh. The bad first
    // status is logged once and gets no caption, so the second one is the only caption left.
    ability->m_StatusKind = 31;
    LogCapture log;
    slot->RefreshCaptions();
    EXPECT_EQ(1, log.Count(AbilityDropSlot::kStatusKindError));
    EXPECT_EQ(std::vector<std::string>{"Guard up"}, ShownCaptions(slot));
}

TEST_F(ArrangementCardsTest, ACardHookHoldsAPairOnlyWithItsAbilityAndLetsAWholePairGoWhenDisabled)
{
    // The hook finds its component as soon as it is added, since its object is active.
    Ref<NuvroEngine::GameObject> object = Made("hook");
    Ref<Game::Abilities::AbilityCardHook> hook = object->AddComponent<Game::Abilities::AbilityCardHook>();
    EXPECT_NE(nullptr, hook->CachedComponent.Get()) << "taken from its own object on waking";
    Ref<AbilityDefinition> ability = Ability(0);
    hook->SetPair(object, ability);
    EXPECT_TRUE(hook->Bound);
    // Without an ability the object is still stored, but Bound is false. Disabling then leaves the
    // object in place, because only a whole pair is let go.
    hook->SetPair(object, nullptr);
    EXPECT_FALSE(hook->Bound) << "a pair without an ability is kept unbound";
    EXPECT_EQ(object.Get(), hook->BoundObject.Get());
    object->SetActive(false);
    EXPECT_EQ(object.Get(), hook->BoundObject.Get()) << "an incomplete pair stays";
    // The object is made active again first, so that the next SetActive(false) is a real change
    // and disables the hook with a whole pair.
    object->SetActive(true);
    hook->SetPair(object, ability);
    object->SetActive(false);
    EXPECT_FALSE(hook->Bound);
    EXPECT_EQ(nullptr, hook->BoundObject.Get());
    EXPECT_EQ(nullptr, hook->BoundAbility.Get());
}
} // namespace

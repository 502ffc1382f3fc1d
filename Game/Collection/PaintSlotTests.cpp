// The paint slot in both modes over the situations of a paint (worn, owned, held, neither,
// a special one not discovered), the no-paint slot, the highlight, and the paint icon.

#include "Game/Collection/PaintSlot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Collection/CollectionTestSupport.h"
#include "Game/Collection/PaintIcon.h"
#include "Game/Collection/TestRendererSwitch.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using namespace Game::Collection;
using Game::Figures::FigureInstance;
using Game::Figures::FigurePaint;
using ScriptRuntime::Ref;

// Visibility is read from the tint's alpha, because the slot hides sprites by making them
// transparent; the game object and its renderer are not asked. An alpha of exactly 0.5 counts as
// hidden.
bool Shown(const Ref<Sprite2DToolkit::SpriteComponent>& sprite)
{
    return sprite->Sprite().GetColor().a > 0.5f;
}

// A sprite with no current definition gives an empty name, so a comparison with an expected name
// fails as a normal test failure instead of dereferencing null.
std::string SpriteName(const Ref<Sprite2DToolkit::SpriteComponent>& sprite)
{
    const Sprite2D::SpriteDefinition* definition = sprite->Sprite().CurrentDefinition();
    return definition != nullptr ? definition->name : std::string();
}

// Holds one slot with its references wired by hand and one figure placed in the player's
// collection. Ownership, held items and discovered paints pile up in m_Figure and m_Data during a
// test, so each situation needs a paint id of its own.
class PaintSlotTest : public CollectionWidgetTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CollectionWidgetTest::RegisterMoreTestClasses();
        TestRendererSwitch::RegisterClasses();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("Nuvro.RichText.dll");
        CollectionWidgetTest::SetUp();
        m_Renderers = std::make_unique<TestRendererSwitch>();
        // The tests tell backgrounds and frames apart by sprite name, so each name they expect
        // must be in the collection before the slot looks it up.
        for (const char* name : {PaintSlot::kNormalAvailableBackground, PaintSlot::kNormalUnknownBackground, PaintSlot::kSpecialAvailableBackground,
                                 PaintSlot::kSpecialUnknownBackground, PaintSlot::kNoPaintIcon, "frame", "frame_special", PaintIcon::kNormalFrame, PaintIcon::kSpecialFrame})
            m_Sprites.Add(Sprite2D::SpriteDefinition{name, 0, {}, {10, 10}});
        m_Slot = &AddWidget<PaintSlot>("paint slot");
        m_Slot->gameObject()->AddComponent<Sprite2DToolkit::UIItemComponent>();
        // The list holds addresses of the slot's own fields, so the loop fills those fields rather
        // than copies. All five sprites start at index 0, which lets a test see that the slot
        // later chose another.
        for (PaintSlot::SpriteRef* sprite : {&m_Slot->m_Background, &m_Slot->m_Icon, &m_Slot->m_Highlight, &m_Slot->m_Frame, &m_Slot->m_CurrencyIcon})
        {
            *sprite = MakeObject("sprite")->AddComponent<Sprite2DToolkit::SpriteComponent>();
            (*sprite)->Sprite().SetSprite(&m_Sprites, 0);
        }
        m_Slot->m_LockMarker = MakeObject("lock")->AddComponent<NuvroEngine::MeshRenderer>();
        m_Slot->m_WornMarker = MakeObject("worn")->AddComponent<NuvroEngine::MeshRenderer>();
        m_Slot->m_PriceLabel = MakeObject("price")->AddComponent<RichText::RecordingRichText>();
        m_Slot->m_UseMarker = MakeObject("use");
        // PriceShown reads the label's alpha, and a special price takes this colour, so the alpha
        // must stay above 0.5 for the price to count as shown.
        m_Slot->m_SpecialPriceColour = NuvroEngine::Color{1.0f, 0.0f, 1.0f, 1.0f};
        m_Slot->m_FrameSpriteName = System::String::New("frame");
        m_Slot->m_SpecialFrameSpriteName = System::String::New("frame_special");
        m_Data = Game::Figures::PlayerData::Instance();
        m_Figure = m_Figures.Owned(m_Figures.Definition(1), 7);
        m_Data->CollectionB()->Add(m_Figure);
    }
    // The fixture lets go of its script references before the base tears down, while the renderer
    // switch is kept until after it.
    void TearDown() override
    {
        m_Figure = nullptr;
        m_Data = nullptr;
        CollectionWidgetTest::TearDown();
        m_Renderers.reset();
    }
    // Each call makes a new paint object, so what is owned, held or discovered can match it by id
    // only. Icon sprite 3 differs from the 0 set in SetUp, so reading back 3 shows that the
    // paint's icon was applied.
    Ref<FigurePaint> Paint(int32_t id, bool special, int32_t price = 150)
    {
        Ref<FigurePaint> paint = ScriptRuntime::New<FigurePaint>(0, id);
        paint->IsSpecial = special;
        paint->Price = price;
        paint->IconSpriteId = 3;
        return paint;
    }
    // Changes only the figure's list, creating it on first use. The slot shows the change after
    // the next SetPaint or RefreshState.
    void Own(int32_t id)
    {
        if (m_Figure->OwnedPaintIds == nullptr)
            m_Figure->OwnedPaintIds = ScriptRuntime::New<FigureInstance::IntList>();
        m_Figure->OwnedPaintIds->Add(id);
    }
    // A paint counts as held when the player has an item with the same id as the paint; one such
    // item is enough.
    void Hold(int32_t id)
    {
        Ref<Game::Items::ItemDefinition> item = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::ItemDefinition>();
        item->Id = id;
        m_Data->AddItem(item, 1);
    }
    // True only if label and currency icon are both visible; a false result says that at least one
    // of them is hidden.
    bool PriceShown() const { return m_Slot->m_PriceLabel->color().a > 0.5f && Shown(m_Slot->m_CurrencyIcon); }
    // The lock and worn markers are switched through their renderers and the use marker through
    // its game object, so each query reads the matching switch.
    bool Locked() const { return m_Slot->m_LockMarker->enabled(); }
    bool UseShown() const { return m_Slot->m_UseMarker->activeSelf(); }
    bool WornShown() const { return m_Slot->m_WornMarker->enabled(); }
    bool ButtonEnabled() const { return m_Slot->ButtonBehaviour()->enabled(); }

    std::unique_ptr<TestRendererSwitch> m_Renderers;
    PaintSlot* m_Slot = nullptr;
    Ref<Game::Figures::PlayerData> m_Data;
    Ref<FigureInstance> m_Figure;
};

// In the full mode the button works only for a paint that is worn, owned or held, and undiscovered
// paints get the unknown backgrounds. In the plain mode the button always works and the available
// backgrounds are used throughout, though a special paint not yet discovered still shows the lock
// in place of a price.
TEST_F(PaintSlotTest, EachSituationShowsPriceLockUseOrWornMarkerInBothModes)
{
    // The numeric value goes into the failure label: "5 plain" is kSpecialUnknown with full set to
    // false.
    enum Situation
    {
        kWorn,
        kOwned,
        kHeld,
        // Discovered, yet neither owned nor held, which is what separates it from
        // kNormalNeverDiscovered: the same price, but the available background.
        kNeither,
        kSpecialDiscovered,
        kSpecialUnknown,
        kNormalNeverDiscovered,
    };
    struct Case
    {
        Situation situation;
        bool full;
        bool price, lock, use, worn, button;
        const char* background;
    };
    const Case cases[] = {
        {kWorn, true, false, false, false, true, true, PaintSlot::kNormalAvailableBackground},
        {kOwned, true, false, false, false, false, true, PaintSlot::kNormalAvailableBackground},
        {kHeld, true, false, false, true, false, true, PaintSlot::kNormalAvailableBackground},
        {kNeither, true, true, false, false, false, false, PaintSlot::kNormalAvailableBackground},
        {kNormalNeverDiscovered, true, true, false, false, false, false, PaintSlot::kNormalUnknownBackground},
        {kSpecialDiscovered, true, true, false, false, false, false, PaintSlot::kSpecialAvailableBackground},
        {kSpecialUnknown, true, false, true, false, false, false, PaintSlot::kSpecialUnknownBackground},
        {kWorn, false, false, false, false, true, true, PaintSlot::kNormalAvailableBackground},
        {kHeld, false, false, false, true, false, true, PaintSlot::kNormalAvailableBackground},
        {kNormalNeverDiscovered, false, true, false, false, false, true, PaintSlot::kNormalAvailableBackground},
        {kSpecialUnknown, false, false, true, false, false, true, PaintSlot::kSpecialAvailableBackground},
    };
    // The eleven cases use ids 11 to 21. A reused id would carry ownership, items or discovery
    // over from an earlier case.
    int32_t id = 10;
    for (const Case& c : cases)
    {
        ++id;
        const bool special = c.situation == kSpecialDiscovered || c.situation == kSpecialUnknown;
        // A worn paint is owned as well, so it is added to the figure's list before being
        // selected.
        if (c.situation == kWorn || c.situation == kOwned)
            Own(id);
        if (c.situation == kWorn)
            m_Data->SelectSkin(m_Figure, id);
        if (c.situation == kHeld)
            Hold(id);
        // The owned and held cases get no mark here and still expect the available background:
        // having a paint is enough to make it known.
        if (c.situation == kNeither || c.situation == kSpecialDiscovered)
            m_Data->MarkPaintDiscovered(id);
        // Comes after the state is prepared, since the slot works out its markers from that state
        // during this call.
        m_Slot->SetPaint(Paint(id, special), m_Figure, c.full);
        const std::string label = std::to_string(static_cast<int>(c.situation)) + (c.full ? " full" : " plain");
        EXPECT_EQ(c.price, PriceShown()) << label;
        EXPECT_EQ(c.lock, Locked()) << label;
        EXPECT_EQ(c.use, UseShown()) << label;
        EXPECT_EQ(c.worn, WornShown()) << label;
        EXPECT_EQ(c.worn, m_Slot->IsHighlighted()) << label;
        EXPECT_EQ(c.button, ButtonEnabled()) << label;
        EXPECT_EQ(c.background, SpriteName(m_Slot->m_Background)) << label;
        // The frame's sprite follows the kind of paint even while the frame is hidden; whether it
        // is visible depends on ownership alone, so a held paint shows none.
        EXPECT_EQ(special ? "frame_special" : "frame", SpriteName(m_Slot->m_Frame)) << label;
        EXPECT_EQ(c.situation == kWorn || c.situation == kOwned, Shown(m_Slot->m_Frame)) << label << ": the frame follows ownership";
    }
}

TEST_F(PaintSlotTest, ThePriceTextAndColoursFollowTheKindOfPaint)
{
    // Paint 4 is never marked as discovered. A normal paint still shows its price then, in the
    // active colour, but not its icon.
    m_Slot->SetPaint(Paint(4, false, 250), m_Figure, true);
    EXPECT_EQ("250", System::String::Utf8Of(m_Slot->m_PriceLabel->text()));
    EXPECT_TRUE(NuvroEngine::Color::op_Equality(m_Slot->m_ActiveColour, m_Slot->m_PriceLabel->color()));
    EXPECT_FALSE(Shown(m_Slot->m_Icon)) << "an unknown normal paint's icon is hidden in the full mode";

    // A special paint has to be discovered first, or the slot would show the lock instead of the
    // price.
    m_Data->MarkPaintDiscovered(5);
    m_Slot->SetPaint(Paint(5, true, 900), m_Figure, true);
    EXPECT_EQ("900", System::String::Utf8Of(m_Slot->m_PriceLabel->text()));
    EXPECT_TRUE(NuvroEngine::Color::op_Equality(m_Slot->m_SpecialPriceColour, m_Slot->m_PriceLabel->color()));
    const Sprite2D::Color background = m_Slot->m_Background->Sprite().GetColor();
    const Sprite2D::Color icon = m_Slot->m_Icon->Sprite().GetColor();
    EXPECT_FLOAT_EQ(0.32f, background.r) << "discovered but not had: greyed";
    EXPECT_FLOAT_EQ(0.5f, icon.r);
    EXPECT_EQ(3, m_Slot->m_Icon->Sprite().SpriteId());
    EXPECT_EQ(5, m_Slot->PaintId());
}

// The item is still held after Own, so the second half proves that ownership outranks it: the use
// marker goes and the frame appears. RefreshState alone is enough, without setting the paint
// again.
TEST_F(PaintSlotTest, AHeldItemShowsTheUseMarkerUntilTheFigureOwnsThePaint)
{
    Hold(6);
    m_Slot->SetPaint(Paint(6, false), m_Figure, true);
    EXPECT_TRUE(UseShown());
    EXPECT_FALSE(PriceShown());
    Own(6);
    m_Slot->RefreshState(true);
    EXPECT_FALSE(UseShown());
    EXPECT_FALSE(PriceShown());
    EXPECT_TRUE(Shown(m_Slot->m_Frame));
}

// The highlight is not a stored flag but a comparison of the highlight's colour with
// m_ActiveColour. Changing that field turns the answer to false until SetHighlight(true) applies
// the new colour.
TEST_F(PaintSlotTest, TheHighlightHoldsOnlyWhileTheActiveColourIsUnchanged)
{
    m_Slot->SetHighlight(true);
    EXPECT_TRUE(m_Slot->IsHighlighted());
    m_Slot->m_ActiveColour = NuvroEngine::Color{1.0f, 0.5f, 1.0f, 1.0f};
    EXPECT_FALSE(m_Slot->IsHighlighted());
    m_Slot->SetHighlight(true);
    EXPECT_TRUE(m_Slot->IsHighlighted());
    m_Slot->SetHighlight(false);
    EXPECT_FALSE(m_Slot->IsHighlighted());
}

TEST_F(PaintSlotTest, TheNoPaintSlotGlowsOnlyWhileTheFigureWearsNoPaint)
{
    // The glow survives Clear only in a slot without a frame; the next test covers the other case.
    m_Slot->m_Frame = nullptr;
    Own(8);
    m_Slot->SetPaint(Paint(8, true), m_Figure, true);
    // Clear drops the paint but keeps the figure, which it needs to find out whether any paint is
    // worn. Paint 8 is owned but not selected at this point, so the slot glows.
    m_Slot->Clear();
    EXPECT_EQ(PaintSlot::kNoPaintId, m_Slot->PaintId());
    EXPECT_EQ(nullptr, m_Slot->m_Paint);
    EXPECT_EQ(m_Figure, m_Slot->m_Figure);
    EXPECT_TRUE(m_Slot->IsHighlighted());
    EXPECT_EQ(PaintSlot::kNoPaintIcon, SpriteName(m_Slot->m_Icon));
    EXPECT_EQ(PaintSlot::kNormalAvailableBackground, SpriteName(m_Slot->m_Background));
    EXPECT_FALSE(PriceShown() || Locked() || UseShown() || WornShown());

    // Selecting a paint does not reach the slot by itself here, so Clear runs again to work out
    // the glow.
    m_Data->SelectSkin(m_Figure, 8);
    m_Slot->Clear();
    EXPECT_FALSE(m_Slot->IsHighlighted());
}

// No paint was set before, so Clear also has to cope with a slot that has had no figure. The frame
// still gets its normal sprite although it is hidden.
TEST_F(PaintSlotTest, WithAFrameTheNoPaintSlotHidesHighlightAndFrame)
{
    m_Slot->Clear();
    EXPECT_FALSE(m_Slot->IsHighlighted()) << "tinted inactive after the glow was set";
    EXPECT_FALSE(Shown(m_Slot->m_Frame));
    EXPECT_EQ("frame", SpriteName(m_Slot->m_Frame));
}

// The id stays 2 while the special flag changes, so the frame is shown to follow the flag and not
// the id. With a null paint the icon's object is switched off, whereas the frame stays on its
// normal sprite.
TEST_F(PaintSlotTest, ThePaintIconShowsItsPaintOrTheEmptyNormalFrame)
{
    PaintIcon& icon = AddWidget<PaintIcon>("paint icon");
    icon.m_Frame = MakeObject("frame")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    icon.m_Icon = MakeObject("icon")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    for (const Ref<Sprite2DToolkit::SpriteComponent>& sprite : {icon.m_Frame, icon.m_Icon})
        sprite->Sprite().SetSprite(&m_Sprites, 0);
    icon.SetPaint(Paint(2, true));
    EXPECT_TRUE(icon.m_Icon->gameObject()->activeSelf());
    EXPECT_EQ(3, icon.m_Icon->Sprite().SpriteId());
    EXPECT_EQ(PaintIcon::kSpecialFrame, SpriteName(icon.m_Frame));
    icon.SetPaint(Paint(2, false));
    EXPECT_EQ(PaintIcon::kNormalFrame, SpriteName(icon.m_Frame));
    icon.SetPaint(nullptr);
    EXPECT_FALSE(icon.m_Icon->gameObject()->activeSelf());
    EXPECT_EQ(PaintIcon::kNormalFrame, SpriteName(icon.m_Frame));
}
} // namespace

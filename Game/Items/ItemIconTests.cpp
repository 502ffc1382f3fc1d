// The item icon over the rendering fakes: the kind's band and the atlas cell written to
// its renderers' own materials, nothing written again for the same item, and the start
// that moves its objects to the icon layer and switches its highlight on.

#include "Game/Items/ItemIcon.h"

#include <gtest/gtest.h>

#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Helpers/RenderingTestSupport.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Items::ItemDefinition;
using Game::Items::ItemIcon;
using NuvroEngine::Vector2;
using ScriptRuntime::Ref;

// Fixture that builds icons on the fake renderers and reads back the texture offsets they were
// given.
class ItemIconTest : public Game::Core::RenderingTest
{
protected:
    Ref<ItemIcon> MakeIcon()
    {
        Ref<NuvroEngine::GameObject> holder = Make("icon");
        // Switched off before the component is added, so Start does not run until a test activates
        // the object.
        holder->SetActive(false);
        Ref<ItemIcon> icon = holder->AddComponent<ItemIcon>();
        for (Ref<NuvroEngine::Renderer>* renderer : {&icon->m_KindRenderer, &icon->m_CellRenderer})
        {
            *renderer = m_Rendering->NewRenderer({});
            // Each renderer gets a material of its own; with a shared one the cell's offset would
            // overwrite the band's.
            m_Rendering->Renderer(renderer->Get()).material = m_Rendering->NewMaterial(nullptr);
        }
        return icon;
    }
    static Ref<ItemDefinition> MakeItem(int32_t kind, int32_t column, int32_t row)
    {
        Ref<ItemDefinition> item = ScriptRuntime::New<ItemDefinition>();
        item->Kind = kind;
        item->AtlasColumn = column;
        item->AtlasRow = row;
        return item;
    }
    Vector2 OffsetOf(const Ref<NuvroEngine::Renderer>& renderer)
    {
        return m_Rendering->Material(m_Rendering->Renderer(renderer.Get()).material.Get()).textureOffsets[1];
    }
};

TEST_F(ItemIconTest, TheKindPicksTheBandAndTheAtlasPlacePicksTheCell)
{
    // One item's kind and atlas place, with the two offsets expected from them.
    struct Case
    {
        int32_t kind;
        int32_t column;
        int32_t row;
        Vector2 band;
        Vector2 cell;
    };
    // Kinds 1 and 7 both fall to the 0.66 band, as neither is 0 or 2. The rows cover both ends of
    // the vertical offset: row 0 gives 1 and row 6 gives 0.
    const Case cases[] = {
        {0, 0, 0, {0, 0}, {0, 1}},
        {2, 2, 5, {0, 0.33f}, {0.3333f, 0.1667f}},
        {1, 5, 1, {0, 0.66f}, {0.8333f, 0.8333f}},
        {7, 3, 6, {0, 0.66f}, {0.5f, 0}},
    };
    Ref<ItemIcon> icon = MakeIcon();
    for (const Case& c : cases)
    {
        // A new item for each case, so SetItem sees a different object and redraws the same icon.
        icon->set_Item(MakeItem(c.kind, c.column, c.row));
        const Vector2 band = OffsetOf(icon->m_KindRenderer);
        const Vector2 cell = OffsetOf(icon->m_CellRenderer);
        // The expected thirds and sixths are rounded to four places, hence a tolerance instead of
        // equality.
        EXPECT_NEAR(c.band.x, band.x, 1e-4f) << c.kind;
        EXPECT_NEAR(c.band.y, band.y, 1e-4f) << c.kind;
        EXPECT_NEAR(c.cell.x, cell.x, 1e-4f) << c.column << ", " << c.row;
        EXPECT_NEAR(c.cell.y, cell.y, 1e-4f) << c.column << ", " << c.row;
    }
}

TEST_F(ItemIconTest, TheSameItemAgainTouchesNoMaterial)
{
    Ref<ItemIcon> icon = MakeIcon();
    Ref<ItemDefinition> item = MakeItem(2, 2, 5);
    icon->SetItem(item);
    EXPECT_EQ(item.Get(), icon->Item().Get());
    const size_t writes = m_Rendering->OffsetWrites();
    // One redraw writes two offsets, one for the band and one for the cell.
    EXPECT_EQ(2u, writes);
    icon->SetItem(item);
    icon->set_Item(item);
    EXPECT_EQ(writes, m_Rendering->OffsetWrites());
    // This does change the bound item and reaches Redraw, which returns before it writes.
    icon->SetItem(nullptr);
    EXPECT_EQ(writes, m_Rendering->OffsetWrites()) << "no item, nothing drawn";
}

TEST_F(ItemIconTest, StartMovesTheIconToItsLayerAndSwitchesTheHighlightOn)
{
    // The name is given its number before the icon starts, because Start looks the layer up by
    // name.
    m_Rendering->NameLayer(ItemIcon::kIconLayer, 12);
    Ref<ItemIcon> icon = MakeIcon();
    Ref<NuvroEngine::GameObject> child = Make("frame");
    child->transform()->set_parent(icon->transform());
    Ref<Game::Core::MarkerBehaviour> other = child->AddComponent<Game::Core::MarkerBehaviour>();
    // The highlight sits on the child and starts disabled, so one object shows both that the layer
    // reaches below the icon and that the highlight is switched on.
    icon->m_Highlight = other;
    other->set_enabled(false);
    icon->gameObject()->SetActive(true);
    // Start runs in the loop's frame after activation, so the checks have to follow it.
    m_Loop.Frame(0.1);
    EXPECT_EQ(12, icon->gameObject()->layer());
    EXPECT_EQ(12, child->layer());
    EXPECT_TRUE(other->enabled());
}
} // namespace

/*
 * Binds a tower floor to the widget's scene parts and switches them to match the floor's type.
 * SetFloor stores the tower and floor, builds the tower's sprite collection for the two
 * decorations, then hands over to ShowChest, or to ShowOpponent followed by ShowPrize. Those two
 * read m_Floor, so a floor has to be bound before they run. Portraits and prize icon names come
 * from the installed TowerGameLink, and a lookup without one counts as not found.
 */
#include "Game/Tower/Widgets/TowerFloorWidget.h"

#include <string>

#include "Game/Toolkits/Sprite2D/SpriteCollectionResources.h"
#include "Game/Tower/TowerGameLink.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Tower
{
using ScriptRuntime::Ref;

void TowerFloorWidget::SetFloor(Ref<TowerDefinition> tower, Ref<TowerFloor> floor, bool isTop)
{
    // Compares object identity, not content: another TowerFloor object with equal values is drawn
    // again, while edits to the bound floor are not picked up by passing it again.
    if (floor.Get() == m_Floor.Get())
        return;
    m_Tower = std::move(tower);
    m_Floor = std::move(floor);
    // The decorations leave the previous tower's collection before it goes.
    std::unique_ptr<Sprite2D::SpriteCollection> sprites =
        m_Tower->Sprites.Get() != nullptr ? m_Tower->Sprites->Build(System::String::Utf8Of(m_Tower->Id)) : nullptr;
    if (sprites != nullptr)
        for (const Ref<Sprite2DToolkit::SpriteComponent>& decoration : {TopDecorationA, TopDecorationB})
            decoration->Sprite().SetSprite(sprites.get(), m_Tower->EmblemSprite);
    // Moving the unique_ptr keeps the collection at the same address, so the raw pointer just
    // given to the decorations still holds.
    m_TowerSprites = std::move(sprites);
    // A chest floor already has its emblem sprites set here, but its opponent, prizes and isTop go
    // unread.
    if (m_Floor->Type == TowerFloor::kChestFloor)
    {
        ShowChest();
        return;
    }
    if (m_Floor->Type != TowerFloor::kBattleFloor)
        return;
    ShowOpponent(isTop);
    ShowPrize();
}

// HasPrize drives the marker, while the number of PrizeIds picks the icon: {40} shows PrizeIcon,
// {40, 41} shows MysteryPrizeIcon. Without a prize both icons keep their state.
void TowerFloorWidget::ShowPrize()
{
    if (!m_Floor->HasPrize)
    {
        if (PrizeMarker != nullptr)
            PrizeMarker->SetActive(false);
        return;
    }
    if (PrizeMarker != nullptr)
        PrizeMarker->SetActive(true);
    // A missing list counts as zero, which matches neither branch below and leaves both icons
    // alone.
    const int32_t count = m_Floor->PrizeIds.Get() != nullptr ? m_Floor->PrizeIds->Count() : 0;
    if (count > 1)
    {
        PrizeIcon->gameObject()->SetActive(false);
        MysteryPrizeIcon->SetActive(true);
    }
    else if (count == 1)
    {
        PrizeIcon->gameObject()->SetActive(true);
        TowerGameLink* link = TowerGameLink::Installed();
        std::optional<std::string> icon = link != nullptr ? link->PrizeIconName((*m_Floor->PrizeIds)[0]) : std::nullopt;
        // A prize the catalog lacks leaves the icon as it was.
        if (icon.has_value())
            PrizeIcon->Sprite().SetSprite(*icon);
        MysteryPrizeIcon->SetActive(false);
    }
}

void TowerFloorWidget::ShowOpponent(bool isTop)
{
    TowerGameLink* link = TowerGameLink::Installed();
    std::optional<OpponentPicture> portrait = link != nullptr ? link->FindOpponentPortrait(m_Floor->OpponentId) : std::nullopt;
    if (portrait.has_value())
    {
        const Sprite2D::SpriteCollection* portraits = Sprite2DToolkit::LoadSpriteCollection(portrait->collectionPath);
        OpponentPortrait->Sprite().SetSprite(portraits, portrait->spriteName);
    }
    else
        NuvroEngine::Debug::LogError(System::String::New(kUnknownOpponentLog + std::to_string(m_Floor->OpponentId)));
    // Outside the portrait branch, so an unknown opponent still gets its decorations switched.
    TopDecorationA->gameObject()->SetActive(isTop);
    TopDecorationB->gameObject()->SetActive(isTop);
}

void TowerFloorWidget::ShowChest()
{
    FloorAnimator->gameObject()->SetActive(false);
    ChestGroup->SetActive(true);
    ChestAnimator->gameObject()->SetActive(true);
}
} // namespace Game::Tower

NUVRO_SCRIPT_CLASS(Game::Tower::TowerFloorWidget, NuvroEngine::NovaBehaviour, "Game.Tower.dll", "Game.Tower", "TowerFloorWidget")
{
    using Game::Tower::TowerFloorWidget;
    c.Field("FloorAnimator", &TowerFloorWidget::FloorAnimator);
    c.Field("ChestAnimator", &TowerFloorWidget::ChestAnimator);
    c.Field("ChestEffectAnimator", &TowerFloorWidget::ChestEffectAnimator);
    c.Field("OpponentPortrait", &TowerFloorWidget::OpponentPortrait);
    c.Field("TopDecorationA", &TowerFloorWidget::TopDecorationA);
    c.Field("TopDecorationB", &TowerFloorWidget::TopDecorationB);
    c.Field("ChestGroup", &TowerFloorWidget::ChestGroup);
    c.Field("RewardIcon", &TowerFloorWidget::RewardIcon);
    c.Field("TapPrompt", &TowerFloorWidget::TapPrompt);
    c.Field("AmountText", &TowerFloorWidget::AmountText);
    c.Field("RewardTitleText", &TowerFloorWidget::RewardTitleText);
    c.Field("RewardDescriptionText", &TowerFloorWidget::RewardDescriptionText);
    c.Field("PickHint", &TowerFloorWidget::PickHint);
    c.Field("PrizeMarker", &TowerFloorWidget::PrizeMarker);
    c.Field("MysteryPrizeIcon", &TowerFloorWidget::MysteryPrizeIcon);
    c.Field("PrizeIcon", &TowerFloorWidget::PrizeIcon);
    // These two are public in C++ but registered as private and not serialized, since SetFloor
    // fills them at run time.
    constexpr auto kRuntime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_Tower", &TowerFloorWidget::m_Tower, kRuntime);
    c.Field("m_Floor", &TowerFloorWidget::m_Floor, kRuntime);
    c.Method("SetFloor", &TowerFloorWidget::SetFloor);
    c.Method("ShowOpponent", &TowerFloorWidget::ShowOpponent);
    c.Method("ShowChest", &TowerFloorWidget::ShowChest);
}

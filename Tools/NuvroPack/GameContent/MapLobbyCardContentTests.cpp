// The bundled lobby card: the score tiers of the shared random-choice list, each tier's
// badge and frame in the card's atlas with the status icons, and the card's prefab with
// every part its behaviour reaches.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Game/App/AssetRegistry.h"
#include "Game/Map/Lobby/LobbyPlayerCard.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using ScriptRuntime::Ref;

// Checks the packed card by loading it through the game's own registry and resource calls, so a
// name or path that differs between writer and game fails here. One table of scores serves both
// ends of the test: it first fixes which tier and frame the registry gives for a score, then those
// same names are looked up in the atlas. The atlas is found through the path stored in the
// prefab's badge sprite, so the prefab has to load first.
class MapLobbyCardBundleTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override { Game::Core::AssetRegistry::ResetStatics(); }
};

TEST_F(MapLobbyCardBundleTest, TheTiersBadgesAndFramesAreInTheCardsAtlasAndThePrefabHasEveryPart)
{
    Ref<Game::Core::RandomChoiceAsset> tiers = Game::Core::AssetRegistry::Instance()->RandomChoiceAsset();
    ASSERT_NE(nullptr, tiers.Get());
    // The scores sit on both sides of each threshold: 999 is still Bronze and 1000 already Silver,
    // 2999 Silver and 3000 Gold, so a tier's lower bound belongs to the tier. 0 and 90000 cover
    // the two ends.
    const struct
    {
        int32_t score;
        const char* tier;
        const char* frame;
    } cases[] = {
        {0, "Bronze", "tag_bronze"}, {999, "Bronze", "tag_bronze"}, {1000, "Silver", "tag_silver"}, {2999, "Silver", "tag_silver"}, {3000, "Gold", "tag_gold"}, {90000, "Gold", "tag_gold"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.tier, System::String::Utf8Of(tiers->TitleFor(c.score))) << c.score;
        EXPECT_EQ(c.frame, System::String::Utf8Of(tiers->TitleTagFor(c.score))) << c.score;
    }

    Ref<NuvroEngine::GameObject> prefab = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New("Map/LobbyPlayerCard"));
    ASSERT_NE(nullptr, prefab.Get());
    Ref<Game::Map::LobbyPlayerCard> card = prefab->GetComponent<Game::Map::LobbyPlayerCard>();
    ASSERT_NE(nullptr, card.Get());
    // A failure prints only the index into this list, so count from 0 to find the part: 10 is the
    // button's collider, 20 the remove button's label.
    const ScriptRuntime::Object* parts[] = {card->badgeSprite.Get(), card->statusIcon.Get(), card->badgeFrame.Get(), card->scoreText.Get(), card->nameText.Get(),
                                            card->secondNumberText.Get(), card->tagText.Get(), card->buttonBackground.Get(), card->actionButton.Get(),
                                            card->buttonLabel.Get(), card->buttonCollider.Get(), card->unlistedGroup.Get(), card->normalLabelMaterial.Get(),
                                            card->disabledLabelMaterial.Get(), card->listedGroup.Get(), card->content.Get(), card->cardItem.Get(),
                                            card->cardCollider.Get(), card->removeButton.Get(), card->removeSprite.Get(), card->removeLabel.Get()};
    for (size_t i = 0; i < sizeof(parts) / sizeof(parts[0]); ++i)
        EXPECT_NE(nullptr, parts[i]) << "part " << i;
    // One material shared by both fields would pass the null checks, yet show the enabled and the
    // unavailable label alike.
    EXPECT_NE(card->normalLabelMaterial.Get(), card->disabledLabelMaterial.Get());
    // Together the three checks keep the resting place, 0, inside the swipe range, with the open
    // place between it and the minimum: -2 < -1.5 < 0 < 0.5 in the writer's values.
    EXPECT_LT(card->minimumX, card->openX);
    EXPECT_LT(card->openX, 0.0f);
    EXPECT_GT(card->maximumX, 0.0f);

    const std::string atlasPath = System::String::Utf8Of(card->badgeSprite->m_CollectionPath);
    Ref<Sprite2DToolkit::SpriteCollectionAsset> atlas = NuvroEngine::Resources::Load<Sprite2DToolkit::SpriteCollectionAsset>(System::String::New(atlasPath));
    ASSERT_NE(nullptr, atlas.Get()) << atlasPath;
    std::set<std::string> sprites;
    for (int32_t i = 0; i < atlas->Sprites->Length(); ++i)
        sprites.insert(System::String::Utf8Of((*atlas->Sprites)[i]->Name));
    for (const auto& c : cases)
    {
        EXPECT_EQ(1u, sprites.count(c.tier)) << c.tier;
        EXPECT_EQ(1u, sprites.count(c.frame)) << c.frame;
    }
    // These names come from the manifest's map.lobby-card-icon lines, not from the score table, so
    // they are looked up apart.
    for (const char* icon : {"Online", "Battling"})
        EXPECT_EQ(1u, sprites.count(icon)) << icon;
    // The badge gave the path, so it is left out here; the other four sprites must name the same
    // atlas.
    for (const Ref<Sprite2DToolkit::SpriteComponent>& sprite : {card->statusIcon, card->badgeFrame, card->buttonBackground, card->removeSprite})
        EXPECT_EQ(atlasPath, System::String::Utf8Of(sprite->m_CollectionPath));
}
} // namespace

// The shop's services as the game installs them: the shop list is the one the bundle keeps
// at its path, the map's scene is the game context's, the collectible count is the
// registry's catalogue's for this player, and the tutorial is the guide's link exactly
// while the scene has a guide.

#include <gtest/gtest.h>

#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/FigureCatalog.h"
#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Figures/Shop/ShopServices.h"
#include "Game/Figures/Shop/ShopStock.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Map/GameContext.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Game/Story/Guide/GuideShopLink.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Figures::Shop::ShopServices;
using ScriptRuntime::Ref;

// Checks each answer of the installed shop services against the place it is read from: the
// resource table standing for the bundle, the game context, the figure catalogue with the player's
// data, and the scene's guide. Each test first asks for its answer with the owner absent, or sets
// the value, and then asks again through ShopServices::Current(). The statics behind these owners
// are reset before and after a test, so nothing found by one test answers in the next.
class ShopSourcesTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Shop.dll");
        m_MoreImages.push_back("Game.Story.dll");
        PlayerDataTestFixture::SetUp();
        Game::Core::TestResourceTable::Install();
        Game::Core::AssetRegistry::ResetStatics();
        Game::Story::ConversationManager::ResetStatics();
        Game::Map::GameContext::ResetStatics();
    }
    void TearDown() override
    {
        // Tests without a guide leave this null, and the tutorial test leaves it set to an object
        // it has already destroyed; only a live guide is destroyed here.
        if (m_Guide != nullptr && NuvroEngine::Object::op_Implicit(m_Guide.Get()))
            NuvroEngine::Object::DestroyImmediate(m_Guide.Get());
        m_Guide = nullptr;
        Game::Story::ConversationManager::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        m_Figures.Clear();
        PlayerDataTestFixture::TearDown();
    }

    Game::Figures::TestFigures m_Figures;
    Ref<NuvroEngine::GameObject> m_Guide;
};

TEST_F(ShopSourcesTest, TheShopListAndTheMapSceneComeFromTheBundleAndTheGameContext)
{
    EXPECT_EQ(nullptr, ShopServices::Current().Shops()) << "no shop list in the bundle";
    Ref<Game::Figures::Shop::ShopList> shops = Game::Core::TestResourceTable::Add<Game::Figures::Shop::ShopList>("Config/Shops/ShopList");
    Ref<Game::Figures::Shop::ShopEntry> shop = ScriptRuntime::New<Game::Figures::Shop::ShopEntry>();
    shop->code = 12;
    shops->shops->Add(shop);
    // The very object in the table is expected, not a copy, so the entry with code 12 added to it
    // after its creation is found through the services too.
    ASSERT_EQ(shops.Get(), ShopServices::Current().Shops().Get());
    EXPECT_EQ(shop.Get(), ShopServices::Current().Shops()->FindByCode(12).Get());

    Game::Map::GameContext::SetMapSceneName(System::String::New("Harbour Map"));
    EXPECT_EQ("Harbour Map", ShopServices::Current().MapSceneName());
}

TEST_F(ShopSourcesTest, TheCollectibleCountIsTheCataloguesForThisPlayer)
{
    EXPECT_EQ(0, ShopServices::Current().CountCollectibleFigures()) << "no catalogue";
    // The registry has already been asked once while the table was empty; the count of 2 below
    // therefore also needs a catalogue added later to be found.
    Ref<Game::Core::FigureCatalog> catalog = Game::Core::TestResourceTable::Add<Game::Core::FigureCatalog>(Game::Core::AssetRegistry::kFigureCatalogPath);
    catalog->Figures = ScriptRuntime::New<Game::Core::FigureCatalog::FigureList>();
    // Figures 1 and 2 are enabled and open to all, 3 is disabled and 4 is enabled but exclusive,
    // so each reason for leaving a figure out is tried by one figure alone.
    const struct
    {
        int32_t id;
        bool enabled;
        bool exclusive;
    } figures[] = {{1, true, false}, {2, true, false}, {3, false, false}, {4, true, true}};
    for (const auto& f : figures)
    {
        Ref<Game::Figures::FigureDefinition> definition = m_Figures.Definition(f.id);
        definition->IsEnabled = f.enabled;
        definition->IsExclusive = f.exclusive;
        catalog->Figures->Add(definition);
    }
    EXPECT_EQ(2, ShopServices::Current().CountCollectibleFigures()) << "neither the disabled nor the exclusive one";
    // The catalogue counts against the player's data: discovering 4 lifts its exclusion and takes
    // the count from 2 to 3, while the disabled 3 stays out.
    m_Data->RegisterDiscovery(4);
    EXPECT_EQ(3, ShopServices::Current().CountCollectibleFigures()) << "an exclusive figure counts once collected";
}

TEST_F(ShopSourcesTest, TheTutorialIsTheGuidesLinkWhileTheSceneHasAGuide)
{
    EXPECT_EQ(nullptr, ShopServices::Current().Tutorial());
    m_Guide = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Guide"));
    m_Guide->AddComponent<Game::Story::ConversationManager>();
    // Asserted before the comparison, since two null links would compare equal and prove nothing.
    ASSERT_NE(nullptr, ShopServices::Current().Tutorial());
    EXPECT_EQ(Game::Story::GuideShopLink::Live(), ShopServices::Current().Tutorial());
    // The reference is kept while its object goes, so the null answer must come from the guide
    // having left the scene.
    NuvroEngine::Object::DestroyImmediate(m_Guide.Get());
    EXPECT_EQ(nullptr, ShopServices::Current().Tutorial());
}
} // namespace

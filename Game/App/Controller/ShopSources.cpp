// What the blind-box shop asks of the game above it, installed when the game's entry
// library loads: the shop list the bundle carries, the district map's scene, the count of
// figures the registry's catalogue lets the player collect, and the guide as the shop's
// tutorial while the scene has one. Mission wishes and offers, the district's voice lines
// and the shop's conversations keep the answers of shop services that know none.

#include "Game/App/AssetRegistry.h"
#include "Game/Figures/FigureCatalog.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/Shop/ShopServices.h"
#include "Game/Figures/Shop/ShopStock.h"
#include "Game/Map/GameContext.h"
#include "Game/Story/Guide/GuideShopLink.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Core
{
namespace
{
using ScriptRuntime::Ref;

class AppShopServices final : public Figures::Shop::ShopServices
{
public:
    Ref<Figures::Shop::ShopList> Shops() const override
    {
        Ref<NuvroEngine::Object> loaded = NuvroEngine::Resources::Load(System::String::New(kShopListPath));
        return NuvroEngine::CastTo<Figures::Shop::ShopList>(loaded.Get());
    }
    std::string MapSceneName() const override { return System::String::Utf8Of(Map::GameContext::MapSceneName()); }
    int32_t CountCollectibleFigures() const override
    {
        Ref<FigureCatalog> catalog = AssetRegistry::Instance()->FigureCatalog();
        return catalog != nullptr ? catalog->CountCollectible(*Figures::PlayerData::Instance().Get()) : 0;
    }
    Figures::Shop::ShopTutorialLink* Tutorial() const override { return Story::GuideShopLink::Live(); }

    // Where the bundle keeps the game's shops.
    static constexpr const char* kShopListPath = "Config/Shops/ShopList";
};

AppShopServices s_AppShopServices;

struct ShopServicesInstaller
{
    ShopServicesInstaller() { Figures::Shop::ShopServices::Install(&s_AppShopServices); }
};
const ShopServicesInstaller s_ShopServicesInstaller;
} // namespace
} // namespace Game::Core

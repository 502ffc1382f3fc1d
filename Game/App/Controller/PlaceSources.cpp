// The district map's places and the shop scene's hand-over as the game installs them when
// its entry library loads: a place is the shop of the bundle's shop list whose code is the
// place's id, with the shop's default stock as the content the shop opens with and its
// stock overrides as the variants; handing a place over fills the shop context the shop
// scene reads when it loads.

#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/Shop/ShopServices.h"
#include "Game/Figures/Shop/ShopStock.h"
#include "Game/Map/MapPlaceCatalog.h"
#include "Game/Map/MapRequests.h"

namespace Game::Core
{
namespace
{
using Figures::Shop::ShopEntry;
using ScriptRuntime::Ref;

Ref<ShopEntry> ShopOfCode(int32_t code)
{
    Ref<Figures::Shop::ShopList> shops = Figures::Shop::ShopServices::Current().Shops();
    return shops != nullptr ? shops->FindByCode(code) : nullptr;
}

class AppPlaceCatalog final : public Map::MapPlaceCatalog
{
public:
    Ref<Map::MapPlace> GetPlace(int32_t id) override
    {
        Ref<ShopEntry> shop = ShopOfCode(id);
        if (shop == nullptr)
            return nullptr;
        Ref<Map::MapPlace> place = ScriptRuntime::New<Map::MapPlace>();
        place->Id = shop->code;
        place->RequiresTask = shop->RequiresTask;
        place->UnlockTaskId = shop->UnlockTaskId;
        for (int32_t i = 0; shop->TaskIds != nullptr && i < shop->TaskIds->Count(); ++i)
            place->TaskIds->Add((*shop->TaskIds.Get())[i]);
        place->PlaceContent = shop->defaultStock;
        for (int32_t i = 0; shop->stockOverrides != nullptr && i < shop->stockOverrides->Count(); ++i)
        {
            const Ref<Figures::Shop::StockOverride>& stockOverride = (*shop->stockOverrides.Get())[i];
            if (stockOverride == nullptr)
                continue;
            Ref<Map::MapPlaceVariant> variant = ScriptRuntime::New<Map::MapPlaceVariant>();
            variant->Content = stockOverride->stock;
            variant->Enabled = stockOverride->enabled;
            variant->TaskId = stockOverride->unlockEventId;
            variant->Priority = stockOverride->priority;
            place->Variants->Add(variant);
        }
        return place;
    }
};

class AppShopSceneHandOver final : public Map::ShopSceneHandOver
{
public:
    std::string SceneName() override { return kShopSceneName; }
    void SetContent(Ref<NuvroEngine::Object> content) override
    {
        Figures::Shop::BlindBoxShelves::Context()->ShelfStock = NuvroEngine::AsCast<Figures::Shop::ShelfStock>(content.Get());
    }
    void SetPlace(Ref<Map::MapPlace> place) override
    {
        Ref<Figures::Shop::ShopContext> context = Figures::Shop::BlindBoxShelves::Context();
        context->CurrentShop = place != nullptr ? ShopOfCode(place->Id) : nullptr;
        // A place of the map is paid in coins; the run tally belongs to the mission screens.
        context->UseRunTally = false;
    }
    void SetRunningTask(int32_t taskId) override { Figures::Shop::BlindBoxShelves::Context()->PendingEventId = taskId; }

    static constexpr const char* kShopSceneName = "Shop";
};

AppPlaceCatalog s_AppPlaceCatalog;
AppShopSceneHandOver s_AppShopSceneHandOver;

struct PlaceSourcesInstaller
{
    PlaceSourcesInstaller()
    {
        Map::MapPlaceCatalog::Install(&s_AppPlaceCatalog);
        Map::ShopSceneHandOver::Install(&s_AppShopSceneHandOver);
    }
};
const PlaceSourcesInstaller s_PlaceSourcesInstaller;
} // namespace
} // namespace Game::Core

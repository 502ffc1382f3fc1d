#pragma once
// Test support: shop entries by id, installed as the shop entry source for the object's
// lifetime.

#include <map>

#include "Game/Story/Map/StoryRequests.h"

namespace Game::Story
{
class TestShopEntries final : public ShopEntrySource
{
public:
    TestShopEntries() { Install(this); }
    ~TestShopEntries() override
    {
        if (Installed() == this)
            Install(nullptr);
    }
    TestShopEntries(const TestShopEntries&) = delete;
    TestShopEntries& operator=(const TestShopEntries&) = delete;

    ScriptRuntime::Ref<ScriptRuntime::Object> FindEntry(int32_t shopEntryId) override
    {
        auto found = entries.find(shopEntryId);
        return found != entries.end() ? found->second : ScriptRuntime::Ref<ScriptRuntime::Object>();
    }

    std::map<int32_t, ScriptRuntime::Ref<ScriptRuntime::Object>> entries;
};
} // namespace Game::Story

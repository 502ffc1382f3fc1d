#pragma once
// Collection services a test sets by hand: the host profile it answers and how often it
// was asked. Installed while it lives.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Game/Collection/CollectionServices.h"

namespace Game::Collection
{
class TestCollectionServices : public CollectionServices
{
public:
    TestCollectionServices() { Install(this); }
    ~TestCollectionServices() override { Install(nullptr); }
    TestCollectionServices(const TestCollectionServices&) = delete;
    TestCollectionServices& operator=(const TestCollectionServices&) = delete;

    int32_t HostProfileId() const override
    {
        ++hostProfileQueries;
        return hostProfile;
    }

    std::string PickGreetingClip(int32_t soundSetId, bool secondList) const override
    {
        greetingRequests.push_back({soundSetId, secondList});
        return secondList ? secondGreeting : firstGreeting;
    }

    int32_t hostProfile = 0;
    std::string firstGreeting = "greeting_first";
    std::string secondGreeting = "greeting_second";
    mutable std::vector<std::pair<int32_t, bool>> greetingRequests;
    mutable int hostProfileQueries = 0;
};
} // namespace Game::Collection

#pragma once
// Collection services a test sets by hand: the host profile it answers and how often it
// was asked. Installed while it lives.

#include <cstdint>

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

    int32_t hostProfile = 0;
    mutable int hostProfileQueries = 0;
};
} // namespace Game::Collection

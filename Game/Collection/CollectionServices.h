#pragma once
// What the collection screens ask of the district map: the host profile of the district
// the map shows. The application layer installs its services; while none is installed
// the host profile is 0.

#include <cstdint>

namespace Game::Collection
{
class CollectionServices
{
public:
    virtual ~CollectionServices() = default;

    // The current district's host profile id (13 for the saved special host).
    virtual int32_t HostProfileId() const { return 0; }

    static CollectionServices& Current();
    // Installs the services (null removes them); the caller keeps ownership.
    static void Install(CollectionServices* services);
};
} // namespace Game::Collection

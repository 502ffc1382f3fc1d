#pragma once
// What the collection screens ask of the district map: the host profile of the district
// the map shows. The application layer installs its services; while none is installed
// the host profile is 0.

#include <cstdint>
#include <string>

namespace Game::Collection
{
class CollectionServices
{
public:
    virtual ~CollectionServices() = default;

    // The current district's host profile id (13 for the saved special host).
    virtual int32_t HostProfileId() const { return 0; }
    // A clip name drawn from the sound set's first list, or its second; empty for an empty
    // list or an unknown set.
    virtual std::string PickGreetingClip(int32_t soundSetId, bool secondList) const
    {
        (void)soundSetId;
        (void)secondList;
        return std::string();
    }

    static CollectionServices& Current();
    // Installs the services (null removes them); the caller keeps ownership.
    static void Install(CollectionServices* services);
};
} // namespace Game::Collection

#pragma once
// The sprite atlas manager binds sprites to atlases known only by tag. A sprite that finds
// no registered atlas for its tags waits under each of them; at the next early update the
// manager asks the scripts for the missing tags, and an atlas the scripts register binds
// every sprite that waited for its tag. Registered atlases stay until they no longer exist.
//
// The scripts are reached through the calls the script bindings install
// (SetSpriteAtlasScriptCalls); without them no request is listened to.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/2D/SpriteAtlasManagerInterface.h"
#include "Runtime/Utilities/dynamic_array.h"

class AtlasSprite;
class Object;
class SpriteAtlas;

struct SpriteAtlasScriptCalls
{
    enum RequestResult
    {
        kRequestListened,
        kRequestNotListened,
        // The script threw; the call logged the exception.
        kRequestThrew,
    };
    RequestResult (*requestAtlas)(const char* tag) = nullptr;
    // Announces a registered atlas; logs an exception the scripts threw.
    void (*postRegisteredAtlas)(SpriteAtlas& atlas) = nullptr;
};
void SetSpriteAtlasScriptCalls(const SpriteAtlasScriptCalls& calls);

class SpriteAtlasManager : public ISpriteAtlasManager
{
public:
    // The atlas to bind the sprite to, or null, in which case the sprite now waits for
    // its tags. Of several matches the lowest instance ID is taken, with a warning.
    SpriteAtlas* FindAtlasForSprite(Object& sprite);
    void RequestAtlasForSprite(Object& sprite);

    void Register(int32_t atlasInstanceID) override;
    bool CanBindTo(int32_t atlasInstanceID, int32_t spriteInstanceID) override;
    // The early update: forgets atlases that no longer exist, then sends the requests.
    void Update();

    // The registered atlases of a tag, ascending by instance ID; the tags asked for.
    std::vector<int32_t> GetAtlasesOfTag(const std::string& tag) const;
    const std::vector<std::string>& GetRequestedTags() const { return m_RequestedTags; }
    bool HasPendingRequests() const { return m_HasPendingRequests; }

private:
    void CleanupAtlases();
    void SendAtlasRequests();

    // Tags compare byte for byte, as unsigned values.
    std::map<std::string, std::vector<int32_t>> m_AtlasesByTag;
    std::map<std::string, std::vector<int32_t>> m_PendingSpritesByTag;
    std::vector<std::string> m_RequestedTags;
    bool m_HasPendingRequests = false;
    bool m_NeedsCleanup = false;
};

// Creates the one manager and installs it with its early-update callback; destroys it.
void CreateSpriteAtlasManager();
void DestroySpriteAtlasManager();
SpriteAtlasManager* GetSpriteAtlasManagerInstance();
// The callback of "EarlyUpdate/SpriteAtlasManagerUpdate".
void SpriteAtlasManagerUpdate();

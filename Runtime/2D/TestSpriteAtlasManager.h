#pragma once
// A test sprite atlas manager: the pending requests by tag and their processing in the
// early update, as the engine's manager does them, over a request function the test
// supplies (the script side's RequestAtlas), and the registrations it heard, each
// announced through the test's announce function. Constructing one installs it; the
// destructor removes it.

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/2D/SpriteAtlasManagerInterface.h"
#include "Runtime/Logging/LogAssert.h"

class TestSpriteAtlasManager : public ISpriteAtlasManager
{
public:
    // How one request went: a listener took it, nobody listened, or the listener threw.
    enum RequestResult
    {
        kRequestListened,
        kRequestNotListened,
        kRequestThrew,
    };
    typedef std::function<RequestResult(const std::string& tag)> RequestFunction;

    TestSpriteAtlasManager() { SetSpriteAtlasManager(this); }
    ~TestSpriteAtlasManager() override { SetSpriteAtlasManager(nullptr); }
    TestSpriteAtlasManager(const TestSpriteAtlasManager&) = delete;
    TestSpriteAtlasManager& operator=(const TestSpriteAtlasManager&) = delete;

    // A sprite needs the atlas of the tag: each tag waits once, and the list is marked.
    void RequestTag(const std::string& tag)
    {
        if (std::find(pending.begin(), pending.end(), tag) == pending.end())
            pending.push_back(tag);
        marked = true;
    }
    // The early update: the marked list is asked for in order; it empties only when every
    // request was listened to, and the first refusal or exception ends the run.
    void Update(const RequestFunction& request)
    {
        if (!marked)
            return;
        marked = false;
        for (const std::string& tag : pending)
        {
            const RequestResult result = request(tag);
            if (result == kRequestThrew)
            {
                ErrorString("Sprite Atlas : Exception triggering SpriteAtlasManager.atlasRequested callback.");
                return;
            }
            if (result == kRequestNotListened)
            {
                WarningString(("SpriteAtlasManager.atlasRequested wasn't listened to while " + tag + " requested.").c_str());
                return;
            }
        }
        pending.clear();
    }

    void Register(int32_t atlasInstanceID) override
    {
        if (atlasInstanceID == 0)
            return;
        registered.push_back(atlasInstanceID);
        if (announce)
            announce(atlasInstanceID);
    }
    bool CanBindTo(int32_t atlasInstanceID, int32_t spriteInstanceID) override { return packed.count({atlasInstanceID, spriteInstanceID}) != 0; }

    std::vector<std::string> pending;
    bool marked = false;
    std::vector<int32_t> registered;
    std::set<std::pair<int32_t, int32_t>> packed;
    std::function<void(int32_t)> announce;
};

#pragma once
// Test support: tile asset calls answered from a table kept per asset instance ID, and
// installed for as long as the object lives.

#include <map>
#include <vector>

#include "Modules/Tilemap/TileAssetCalls.h"
#include "Runtime/BaseClasses/BaseObject.h"

class TestTileAssetCalls : public TileAssetCalls
{
public:
    struct Answers
    {
        bool hasData = true;
        TileData data;
        bool hasAnimation = false;
        TileAnimationAnswer animation;
    };

    TestTileAssetCalls() { SetTileAssetCalls(this); }
    ~TestTileAssetCalls() override { SetTileAssetCalls(nullptr); }

    Answers& For(const Object& asset) { return m_Answers[asset.GetInstanceID()]; }

    bool GetTileData(Object& asset, const Vector3Int&, Tilemap&, TileData& data) override
    {
        const auto found = m_Answers.find(asset.GetInstanceID());
        if (found == m_Answers.end() || !found->second.hasData)
            return false;
        data = found->second.data;
        return true;
    }
    bool GetTileAnimationData(Object& asset, const Vector3Int&, Tilemap&, TileAnimationAnswer& answer) override
    {
        const auto found = m_Answers.find(asset.GetInstanceID());
        if (found == m_Answers.end() || !found->second.hasAnimation)
            return false;
        answer = found->second.animation;
        return true;
    }
    void StartUp(Object&, const Vector3Int& position, Tilemap&, GameObject* instance) override
    {
        startedUp.push_back(position);
        startedUpWith.push_back(instance);
    }
    void ForgetScriptState() override { ++forgotten; }

    std::vector<Vector3Int> startedUp;
    // The instantiated object each start-up was given, null for none.
    std::vector<GameObject*> startedUpWith;
    int forgotten = 0;

private:
    std::map<int32_t, Answers> m_Answers;
};

/*
 * Stands in for the halo and flare managers by storing the arguments of each call in public
 * vectors that a test can inspect. The halo recorder also keeps one list of call names, which
 * gives the order between adds, updates and deletes; the flare recorder has a separate list for
 * each kind of call.
 */
#pragma once
// Recording halo and flare managers for tests: handles count up from 1 (flares from 0),
// every call is kept in order.

#include <string>
#include <vector>

#include "Runtime/Graphics/Lighting/Presentation/LightPresentation.h"

class TestHaloManager : public HaloManager
{
public:
    struct Update
    {
        int32_t handle;
        Transform* transform;
        ColorRGBA32 color;
        uint32_t layerMask;
        float size;
    };
    int32_t AddHalo(int32_t ownerKind) override
    {
        calls.push_back("add");
        ownerKinds.push_back(ownerKind);
        // A refused add is still recorded but uses up no handle: after handle 1, a refusal returns
        // 0 and the next accepted add returns 2.
        return refuse ? 0 : ++lastHandle;
    }
    void UpdateHalo(int32_t handle, Transform* transform, ColorRGBA32 color, uint32_t layerMask, const SharedLightData&, float size) override
    {
        calls.push_back("update");
        updates.push_back({handle, transform, color, layerMask, size});
    }
    void DeleteHalo(int32_t handle) override
    {
        calls.push_back("delete");
        deleted.push_back(handle);
    }

    bool refuse = false;
    int32_t lastHandle = 0;
    std::vector<std::string> calls;
    std::vector<Update> updates;
    std::vector<int32_t> deleted;
    std::vector<int32_t> ownerKinds;
};

class TestFlareManager : public FlareManager
{
public:
    int32_t AddFlare(int32_t ownerKind) override
    {
        owners.push_back(ownerKind);
        return nextHandle++;
    }
    void UpdateFlare(int32_t handle, const FlareEntryUpdate& update) override
    {
        updatedHandles.push_back(handle);
        // Stored as a copy, index for index with updatedHandles.
        updates.push_back(update);
    }
    void ReleaseFlare(int32_t handle) override { released.push_back(handle); }

    int32_t nextHandle = 0;
    std::vector<int32_t> owners;
    std::vector<int32_t> updatedHandles;
    std::vector<FlareEntryUpdate> updates;
    std::vector<int32_t> released;
};

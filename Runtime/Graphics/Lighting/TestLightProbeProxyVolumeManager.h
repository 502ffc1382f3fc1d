/*
 * Both lookups scan the list from the front and answer with a position, and CopyVolumeRecords
 * appends the records in that same order. A returned index therefore also addresses the copied
 * record when the destination array starts empty.
 */
#pragma once
// Test support: a proxy volume manager over volumes a test lists (index = list
// position), installed for the object's lifetime.

#include <vector>

#include "Runtime/Graphics/Lighting/LightProbeProxyVolumeManager.h"

class TestLightProbeProxyVolumeManager : public LightProbeProxyVolumeManager
{
public:
    struct Volume
    {
        int32_t gameObjectInstanceID;
        int32_t volumeInstanceID;
        LightProbeProxyVolumeRecord record = LightProbeProxyVolumeRecord();
    };

    // The previous manager is read in the initialiser list, before the body installs this one. The
    // destructor puts it back, so nested instances must end in reverse order of creation.
    TestLightProbeProxyVolumeManager() : m_Previous(GetLightProbeProxyVolumeManager()) { SetLightProbeProxyVolumeManager(this); }
    ~TestLightProbeProxyVolumeManager() override { SetLightProbeProxyVolumeManager(m_Previous); }

    bool IsEnabled() const override { return enabled; }
    int32_t FindVolumeOnGameObject(int32_t gameObjectInstanceID) const override
    {
        // With duplicate IDs the first entry wins; -1 means no volume matches.
        for (size_t i = 0; i < volumes.size(); ++i)
            if (volumes[i].gameObjectInstanceID == gameObjectInstanceID)
                return int32_t(i);
        return -1;
    }
    int32_t FindVolumeByID(int32_t volumeInstanceID) const override
    {
        for (size_t i = 0; i < volumes.size(); ++i)
            if (volumes[i].volumeInstanceID == volumeInstanceID)
                return int32_t(i);
        return -1;
    }

    void CopyVolumeRecords(dynamic_array<LightProbeProxyVolumeRecord>& records) const override
    {
        for (const Volume& volume : volumes)
            records.push_back(volume.record);
    }

    std::vector<Volume> volumes;
    bool enabled = true;

private:
    LightProbeProxyVolumeManager* m_Previous;
};

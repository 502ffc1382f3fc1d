/*
 * Derives the culling data from a public probe list that tests may edit freely. AddProbe and
 * SetDefaultReflection rebuild the data themselves; after a direct edit of the list the test has
 * to call UpdateCullingData.
 */
#pragma once
// Test support: a reflection-probe manager over probes a test lists, installed for the
// object's lifetime. UpdateCullingData enters the enabled cube probes in list order, as
// the real manager does, and gives each its culling index.

#include <vector>

#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"

class TestReflectionProbes : public ReflectionProbes
{
public:
    struct Probe
    {
        AABB box;
        ReflectionProbeRecord record;
        int32_t gameObjectInstanceID = 0;
        bool cube = true;
        bool enabled = true;
        int32_t cullingIndex = -1;
    };

    // Remembers the manager it displaces, so nested instances must be destroyed in reverse order
    // of creation for the right one to come back.
    TestReflectionProbes() : m_Previous(GetReflectionProbes()) { SetReflectionProbes(this); }
    ~TestReflectionProbes() override { SetReflectionProbes(m_Previous); }

    // Returns the probe's position in the list; the culling data follow at once.
    size_t AddProbe(const AABB& box, const ReflectionProbeRecord& record, int32_t gameObjectInstanceID = 0, bool cube = true)
    {
        Probe probe;
        probe.box = box;
        probe.record = record;
        probe.gameObjectInstanceID = gameObjectInstanceID;
        probe.cube = cube;
        probes.push_back(probe);
        UpdateCullingData();
        return probes.size() - 1;
    }

    void UpdateCullingData() override
    {
        // Held from clearing to refilling, so a reader that locks never finds boxes without their
        // records. The caller must not already hold this mutex.
        Mutex::AutoLock lock(m_CullingData.mutex);
        m_CullingData.boxes.clear();
        m_CullingData.records.clear();
        m_CullingData.defaultBlock = MakeDefaultReflectionBlock(defaultTexture, Vector4f(defaultIntensity, 1.0f, 0.0f, 0.0f));
        for (Probe& probe : probes)
        {
            // Reset first, so a probe that has since been disabled loses its old index.
            probe.cullingIndex = -1;
            if (!probe.enabled || !probe.cube)
                continue;
            // Taken before the push, so it is the slot about to be filled. Skipped probes use up
            // no index.
            probe.cullingIndex = int32_t(m_CullingData.boxes.size());
            m_CullingData.boxes.push_back(probe.box);
            m_CullingData.records.push_back(probe.record);
        }
    }
    bool BuiltinUpdate() override
    {
        ++builtinUpdates;
        return builtinUpdateRenders;
    }
    void SetDefaultReflection(int32_t textureID, float intensity) override
    {
        defaultTexture = uint32_t(textureID);
        defaultIntensity = intensity;
        UpdateCullingData();
    }
    bool FindCubeProbeWithCullingIndex(int32_t gameObjectInstanceID, int32_t& probeInstanceID, int32_t& cullingIndex, int32_t& importance) const override
    {
        // The first match in list order wins, and the outputs stay untouched when there is none.
        // The index check passes over a probe enabled since the last rebuild.
        for (const Probe& probe : probes)
            if (probe.gameObjectInstanceID == gameObjectInstanceID && probe.cube && probe.enabled && probe.cullingIndex >= 0)
            {
                probeInstanceID = probe.record.probeInstanceID;
                cullingIndex = probe.cullingIndex;
                importance = probe.record.importance;
                return true;
            }
        return false;
    }

    std::vector<Probe> probes;
    uint32_t defaultTexture = 0;
    float defaultIntensity = 1.0f;
    int builtinUpdates = 0;
    bool builtinUpdateRenders = false;

private:
    ReflectionProbes* m_Previous;
};

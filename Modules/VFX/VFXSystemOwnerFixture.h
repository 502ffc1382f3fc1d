/*
 * Stands in for the effect component by holding the buffers, values and random state that systems
 * ask their owner for. The constructor calls Rebuild, which makes all of these but the random
 * state from the asset; later changes to the asset show after another Rebuild. The asset is held
 * by reference and must outlive the fixture.
 */
#pragma once
// Test support: an effect owner made straight from an asset (its CPU buffers, its compute
// buffers, its value store, a random state), so that systems run before the component
// exists.

#include <memory>
#include <vector>

#include "Modules/VFX/Public/VFXFrameData.h"
#include "Modules/VFX/Public/VFXSystem.h"
#include "Runtime/Shaders/ComputeBuffer.h"

class VFXSystemOwnerFixture : public IVFXSystemOwner
{
public:
    explicit VFXSystemOwnerFixture(VisualEffectAsset& asset) : m_Asset(asset) { Rebuild(); }

    // The buffers and values anew from the asset's descriptions.
    void Rebuild()
    {
        // Clearing destroys the old buffers, so pointers handed out by GetCPUBuffer or
        // GetGPUBuffer before a Rebuild must not be used after it.
        m_CPUBuffers.clear();
        for (const VFXCPUBufferDesc& desc : m_Asset.GetInfos().m_CPUBuffers)
            m_CPUBuffers.emplace_back().InitializeFromBufferDesc(desc);
        m_GPUBuffers.clear();
        for (const VFXGPUBufferDesc& desc : m_Asset.GetInfos().m_Buffers)
            m_GPUBuffers.push_back(std::make_unique<ComputeBuffer>(desc.size, desc.stride, uint32_t(desc.type)));
        m_Heads.assign(m_GPUBuffers.size(), 0);
        m_Asset.InitializeValueContainer(m_Values);
    }
    VFXFrameData Frame(float deltaTime)
    {
        VFXFrameData frame;
        frame.deltaTime = deltaTime;
        // A fixed seed and a fixed starting random state make runs repeatable.
        frame.seed = 1234;
        frame.randomState = m_Random;
        return frame;
    }
    // Reads word 0 of the buffer as a float, so it fits layouts that put spawnCount first. The
    // index is not checked and must be below GetCPUBufferCount.
    float SpawnCount(uint32_t buffer) const
    {
        float count;
        std::memcpy(&count, m_CPUBuffers[buffer].GetWords().data(), 4);
        return count;
    }
    void SetSpawnCount(uint32_t buffer, float count) { std::memcpy(m_CPUBuffers[buffer].GetWords().data(), &count, 4); }

    VisualEffectAsset& GetAsset() override { return m_Asset; }
    MemLabelId GetMemLabel() const override { return kMemVFX; }
    size_t GetGPUBufferCount() const override { return m_GPUBuffers.size(); }
    ComputeBuffer* GetGPUBuffer(uint32_t index) override { return index < m_GPUBuffers.size() ? m_GPUBuffers[index].get() : nullptr; }
    size_t GetCPUBufferCount() const override { return m_CPUBuffers.size(); }
    VFXEventAttributeData* GetCPUBuffer(uint32_t index) override { return index < m_CPUBuffers.size() ? &m_CPUBuffers[index] : nullptr; }
    VFXValueContainer& GetValues() override { return m_Values; }
    Texture2D* GetBakedTexture() override { return nullptr; }
    // Gives a writable reference, valid until the next Rebuild; the index must be below
    // GetGPUBufferCount.
    uint32_t& GetBufferArgsHead(uint32_t bufferIndex) override { return m_Heads[bufferIndex]; }

    uint32_t m_Random[4] = {1, 2, 3, 4};

private:
    VisualEffectAsset& m_Asset;
    std::vector<VFXEventAttributeData> m_CPUBuffers;
    std::vector<std::unique_ptr<ComputeBuffer>> m_GPUBuffers;
    std::vector<uint32_t> m_Heads;
    VFXValueContainer m_Values;
};

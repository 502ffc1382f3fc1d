#pragma once
// What the terrain's per-frame renderers share: the pool each kind comes from, and the
// holding of the custom property sheet they apply to their draws.

#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/FixedSizePool.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// The pool one kind of per-frame terrain renderer comes from: made by the module's
// start-up, freed at shut-down, 16-byte aligned elements under the Terrain label.
// Allocation before the pool exists yields null.
class TerrainRendererPool
{
public:
    void Create(const char* name, uint32_t elementSize, uint32_t blockBytes)
    {
        if (m_Pool == nullptr)
            m_Pool = NuvroNew<FixedSizePool>(kMemTerrain, kMemTerrain, name, elementSize, blockBytes, 16u);
    }
    void Destroy()
    {
        NuvroDelete(m_Pool, kMemTerrain);
        m_Pool = nullptr;
    }
    FixedSizePool* Get() const { return m_Pool; }
    void* Allocate(size_t size) const { return m_Pool != nullptr ? m_Pool->Allocate(size) : nullptr; }
    void Free(void* memory) const
    {
        if (memory != nullptr && m_Pool != nullptr)
            m_Pool->Deallocate(memory);
    }

private:
    FixedSizePool* m_Pool = nullptr;
};

// Points `slot` at `sheet` (null for none), holding one reference on the new sheet and
// giving back the old one's.
inline void HoldPropertySheet(ShaderPropertySheet*& slot, ShaderPropertySheet* sheet)
{
    if (sheet == slot)
        return;
    if (sheet != nullptr)
        sheet->AddRef();
    if (slot != nullptr)
        slot->Release();
    slot = sheet;
}

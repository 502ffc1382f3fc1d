#pragma once
// The wind of SpeedTree trees. Every loaded wind asset registers its wind state here, and
// all trees of one asset share that state while the only wind that reaches them is the
// global directional wind. A tree standing in a spherical wind zone gets a local block: a
// private copy of the state steered by the zone's wind plus the global wind, given back
// once it has settled on the global wind again. Each frame ("PreUpdate/WindUpdate") the
// states that were asked for are steered and advanced; the others are only re-timed.

#include <cstdint>

#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class FixedSizePool;
class ShaderPropertySheet;

struct SpeedTreeLocalWindBlock
{
    AABB bounds;
    SpeedTreeWind wind;
    bool needsUpdate = false;
};

class SpeedTreeLocalWindManager
{
public:
    SpeedTreeLocalWindManager();
    ~SpeedTreeLocalWindManager();
    SpeedTreeLocalWindManager(const SpeedTreeLocalWindManager&) = delete;
    SpeedTreeLocalWindManager& operator=(const SpeedTreeLocalWindManager&) = delete;

    // Lists the wind once, evaluated without wind at the current time.
    void RegisterSharedWind(SpeedTreeWind& wind);
    void UnregisterSharedWind(SpeedTreeWind& wind);
    bool IsRegistered(const SpeedTreeWind& wind) const;
    size_t GetSharedWindCount() const { return m_SharedWinds.size(); }

    // The wind state to draw an instance with (its local block's, the shared one, or null);
    // `slot` holds the instance's block. The instance's phases follow the chosen state.
    const SpeedTreeWind* GetLocalWind(SpeedTreeWindPhases& phases, SpeedTreeLocalWindBlock*& slot, const AABB& bounds, SpeedTreeWind& assetWind);
    void ReleaseLocalBlock(SpeedTreeLocalWindBlock* block);
    size_t GetLocalBlockCount() const { return m_LocalBlocks.size(); }

    // The wind properties of a SpeedTree draw. The full layout is "_WindEnabled" and the
    // 15 table vectors; the billboard layout "_WindEnabled", "_ST_WindVector",
    // "_ST_WindGlobal" and "_ST_WindBranchAdherences".
    // Clears the sheet and lays the layout out, every value zero.
    void InitWindProperties(ShaderPropertySheet& sheet, bool billboard) const;
    // Fills a laid-out sheet from the wind's table, the instance's own phases in place of
    // the table's (the billboard layout has no phase); without wind every value is zero.
    void SetWindProperties(ShaderPropertySheet& sheet, bool billboard, const SpeedTreeWind* wind, const SpeedTreeWindPhases& phases) const;
    // The billboard layout of a full sheet, its phase left out.
    void CopyBillboardWindProperties(ShaderPropertySheet& destination, const ShaderPropertySheet& source) const;
    // The instance's first phase into a billboard sheet.
    void SetBillboardWindTime(ShaderPropertySheet& sheet, const SpeedTreeWindPhases& phases) const;

    void Update(float time);
    float GetCurrentTime() const { return m_CurrentTime; }
    // The global directional wind, asked of the wind manager once per time value.
    Vector3f GetGlobalWind();

private:
    struct SharedWind
    {
        SpeedTreeWind* wind;
        bool needsUpdate;
    };
    SharedWind* FindShared(const SpeedTreeWind& wind);
    const SpeedTreeWind* ChooseWind(SpeedTreeLocalWindBlock*& slot, const AABB& bounds, SpeedTreeWind& assetWind);

    void ZeroWindProperties(ShaderPropertySheet& sheet, bool billboard) const;

    dynamic_array<SharedWind> m_SharedWinds;
    dynamic_array<SpeedTreeLocalWindBlock*> m_LocalBlocks;
    FixedSizePool* m_Pool;
    Vector3f m_CachedGlobalWind = Vector3f(0, 0, 0);
    float m_CachedTime = -1.0f;
    float m_CurrentTime = 0.0f;
    // Interned property names, and the hashes of the two all-zero layouts.
    int32_t m_WindEnabledName = -1;
    int32_t m_VectorNames[kWindVectorCount] = {};
    uint32_t m_EmptyHash[2] = {};
};

// Null before the terrain module started and after it stopped.
SpeedTreeLocalWindManager* GetSpeedTreeLocalWindManager();
void CreateSpeedTreeLocalWindManager();
void DestroySpeedTreeLocalWindManager();

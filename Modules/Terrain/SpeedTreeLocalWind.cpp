/*
 * Decides which wind state a tree sways with and writes that state into shader property sheets. A
 * tree normally shares the wind of its asset, driven by the directional wind; one in a spherical
 * zone gets a pooled block with its own wind until that has settled back on the directional one.
 * GetLocalWind picks the state and marks it as wanted, and the next Update, called from the player
 * loop, steers and advances the marked states. SetWindProperties then turns the chosen state, or
 * null for no wind, into sheet values.
 */
#include "Modules/Terrain/Public/SpeedTreeLocalWind.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Memory/FixedSizePool.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
SpeedTreeLocalWindManager* s_LocalWindManager = nullptr;
constexpr uint32_t kLocalWindBlocksPerPage = 20;
constexpr int32_t kWindZoneDirectionalMode = 0;
constexpr int32_t kWindZoneSphericalMode = 1;

Vector3f ZoneWind(const AABB& bounds, int32_t mode)
{
    // With no wind manager the air counts as still, so callers need no check of their own.
    IWind* wind = GetWindManager();
    return wind != nullptr ? wind->ComputeWindDirection(bounds, mode) : Vector3f(0, 0, 0);
}

// A wind too weak to have a direction keeps the state's heading and dies down.
void SteerWind(SpeedTreeWind& state, const Vector3f& wind)
{
    // Splits the wind into a unit heading and a strength: (0, 0, 2) becomes heading (0, 0, 1) with
    // strength 2.
    const float length = std::sqrt(wind.x * wind.x + wind.y * wind.y + wind.z * wind.z);
    if (length <= 1e-6f)
    {
        // Normalising so short a vector would divide by almost zero, so the old heading is passed
        // back with strength 0.
        const Vector3f& heading = state.GetTargetDirection();
        state.SetDirectionAndStrength(Vector4f(heading.x, heading.y, heading.z, 0.0f));
        return;
    }
    state.SetDirectionAndStrength(Vector4f(wind.x / length, wind.y / length, wind.z / length, length));
}

bool IsZero(const Vector3f& v)
{
    // An exact comparison, so even a wind below SteerWind's limit counts as wind here.
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// The vectors of the billboard layout, after "_WindEnabled".
constexpr int kBillboardWindVectors[] = {kWindVector, kWindGlobal, kWindBranchAdherences};
// The table components an instance's phases replace, in phase order (vector, component).
constexpr int kPhaseComponents[10][2] = {{kWindGlobal, 0},     {kWindBranch, 0},      {kWindBranch, 2},      {kWindLeaf1Ripple, 0}, {kWindLeaf1Tumble, 0},
                                         {kWindLeaf1Twitch, 2}, {kWindLeaf2Ripple, 0}, {kWindLeaf2Tumble, 0}, {kWindLeaf2Twitch, 2}, {kWindFrondRipple, 0}};

Vector4f TableVector(const SpeedTreeWind& wind, int vector)
{
    // The table packs four floats per vector: vector 6 is read from floats 24 to 27.
    const float* table = wind.GetShaderTable() + vector * 4;
    return Vector4f(table[0], table[1], table[2], table[3]);
}

void UpdateLocalWind()
{
    if (SpeedTreeLocalWindManager* manager = GetSpeedTreeLocalWindManager())
    {
        const TimeManager* time = GetTimeManagerPtr();
        manager->Update(time != nullptr ? float(time->GetCurTime()) : 0.0f);
    }
}
} // namespace

SpeedTreeLocalWindManager::SpeedTreeLocalWindManager() : m_SharedWinds(kMemTerrain), m_LocalBlocks(kMemTerrain)
{
    const uint32_t size = uint32_t(sizeof(SpeedTreeLocalWindBlock));
    // Rounds the bytes of twenty blocks up to a whole multiple of the pool's granularity.
    const uint32_t page = (size * kLocalWindBlocksPerPage + FixedSizePool::kBlockGranularity - 1) / FixedSizePool::kBlockGranularity *
                          FixedSizePool::kBlockGranularity;
    m_Pool = NuvroNew<FixedSizePool>(kMemTerrain, kMemTerrain, "SpeedTreeLocalWind", size, page, uint32_t(alignof(SpeedTreeLocalWindBlock)));
    FastPropertyName::Init(m_WindEnabledName, "_WindEnabled");
    for (int i = 0; i < kWindVectorCount; ++i)
    {
        m_VectorNames[i] = FastPropertyName::kNone;
        FastPropertyName::Init(m_VectorNames[i], kSpeedTreeWindVectorNames[i]);
    }
    // Keeps the hash of a zeroed sheet for both layouts, indexed by the billboard flag.
    // SetWindProperties compares against it to recognise a sheet already at rest.
    for (bool billboard : {false, true})
    {
        ShaderPropertySheet empty(kMemTempAlloc);
        InitWindProperties(empty, billboard);
        m_EmptyHash[billboard] = empty.GetHash();
    }
}

SpeedTreeLocalWindManager::~SpeedTreeLocalWindManager()
{
    // Blocks that trees still hold are destroyed here too, so their slots must not be used after
    // the manager is gone. The pool goes last, since the blocks live in its memory.
    for (SpeedTreeLocalWindBlock* block : m_LocalBlocks)
    {
        block->~SpeedTreeLocalWindBlock();
        m_Pool->Deallocate(block);
    }
    m_LocalBlocks.clear_dealloc();
    NuvroDelete(m_Pool, kMemTerrain);
}

void SpeedTreeLocalWindManager::InitWindProperties(ShaderPropertySheet& sheet, bool billboard) const
{
    // Clearing first leaves the sheet with the wind properties alone, which the hash comparison
    // with the rest state depends on. ZeroWindProperties by itself keeps whatever else the sheet
    // holds.
    sheet.Clear(true);
    ZeroWindProperties(sheet, billboard);
    sheet.ComputeHash();
}

void SpeedTreeLocalWindManager::ZeroWindProperties(ShaderPropertySheet& sheet, bool billboard) const
{
    sheet.SetFloat(m_WindEnabledName, 0.0f);
    if (billboard)
        for (int vector : kBillboardWindVectors)
            sheet.SetVector(m_VectorNames[vector], Vector4f(0, 0, 0, 0));
    else
        for (int32_t name : m_VectorNames)
            sheet.SetVector(name, Vector4f(0, 0, 0, 0));
}

void SpeedTreeLocalWindManager::SetWindProperties(ShaderPropertySheet& sheet, bool billboard, const SpeedTreeWind* wind,
                                                  const SpeedTreeWindPhases& phases) const
{
    if (wind == nullptr)
    {
        // A sheet already at rest is left as it is.
        if (sheet.GetHash() == m_EmptyHash[billboard])
            return;
        ZeroWindProperties(sheet, billboard);
        sheet.ComputeHash();
        return;
    }
    sheet.SetFloat(m_WindEnabledName, 1.0f);
    if (billboard)
    {
        for (int vector : kBillboardWindVectors)
            sheet.SetVector(m_VectorNames[vector], TableVector(*wind, vector));
        // A billboard does not get the table's value in this component; it stays 0 until
        // SetBillboardWindTime puts the instance's phase there.
        sheet.SetVectorComponent(m_VectorNames[kWindGlobal], 0, Vector4f(0, 0, 0, 0), 0, 0.0f);
    }
    else
    {
        // The vectors are put together locally, so the sheet receives them with the phases already
        // in place. Phase 2, for example, replaces component 2 of kWindBranch, and the other
        // components keep the table's values.
        Vector4f vectors[kWindVectorCount];
        for (int vector = 0; vector < kWindVectorCount; ++vector)
            vectors[vector] = TableVector(*wind, vector);
        for (int phase = 0; phase < 10; ++phase)
            vectors[kPhaseComponents[phase][0]][kPhaseComponents[phase][1]] = phases.m_afPhase[phase];
        for (int vector = 0; vector < kWindVectorCount; ++vector)
            sheet.SetVector(m_VectorNames[vector], vectors[vector]);
    }
    // The hash has to follow every change of values, or the rest check above would compare a stale
    // one.
    sheet.ComputeHash();
}

void SpeedTreeLocalWindManager::CopyBillboardWindProperties(ShaderPropertySheet& destination, const ShaderPropertySheet& source) const
{
    InitWindProperties(destination, true);
    // A property the source lacks is copied as zero, so the destination ends up with the complete
    // billboard layout either way.
    const int enabled = source.FindPropertyIndex(m_WindEnabledName, kShaderPropFloat);
    destination.SetFloat(m_WindEnabledName, enabled >= 0 ? source.GetFloat(enabled) : 0.0f);
    for (int vector : kBillboardWindVectors)
    {
        const int index = source.FindVectorIndex(m_VectorNames[vector]);
        destination.SetVector(m_VectorNames[vector], index >= 0 ? source.GetVector(index) : Vector4f(0, 0, 0, 0));
    }
    // A full sheet carries its instance's phase 0 in this component, which must not leak into the
    // billboard's copy.
    destination.SetVectorComponent(m_VectorNames[kWindGlobal], 0, Vector4f(0, 0, 0, 0), 0, 0.0f);
    destination.ComputeHash();
}

void SpeedTreeLocalWindManager::SetBillboardWindTime(ShaderPropertySheet& sheet, const SpeedTreeWindPhases& phases) const
{
    sheet.SetVectorComponent(m_VectorNames[kWindGlobal], 0, Vector4f(0, 0, 0, 0), 0, phases.m_afPhase[0]);
    sheet.ComputeHash();
}

SpeedTreeLocalWindManager::SharedWind* SpeedTreeLocalWindManager::FindShared(const SpeedTreeWind& wind)
{
    // The result points into the array, so it goes stale once a wind is registered or
    // unregistered.
    for (SharedWind& entry : m_SharedWinds)
        if (entry.wind == &wind)
            return &entry;
    return nullptr;
}

bool SpeedTreeLocalWindManager::IsRegistered(const SpeedTreeWind& wind) const
{
    return std::any_of(m_SharedWinds.begin(), m_SharedWinds.end(), [&](const SharedWind& entry) { return entry.wind == &wind; });
}

void SpeedTreeLocalWindManager::RegisterSharedWind(SpeedTreeWind& wind)
{
    // Registering twice is harmless: the wind stays listed once. The list keeps a bare pointer, so
    // a wind must be unregistered before it is destroyed.
    if (FindShared(wind) != nullptr)
        return;
    wind.Advance(false, m_CurrentTime);
    m_SharedWinds.push_back({&wind, false});
}

void SpeedTreeLocalWindManager::UnregisterSharedWind(SpeedTreeWind& wind)
{
    const auto at = std::find_if(m_SharedWinds.begin(), m_SharedWinds.end(), [&](const SharedWind& entry) { return entry.wind == &wind; });
    if (at == m_SharedWinds.end())
        return;
    // Shifts the later entries down by one, which keeps their order.
    std::copy(at + 1, m_SharedWinds.end(), at);
    m_SharedWinds.pop_back();
}

Vector3f SpeedTreeLocalWindManager::GetGlobalWind()
{
    // Samples the directional wind once per time value, however many trees ask for it.
    if (m_CachedTime != m_CurrentTime)
    {
        m_CachedGlobalWind = ZoneWind(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), kWindZoneDirectionalMode);
        m_CachedTime = m_CurrentTime;
    }
    return m_CachedGlobalWind;
}

void SpeedTreeLocalWindManager::Update(float time)
{
    // Read before m_CurrentTime moves on, so a sample that trees already drew on at the old time
    // is used again here. A change of wind therefore reaches the states one Update after a tree
    // first notices it.
    const Vector3f global = GetGlobalWind();
    for (SharedWind& entry : m_SharedWinds)
    {
        // A wind that no tree asked for since the last Update just has its clock moved, which
        // saves the full evaluation.
        if (!entry.needsUpdate)
        {
            entry.wind->SetTime(time);
            continue;
        }
        SteerWind(*entry.wind, global);
        entry.wind->Advance(true, time);
        entry.needsUpdate = false;
    }
    for (SpeedTreeLocalWindBlock* block : m_LocalBlocks)
    {
        if (!block->needsUpdate)
        {
            block->wind.SetTime(time);
            continue;
        }
        // The zone's wind adds to the directional one: (3, 0, 0) and (0, 0, 4) give strength 5
        // with heading (0.6, 0, 0.8).
        SteerWind(block->wind, ZoneWind(block->bounds, kWindZoneSphericalMode) + global);
        block->wind.Advance(true, time);
        block->needsUpdate = false;
    }
    m_CurrentTime = time;
}

const SpeedTreeWind* SpeedTreeLocalWindManager::ChooseWind(SpeedTreeLocalWindBlock*& slot, const AABB& bounds, SpeedTreeWind& assetWind)
{
    const Vector3f global = GetGlobalWind();
    SpeedTreeWind* shared = nullptr;
    // The shared wind still counts while it has strength or is in transition, so trees see it die
    // down instead of stopping dead when the directional wind ends.
    if (SharedWind* entry = FindShared(assetWind);
        entry != nullptr && (entry->wind->GetTargetStrength() != 0.0f || entry->wind->IsInTransition() || !IsZero(global)))
    {
        entry->needsUpdate = true;
        shared = entry->wind;
    }
    const Vector3f spherical = ZoneWind(bounds, kWindZoneSphericalMode);
    if (slot == nullptr)
    {
        // Without a block and outside any spherical wind the shared state is enough, or null in
        // still air. A failed allocation below falls back on the same result.
        if (IsZero(spherical))
            return shared;
        void* memory = m_Pool->Allocate(sizeof(SpeedTreeLocalWindBlock));
        if (memory == nullptr)
            return shared;
        std::memset(memory, 0, sizeof(SpeedTreeLocalWindBlock));
        SpeedTreeLocalWindBlock* block = new (memory) SpeedTreeLocalWindBlock();
        // Starting from the shared state lets a tree that is already swaying carry on from there
        // when it enters a zone. Otherwise the block takes the asset's parameters and is evaluated
        // at the current time.
        if (shared != nullptr)
            block->wind = *shared;
        else
        {
            block->wind.SetParams(assetWind);
            block->wind.Advance(true, m_CurrentTime);
        }
        // Steering at once matters for the test below: with an unsteered target equal to the
        // directional wind, the new block would be released again straight away.
        SteerWind(block->wind, spherical + global);
        m_LocalBlocks.push_back(block);
        slot = block;
    }
    // Refreshed on each call, because Update samples the spherical zone at these bounds.
    slot->bounds = bounds;
    const SpeedTreeWind& local = slot->wind;
    const Vector3f target = local.GetTargetDirection() * local.GetTargetStrength();
    // The block is kept while its target still differs from the directional wind. A target of (3,
    // 0, 0) in otherwise still air gives a squared difference of 9; once Update has steered it to
    // zero the difference is 0, and the block goes back when its transition ends.
    const Vector3f difference = global - target;
    if (local.IsInTransition() || difference.x * difference.x + difference.y * difference.y + difference.z * difference.z > 1e-10f)
    {
        slot->needsUpdate = true;
        return &slot->wind;
    }
    // The release takes the pointer by value, so the caller's slot has to be cleared separately or
    // it would dangle.
    ReleaseLocalBlock(slot);
    slot = nullptr;
    return shared;
}

const SpeedTreeWind* SpeedTreeLocalWindManager::GetLocalWind(SpeedTreeWindPhases& phases, SpeedTreeLocalWindBlock*& slot, const AABB& bounds,
                                                             SpeedTreeWind& assetWind)
{
    const SpeedTreeWind* chosen = ChooseWind(slot, bounds, assetWind);
    if (chosen == nullptr)
    {
        phases.Clear();
        return nullptr;
    }
    // Several calls at the same time value advance the phases once, so a tree that asks twice in a
    // frame does not sway faster.
    if (phases.m_fLastTime != m_CurrentTime)
    {
        phases.m_fLastTime = m_CurrentTime;
        phases.Advance(*chosen);
    }
    return chosen;
}

void SpeedTreeLocalWindManager::ReleaseLocalBlock(SpeedTreeLocalWindBlock* block)
{
    if (block == nullptr)
        return;
    // Removal keeps the order of the remaining blocks. Afterwards the wind that GetLocalWind
    // returned from this block is gone as well.
    const auto at = std::find(m_LocalBlocks.begin(), m_LocalBlocks.end(), block);
    if (at != m_LocalBlocks.end())
    {
        std::copy(at + 1, m_LocalBlocks.end(), at);
        m_LocalBlocks.pop_back();
    }
    block->~SpeedTreeLocalWindBlock();
    m_Pool->Deallocate(block);
}

SpeedTreeLocalWindManager* GetSpeedTreeLocalWindManager()
{
    return s_LocalWindManager;
}

void CreateSpeedTreeLocalWindManager()
{
    if (s_LocalWindManager != nullptr)
        return;
    s_LocalWindManager = NuvroNew<SpeedTreeLocalWindManager>(kMemTerrain);
    SetPlayerLoopCallback(kPlayerLoopPreUpdateWindUpdate, &UpdateLocalWind);
}

void DestroySpeedTreeLocalWindManager()
{
    if (s_LocalWindManager == nullptr)
        return;
    // The callback is taken out before the manager goes, so the player loop has nothing left to
    // call into.
    SetPlayerLoopCallback(kPlayerLoopPreUpdateWindUpdate, nullptr);
    NuvroDelete(s_LocalWindManager, kMemTerrain);
    s_LocalWindManager = nullptr;
}

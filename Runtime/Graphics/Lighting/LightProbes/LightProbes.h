#pragma once
// The asset of a scene's baked light probes: probe positions, their lighting as
// second-order spherical harmonics, the shadowmask occlusion of up to four lights per
// probe, the tetrahedral partition over them and the probe sets named by hashes. It
// answers the render nodes' probe questions. Every read, write, remap and change of the
// real-time coefficients is told to lightProbesChanged, so dependants rebuild their
// caches.
//
// Stored form, after the name: tetrahedra (per cell 4 indices, 4 neighbours, the matrix's
// 12 floats row by row; align), hull rays (align), probe sets (hash, offset, size; align),
// positions (align), the map of probe sets outside the tetrahedra (hash, index; no
// align), baked coefficients (27 floats each; align), baked occlusion (per probe three
// counted arrays of light indices, factors and int8 mask channels, unpadded; align).

#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/Lighting/LightProbes/LightProbeTetrahedra.h"
#include "Runtime/Graphics/RenderScene/LightProbeContext.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Misc/CallbackList.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

// A counted array of at most four values; a fifth and later stored entry is read past
// and dropped, so the stream stays in step. Entries past the count hold the default.
template<typename T, int Default>
struct ProbeOcclusionSlots
{
    typedef T value_type;
    T values[4] = {T(Default), T(Default), T(Default), T(Default)};
    int32_t count = 0;

    size_t size() const { return size_t(count); }
    void clear()
    {
        for (T& value : values)
            value = T(Default);
        count = 0;
    }
    void reserve(size_t) {}
    void push_back(const T& value)
    {
        if (count < 4)
            values[count++] = value;
    }
    T* begin() { return values; }
    T* end() { return values + count; }
};

struct BakedProbeOcclusion
{
    ProbeOcclusionSlots<int32_t, -1> lightIndices;
    ProbeOcclusionSlots<float, 1> occlusion;
    ProbeOcclusionSlots<int8_t, -1> maskChannels;
};

struct ProbeSetIndex
{
    Hash128 hash;
    int32_t offset = 0;
    int32_t size = 0;
};

// Hashes ordered by their first eight bytes as a little-endian number, then the second.
struct Hash128Less
{
    bool operator()(const Hash128& a, const Hash128& b) const { return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1]; }
};

struct BakedLightProbeData
{
    ProbeSetTetrahedralization tetrahedralization;
    dynamic_array<ProbeSetIndex> probeSets{kMemDynamicArray};
    dynamic_array<Vector3f> positions{kMemDynamicArray};
    std::map<Hash128, int32_t, Hash128Less> nonTetrahedralizedProbeSets;

    int32_t GetProbeCount() const { return int32_t(positions.size()); }
};

struct ProbeSetLookupEntry
{
    Hash128 key;
    ProbeSetIndex set;
};

struct LightProbeData;

class LightProbes : public NamedObject, public LightProbeContext
{
public:
    typedef NamedObject Super;

    LightProbes(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;

    BakedLightProbeData& GetData() { return m_Data; }
    const BakedLightProbeData& GetData() const { return m_Data; }
    dynamic_array<SphericalHarmonicsL2>& GetBakedCoefficients() { return m_BakedCoefficients; }
    dynamic_array<BakedProbeOcclusion>& GetBakedLightOcclusion() { return m_BakedLightOcclusion; }
    int32_t GetProbeCount() const { return m_Data.GetProbeCount(); }

    // The real-time GI's per-probe coefficients, added to the baked ones; not owned. An
    // array whose length is not the probe count is ignored; null detaches.
    void SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL2>* coefficients);
    const dynamic_array<SphericalHarmonicsL2>* GetRealtimeCoefficients() const { return m_RealtimeCoefficients; }

    // Offset (low 32 bits) and size (high 32 bits) of the probe set outside the
    // tetrahedra that the hash names; offset -1 and size 0 when none.
    uint64_t GetNonTetrahedralizedProbeSet(const Hash128& hash) const;
    static void BuildProbeSetLookup(const BakedLightProbeData& data, dynamic_array<ProbeSetLookupEntry>& lookup);
    // The offset of the set with the hash, -1 when absent.
    static int32_t FindProbeSetOffset(const dynamic_array<ProbeSetLookupEntry>& lookup, const Hash128& hash);

    bool HasProbes() const override { return GetProbeCount() > 0; }
    bool HasTetrahedra() const override { return !m_Data.tetrahedralization.tetrahedra.empty(); }
    void FindSample(const Vector3f& position, int32_t startTetrahedron, LightProbeSample& sample) const override;
    // A copy of what probe interpolation reads: the cells' corners, the baked and the
    // attached real-time coefficients and the per-probe occlusion, for jobs that must not
    // read the asset while the main thread may change it.
    void FillProbeData(LightProbeData& out) const;

private:
    BakedLightProbeData m_Data;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients{kMemDynamicArray};
    dynamic_array<BakedProbeOcclusion> m_BakedLightOcclusion{kMemDynamicArray};
    const dynamic_array<SphericalHarmonicsL2>* m_RealtimeCoefficients = nullptr;
};

// Told after every transfer of a LightProbes object and every change of its real-time
// coefficients.
CallbackList<>& GetLightProbesChangedCallbacks();

void RegisterLightProbesClass();

/*
 * Stores and loads the baked light probe asset and answers lookups on it. A single template,
 * TransferFields, describes the stored fields in order, and the type tree, write and read entry
 * points each run it with their own kind of Fields after the base class has transferred its part.
 * Each entry point then tells the shared change callbacks. At run time, FindSample passes a
 * position to the tetrahedron walk, the probe set functions resolve hashes to ranges, and
 * FillProbeData copies the data out. The real-time coefficients are a borrowed pointer that is
 * never stored.
 */
#include "Runtime/Graphics/Lighting/LightProbes/LightProbes.h"

#include <algorithm>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Camera/LightProbeInterpolation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TypeRecord LightProbes::s_Type;

namespace
{
template<typename Fields>
void TransferTetrahedron(Fields& fields, ProbeSetTetrahedron& cell)
{
    // Each element is a field of its own, so the index is part of its name.
    static const char* const kIndexNames[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighborNames[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    static const char* const kElementNames[3][4] = {{"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};
    fields.Record("data", "Tetrahedron", &cell, [&] {
        for (int k = 0; k < 4; ++k)
            fields.Basic(kIndexNames[k], cell.indices[k]);
        for (int k = 0; k < 4; ++k)
            fields.Basic(kNeighborNames[k], cell.neighbors[k]);
        // Row by row in the stream, column by column in memory.
        fields.Record("matrix", "Matrix3x4f", cell.matrix, [&] {
            // This loop order is the stored order. Element e10 comes fifth in the stream but goes
            // to matrix[1], and e03 comes fourth but goes to matrix[9]; swapping the loops would
            // change the format.
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 4; ++column)
                    fields.Basic(kElementNames[row][column], cell.At(row, column));
        });
    });
}

template<typename Fields>
void TransferVector3Array(Fields& fields, const char* name, dynamic_array<Vector3f>& values)
{
    fields.Array(name, values, [&](Vector3f& value) { fields.Value("data", value); });
    fields.Align();
}

template<typename Fields>
void TransferProbeData(Fields& fields, BakedLightProbeData& data)
{
    fields.Record("m_Data", "LightProbeData", &data, [&] {
        ProbeSetTetrahedralization& tetrahedralization = data.tetrahedralization;
        fields.Record("m_Tetrahedralization", "ProbeSetTetrahedralization", &tetrahedralization, [&] {
            fields.Array("m_Tetrahedra", tetrahedralization.tetrahedra, [&](ProbeSetTetrahedron& cell) { TransferTetrahedron(fields, cell); });
            fields.Align();
            TransferVector3Array(fields, "m_HullRays", tetrahedralization.hullRays);
        });
        fields.Array("m_ProbeSets", data.probeSets, [&](ProbeSetIndex& set) {
            fields.Record("data", "ProbeSetIndex", &set, [&] {
                fields.Value("m_Hash", set.hash);
                fields.Basic("m_Offset", set.offset);
                fields.Basic("m_Size", set.size);
            });
        });
        fields.Align();
        TransferVector3Array(fields, "m_Positions", data.positions);
        // The mapped number is an index into m_ProbeSets, not a probe offset. The entry type is
        // left to auto because the map's own pair has a const key, which cannot be read into.
        fields.Map("m_NonTetrahedralizedProbeSetIndexMap", data.nonTetrahedralizedProbeSets, [&](auto& entry) {
            fields.Record("data", "pair", &entry, [&] {
                fields.Value("first", entry.first);
                fields.Basic("second", entry.second);
            });
        });
    });
}

// Nothing is aligned between the three arrays or after the last. An entry with three mask channels
// therefore ends off a four-byte boundary and the next entry's count follows at once;
// TransferFields aligns once, after the whole array.
template<typename Fields>
void TransferOcclusion(Fields& fields, BakedProbeOcclusion& occlusion)
{
    fields.Record("data", "LightProbeOcclusion", &occlusion, [&] {
        fields.Array("m_ProbeOcclusionLightIndex", occlusion.lightIndices, [&](int32_t& value) { fields.Basic("data", value); }, "staticvector");
        fields.Array("m_Occlusion", occlusion.occlusion, [&](float& value) { fields.Basic("data", value); }, "staticvector");
        fields.Array("m_OcclusionMaskChannel", occlusion.maskChannels, [&](int8_t& value) { fields.Basic("data", value); }, "staticvector");
    });
}

// The sort in BuildProbeSetLookup and the search in FindProbeSetOffset both order by this, and the
// search works only while the two agree.
bool HashLess(const Hash128& a, const Hash128& b) { return Hash128Less()(a, b); }
} // namespace

// The list is created on the first call, so code that runs during static initialization can use it
// too. It is shared by all LightProbes objects, and callbacks get no argument telling them which
// one changed.
CallbackList<>& GetLightProbesChangedCallbacks()
{
    static CallbackList<> s_Callbacks;
    return s_Callbacks;
}

// The order of the calls is the stored layout for all kinds of Fields, so moving, adding or
// removing one changes reading and writing together and no longer fits data already stored.
template<typename Fields>
void LightProbes::TransferFields(Fields& fields)
{
    TransferProbeData(fields, m_Data);
    fields.Array("m_BakedCoefficients", m_BakedCoefficients, [&](SphericalHarmonicsL2& coefficients) {
        fields.Record("data", "SphericalHarmonicsL2", &coefficients, [&] {
            // The blank before a one-digit index belongs to the field name.
            static const char* const kNames[27] = {"sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
                                                   "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
                                                   "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
            for (int i = 0; i < 27; ++i)
                fields.Basic(kNames[i], coefficients.sh[i]);
        });
    });
    fields.Align();
    fields.Array("m_BakedLightOcclusion", m_BakedLightOcclusion, [&](BakedProbeOcclusion& occlusion) { TransferOcclusion(fields, occlusion); });
    fields.Align();
}

void LightProbes::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Super::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
    GetLightProbesChangedCallbacks().Invoke();
}

void LightProbes::WriteToStream(StreamWriteTransfer& transfer)
{
    Super::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
    GetLightProbesChangedCallbacks().Invoke();
}

// Listeners are called last, when the new arrays are complete, so a cache rebuilt inside a
// callback sees what was just read.
void LightProbes::ReadFromStream(StreamReadTransfer& transfer)
{
    Super::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
    GetLightProbesChangedCallbacks().Invoke();
}

void LightProbes::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Super::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
    GetLightProbesChangedCallbacks().Invoke();
}

void LightProbes::RemapReferences(RemapTransfer& transfer)
{
    // The probes reference nothing beyond the named part.
    Super::RemapReferences(transfer);
    GetLightProbesChangedCallbacks().Invoke();
}

// The array must stay alive until it is replaced or detached with null, since only its address is
// kept.
void LightProbes::SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL2>* coefficients)
{
    // Null skips the length test, so detaching works with any probe count. A wrong length leaves
    // before the wait and the callbacks: with 3 probes, an array of 2 keeps the earlier one
    // attached and nobody is told.
    if (coefficients != nullptr && int32_t(coefficients->size()) != GetProbeCount())
        return;
    // Render-node jobs read the coefficients through the probe context: none may run while
    // the array is swapped.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->WaitForRenderJobs();
    m_RealtimeCoefficients = coefficients;
    // Comes after the swap, so a listener that calls FillProbeData copies the new coefficients.
    GetLightProbesChangedCallbacks().Invoke();
}

uint64_t LightProbes::GetNonTetrahedralizedProbeSet(const Hash128& hash) const
{
    // The map gives an index into probeSets. It may come from stored data, so an index outside
    // that array is answered like a missing hash.
    const auto found = m_Data.nonTetrahedralizedProbeSets.find(hash);
    if (found == m_Data.nonTetrahedralizedProbeSets.end() || found->second < 0 || size_t(found->second) >= m_Data.probeSets.size())
        return uint64_t(uint32_t(-1));
    const ProbeSetIndex& set = m_Data.probeSets[size_t(found->second)];
    // Going through uint32_t first keeps a negative offset from sign-extending into the size half.
    // Offset 1 and size 2 give 0x0000000200000001.
    return uint64_t(uint32_t(set.offset)) | (uint64_t(uint32_t(set.size)) << 32);
}

// Replaces the contents of lookup with a sorted copy of the probe sets. Later changes to the data
// do not reach it, so it has to be built again after them.
void LightProbes::BuildProbeSetLookup(const BakedLightProbeData& data, dynamic_array<ProbeSetLookupEntry>& lookup)
{
    lookup.clear();
    for (const ProbeSetIndex& set : data.probeSets)
        lookup.push_back({set.hash, set});
    // Being stable, the sort keeps sets with equal hashes in stored order, so the search finds the
    // one stored first.
    std::stable_sort(lookup.begin(), lookup.end(), [](const ProbeSetLookupEntry& a, const ProbeSetLookupEntry& b) { return HashLess(a.key, b.key); });
}

// The lookup must be in the order BuildProbeSetLookup leaves it in, as this is a binary search.
int32_t LightProbes::FindProbeSetOffset(const dynamic_array<ProbeSetLookupEntry>& lookup, const Hash128& hash)
{
    const auto found = std::lower_bound(lookup.begin(), lookup.end(), hash, [](const ProbeSetLookupEntry& entry, const Hash128& key) { return HashLess(entry.key, key); });
    // The search stops at the first key not below the hash, which may be a different one: among
    // (1,3), (1,5) and (2,0), looking for (1,4) lands on (1,5), so equality has to be tested.
    return found != lookup.end() && found->key == hash ? found->set.offset : -1;
}

void LightProbes::FindSample(const Vector3f& position, int32_t startTetrahedron, LightProbeSample& sample) const
{
    // Clears whatever the caller's sample held, so that the early return leaves an invalid sample
    // and not an old result.
    sample = LightProbeSample();
    if (!HasTetrahedra())
        return;
    // The walk overwrites its start index with the cell it reached, so it gets a local copy. An
    // index that names no cell is allowed and starts at cell 0.
    int32_t tetrahedron = startTetrahedron;
    FindProbeSetTetrahedron(m_Data.tetrahedralization, m_Data.positions.data(), GetProbeCount(), position, tetrahedron, sample.weights);
    sample.tetrahedronIndex = tetrahedron;
    // Says that there were tetrahedra to walk, not that the position lies inside the cell: a walk
    // stopped early by inconsistent cells ends here too.
    sample.valid = 1;
}

// Replaces all four arrays of out, so one object can be filled again and again. Neighbours and
// matrices are left out because only the walk needs them, and that runs on the asset.
void LightProbes::FillProbeData(LightProbeData& out) const
{
    const dynamic_array<ProbeSetTetrahedron>& cells = m_Data.tetrahedralization.tetrahedra;
    out.tetrahedra.resize_uninitialized(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        for (int corner = 0; corner < 4; ++corner)
            out.tetrahedra[i].indices[corner] = cells[i].indices[corner];
    out.baked.assign(m_BakedCoefficients.begin(), m_BakedCoefficients.end());
    out.occlusion.resize_uninitialized(m_BakedLightOcclusion.size());
    for (size_t i = 0; i < m_BakedLightOcclusion.size(); ++i)
    {
        const BakedProbeOcclusion& stored = m_BakedLightOcclusion[i];
        LightProbeOcclusion& slots = out.occlusion[i];
        // All four slots are copied whatever the stored counts are; slots past a count hold light
        // -1, factor 1 and channel -1, so the copy needs no count.
        for (int slot = 0; slot < 4; ++slot)
        {
            slots.lightIds[slot] = stored.lightIndices.values[slot];
            slots.factors[slot] = stored.occlusion.values[slot];
            slots.channels[slot] = stored.maskChannels.values[slot];
        }
    }
    // Cleared even when nothing is attached; otherwise a reused out would keep coefficients that
    // have since been detached.
    out.realtime.clear();
    if (m_RealtimeCoefficients != nullptr)
        out.realtime.assign(m_RealtimeCoefficients->begin(), m_RealtimeCoefficients->end());
}

void RegisterLightProbesClass()
{
    RegisterObjectClass({&LightProbes::s_Type, NamedObject::GetTypeStatic(), "LightProbes", "", "Core", 258, sizeof(LightProbes), &ProduceObjectOfType<LightProbes>});
}

/*
 * Holds the expected layouts of engine-filled constant buffers as tables and compares a compiled
 * shader's buffers with them. A per-draw checker is initialised, given the buffer size, then the
 * parameters; built-in ones claim 16-byte rows, from which the start of each group is worked out
 * last. Stereo and draw-call buffers are matched through keys that stay zero until their names are
 * interned.
 */
#include "Runtime/Shaders/BuiltinConstantBuffers.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/StaticInit.h"
#include "Runtime/Utilities/Word.h"

namespace
{
struct PerDrawEntry
{
    const char* name;
    int rows;
};

struct PerDrawGroup
{
    PerDrawEntry entries[7];
    int count;
};

// Entry order is part of the layout: nuvro_LODFade sits at (4 + 4) * 16 = 128 in its group because
// two matrices precede it. Group order sets the mask bits. Slots past count have a null name.
const PerDrawGroup kPerDrawGroups[kPerDrawGroupCount] = {
    {{{"nuvro_ObjectToWorld", 4}, {"nuvro_WorldToObject", 4}, {"nuvro_LODFade", 1}, {"nuvro_WorldTransformParams", 1}, {"nuvro_RenderingLayer", 1}}, 5},
    {{{"nuvro_LightmapST", 1}, {"nuvro_DynamicLightmapST", 1}}, 2},
    {{{"nuvro_SHAr", 1}, {"nuvro_SHAg", 1}, {"nuvro_SHAb", 1}, {"nuvro_SHBr", 1}, {"nuvro_SHBg", 1}, {"nuvro_SHBb", 1}, {"nuvro_SHC", 1}}, 7},
    {{{"nuvro_ProbeVolumeParams", 1}, {"nuvro_ProbeVolumeWorldToObject", 4}, {"nuvro_ProbeVolumeSizeInv", 1}, {"nuvro_ProbeVolumeMin", 1}}, 4},
    {{{"nuvro_ProbesOcclusion", 1}}, 1},
    {{{"nuvro_MatrixPreviousM", 4}, {"nuvro_MatrixPreviousMI", 4}, {"nuvro_MotionVectorsParams", 1}}, 3},
    {{{"nuvro_SpecCube0_HDR", 1}}, 1},
    {{{"nuvro_SpecCube1_HDR", 1}}, 1},
    {{{"nuvro_LightIndicesOffsetAndCount", 1}, {"nuvro_4LightIndices0", 1}, {"nuvro_4LightIndices1", 1}}, 3},
};

// Computed once from the table, the first time a checker or layout is initialised.
int s_GroupSizes[kPerDrawGroupCount];
int s_TotalSize = 0;

void ComputeGroupSizesOnce()
{
    // The total doubles as the done flag, which works because the table's sum is not zero.
    if (s_TotalSize != 0)
        return;
    int total = 0;
    for (int group = 0; group < kPerDrawGroupCount; ++group)
    {
        int rows = 0;
        for (int entry = 0; entry < kPerDrawGroups[group].count; ++entry)
            rows += kPerDrawGroups[group].entries[entry].rows;
        s_GroupSizes[group] = rows * 16;
        total += rows * 16;
    }
    s_TotalSize = total;
}

// The match is exact and case-sensitive; group and entry are written only when it returns true.
bool FindPerDrawEntry(const char* name, int* group, int* entry)
{
    for (int g = 0; g < kPerDrawGroupCount; ++g)
    {
        for (int e = 0; e < kPerDrawGroups[g].count; ++e)
        {
            if (std::strcmp(kPerDrawGroups[g].entries[e].name, name) == 0)
            {
                *group = g;
                *entry = e;
                return true;
            }
        }
    }
    return false;
}

struct StereoBufferLayout
{
    const char* name;
    int size;
};
// Rows must stay in the order of StereoConstantBuffer, whose values index this table and
// s_StereoKeys.
const StereoBufferLayout kStereoBuffers[kStereoConstantBufferCount] = {
    {"NuvroStereoGlobals", 1088}, {"NuvroStereoGlobals_LeftRight", 1088}, {"NuvroStereoEyeIndex", 16},
    {"NuvroEyeIndex_Left", 16},   {"NuvroEyeIndex_Right", 16},             {"NuvroStereoEyeIndices", 32},
    {"NuvroStereoEyeIndices_LeftRight", 32}, {"NuvroDrawCallInfo", 16},
};
uint64_t s_StereoKeys[kStereoConstantBufferCount];

// Declared ahead of s_RegisterStereoKeys, whose constructor passes this node's address: objects in
// one source file are constructed in order.
StaticInitNode s_StereoKeysInit;
struct RegisterStereoKeys
{
    RegisterStereoKeys()
    {
        StaticInitNode::Register(&s_StereoKeysInit, [](void*) { InitializeStereoConstantBufferKeys(); }, nullptr, 1, nullptr);
    }
} s_RegisterStereoKeys;
}

int GetPerDrawGroupSize(int group)
{
    ComputeGroupSizesOnce();
    return group >= 0 && group < kPerDrawGroupCount ? s_GroupSizes[group] : 0;
}

int GetPerDrawTotalSize()
{
    ComputeGroupSizesOnce();
    return s_TotalSize;
}

bool IsBuiltinPerDrawName(const char* name)
{
    int group, entry;
    return FindPerDrawEntry(name, &group, &entry);
}

void ResetGroupOffsets(PerDrawBufferLayout& layout)
{
    ComputeGroupSizesOnce();
    layout.groupMask = 0;
    for (int32_t& offset : layout.groupOffsets)
        offset = -1;
}

void PerDrawLayoutChecker::Init()
{
    ComputeGroupSizesOnce();
    m_Status = kPerDrawLayoutFine;
    m_StatusName.clear();
    m_BufferSize = 0;
    m_GroupMask = 0;
    for (Row& row : m_Rows)
        row = Row();
}

void PerDrawLayoutChecker::Fail(uint32_t status, const char* name)
{
    m_Status = status;
    m_StatusName = name;
}

// Has to come before AddParam: while the size is still 0, a well-formed built-in parameter is
// reported as beyond the buffer. The first nonzero size is kept and later calls must repeat it.
void PerDrawLayoutChecker::SetBufferSize(uint32_t bytes)
{
    if (m_BufferSize == 0)
        m_BufferSize = bytes;
    else if (bytes != m_BufferSize)
        Fail(kPerDrawLayoutSizeMismatch, "");
}

void PerDrawLayoutChecker::AddParam(const PerDrawParam& param)
{
    if (m_Status != kPerDrawLayoutFine)
        return;
    const char* name = FastPropertyName::GetName(param.name);
    // Runs before the name lookup, so any other type fails even for a parameter that is not built
    // in. Int and half pass here but are rejected below for built-in names.
    if (param.type != 0 && param.type != 1 && param.type != 5)
    {
        Fail(kPerDrawLayoutBadType, name);
        return;
    }
    int group, entry;
    if (!FindPerDrawEntry(name, &group, &entry))
        return;
    int rows = kPerDrawGroups[group].entries[entry].rows;
    if (param.type != 0)
    {
        Fail(kPerDrawLayoutNotFloat, name);
        return;
    }
    if ((param.columnCount != 3 && param.columnCount != 4) || param.rowCount != rows)
    {
        Fail(kPerDrawLayoutWrongShape, name);
        return;
    }
    if (param.offset % 16 != 0)
    {
        Fail(kPerDrawLayoutMisaligned, name);
        return;
    }
    // Summed in 64 bits so that a large offset cannot wrap. nuvro_WorldToObject at 128 ends at 128
    // + 64 = 192 and fails in a 176-byte buffer.
    if (param.offset < 0 || int64_t(m_BufferSize) < int64_t(param.offset) + rows * 16)
    {
        Fail(kPerDrawLayoutBeyondBuffer, name);
        return;
    }
    int firstRow = param.offset / 16;
    // Only the first 64 rows are tracked. A matrix at offset 976 would need rows 61 to 64, so it
    // is left out whole, without a failure or a mask bit.
    if (rows == 0 || firstRow + rows - 1 >= kPerDrawMaxRows)
        return;
    int rowsBefore = 0;
    for (int e = 0; e < entry; ++e)
        rowsBefore += kPerDrawGroups[group].entries[e].rows;
    for (int r = firstRow; r < firstRow + rows; ++r)
    {
        int offsetInGroup = 16 * rowsBefore + 16 * (r - firstRow);
        Row& row = m_Rows[r];
        // The first parameter to reach a row owns it. Several programs can feed one checker as
        // long as they put the same entry in the same place.
        if (row.group == -1)
        {
            row.group = group;
            row.entry = entry;
            row.offsetInGroup = offsetInGroup;
            m_GroupMask |= 1u << group;
        }
        else if (row.group != group || row.entry != entry || row.offsetInGroup != offsetInGroup)
        {
            Fail(kPerDrawLayoutRowConflict, name);
            return;
        }
    }
}

// Works back from each claimed row to where its group would start; all rows of a group must agree.
// With nuvro_ObjectToWorld at 0, nuvro_LODFade at 160 gives 160 - 128 = 32, so the group is split.
// Absent entries claim no rows and do not matter. On false, offsets may be partly filled.
bool PerDrawLayoutChecker::ComputeGroupOffsets(int32_t offsets[kPerDrawGroupOffsetCount]) const
{
    for (int i = 0; i < kPerDrawGroupOffsetCount; ++i)
        offsets[i] = -1;
    for (int r = 0; r < kPerDrawMaxRows; ++r)
    {
        const Row& row = m_Rows[r];
        if (row.group == -1)
            continue;
        int base = 16 * r - row.offsetInGroup;
        if (base < 0)
            return false;
        if (offsets[row.group] == -1)
            offsets[row.group] = base;
        else if (offsets[row.group] != base)
            return false;
    }
    return true;
}

void InitializeStereoConstantBufferKeys()
{
    for (int i = 0; i < kStereoConstantBufferCount; ++i)
    {
        int32_t id = -1;
        FastPropertyName::Init(id, kStereoBuffers[i].name);
        // The id goes through uint32_t so that a negative one cannot sign-extend over the size.
        // The size is widened first because a 32-bit value cannot be shifted by 32.
        s_StereoKeys[i] = (uint64_t(uint32_t(kStereoBuffers[i].size)) << 32) | uint32_t(id);
    }
}

uint64_t GetStereoConstantBufferKey(int which)
{
    return which >= 0 && which < kStereoConstantBufferCount ? s_StereoKeys[which] : 0;
}

const char* GetStereoConstantBufferName(int which)
{
    return which >= 0 && which < kStereoConstantBufferCount ? kStereoBuffers[which].name : "";
}

int ClassifyStereoConstantBuffer(int32_t name, int size, const char* shaderName, int32_t instanceID)
{
    static const int kChecked[] = {kStereoGlobals, kStereoEyeIndex, kStereoEyeIndices, kDrawCallInfo};
    for (int which : kChecked)
    {
        uint64_t key = s_StereoKeys[which];
        // A zero key means the names are not interned yet; without this test a buffer whose name
        // id is 0 would match it.
        if (key == 0 || int32_t(uint32_t(key)) != name)
            continue;
        int expected = int(key >> 32);
        if (size == expected)
            return kConstantBufferKindBuiltinStereo;
        WarningStringObject(FormatString("Expected size of %s constant buffer is %i, but found %i in shader '%s'. Stereo rendering may not work.",
                                         kStereoBuffers[which].name, expected, size,
                                         shaderName != nullptr ? shaderName : "<unknown shader>")
                                .c_str(),
                            instanceID);
        return kConstantBufferKindOrdinary;
    }
    return kConstantBufferKindOrdinary;
}

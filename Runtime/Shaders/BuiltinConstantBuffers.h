#pragma once
// Constant buffers the engine fills itself, and the checks that a compiled shader's
// layout of them matches what the engine writes.
//
// Per-draw buffer ("NuvroPerDraw"): nine groups of built-in parameters in rows of 16
// bytes (a matrix takes 4 rows, a vector 1). A shader may hold any subset of the groups;
// each present group must be contiguous and in its own order, wherever it starts.
//
// Stereo and draw-call buffers: fixed sizes, kept as keys (size << 32 | name id).

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

enum
{
    kPerDrawGroupCount = 9,
    kPerDrawGroupOffsetCount = 10,
    kPerDrawMaxRows = 64,
};

enum PerDrawLayoutStatus
{
    kPerDrawLayoutFine = 0,
    kPerDrawLayoutNotFloat = 2,
    kPerDrawLayoutWrongShape = 3,
    kPerDrawLayoutMisaligned = 4,
    kPerDrawLayoutBeyondBuffer = 5,
    kPerDrawLayoutRowConflict = 6,
    kPerDrawLayoutSizeMismatch = 7,
    kPerDrawLayoutBadType = 12,
};

// The byte size of a group, and of all groups together (672).
int GetPerDrawGroupSize(int group);
int GetPerDrawTotalSize();
bool IsBuiltinPerDrawName(const char* name);

// One parameter of a compiled per-draw buffer.
struct PerDrawParam
{
    int32_t name = -1; // property name id
    int offset = 0;
    int type = 0; // 0 float, 1 int, 5 half ...
    int rowCount = 1;
    int columnCount = 4;
};

// What the loader keeps per pass for the renderer that fills the buffer.
struct PerDrawBufferLayout
{
    uint32_t status = 0;
    uint32_t groupMask = 0;
    uint32_t bufferSize = 0;
    int32_t groupOffsets[kPerDrawGroupOffsetCount];
};
void ResetGroupOffsets(PerDrawBufferLayout& layout);

class PerDrawLayoutChecker
{
public:
    void Init();
    void SetBufferSize(uint32_t bytes);
    void AddParam(const PerDrawParam& param);
    // Every present group's start; false when a group is split or starts before 0.
    bool ComputeGroupOffsets(int32_t offsets[kPerDrawGroupOffsetCount]) const;

    uint32_t GetStatus() const { return m_Status; }
    const core::string& GetStatusName() const { return m_StatusName; }
    uint32_t GetGroupMask() const { return m_GroupMask; }
    uint32_t GetBufferSize() const { return m_BufferSize; }

private:
    struct Row
    {
        int group = -1;
        int entry = -1;
        int offsetInGroup = -1;
    };
    void Fail(uint32_t status, const char* name);

    uint32_t m_GroupMask = 0;
    uint32_t m_Status = 0;
    core::string m_StatusName{kMemString};
    uint32_t m_BufferSize = 0;
    Row m_Rows[kPerDrawMaxRows];
};

enum StereoConstantBuffer
{
    kStereoGlobals = 0,          // "NuvroStereoGlobals", 1088 bytes
    kStereoGlobalsLeftRight,     // "NuvroStereoGlobals_LeftRight", 1088
    kStereoEyeIndex,             // "NuvroStereoEyeIndex", 16
    kStereoEyeIndexLeft,         // "NuvroEyeIndex_Left", 16
    kStereoEyeIndexRight,        // "NuvroEyeIndex_Right", 16
    kStereoEyeIndices,           // "NuvroStereoEyeIndices", 32
    kStereoEyeIndicesLeftRight,  // "NuvroStereoEyeIndices_LeftRight", 32
    kDrawCallInfo,               // "NuvroDrawCallInfo", 16
    kStereoConstantBufferCount,
};

// Interns the names and makes the keys; run by the static initialisation (order 1).
void InitializeStereoConstantBufferKeys();
uint64_t GetStereoConstantBufferKey(int which);
const char* GetStereoConstantBufferName(int which);

enum
{
    kConstantBufferKindOrdinary = 0,
    kConstantBufferKindBuiltinStereo = 2,
};
// For a constant buffer of a created program: kConstantBufferKindBuiltinStereo when it is
// one of the checked stereo or draw-call buffers with the expected size; a wrong size is
// warned about and the buffer is treated as an ordinary one.
int ClassifyStereoConstantBuffer(int32_t name, int size, const char* shaderName, int32_t instanceID);

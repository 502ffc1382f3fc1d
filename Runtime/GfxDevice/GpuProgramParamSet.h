#pragma once
// GpuProgramParamSet: what a device program reads, as the device needs it to feed the
// program: loose value parameters (uniform location or byte offset), constant buffers
// with their own values and structs, textures, buffers, UAVs, samplers and the six
// built-in matrices. Names are interned to property ids through the device services;
// the ids of names that are not built in are collected in a sorted used-names list when
// one is given. MakeReady sorts and counts the values; the writers then pack current
// property values into a packed value buffer:
//   value block (global)     per value: header (count << 16 | position), count elements
//                            (4, 16 or 64 bytes), then 0xFFFF
//   per constant buffer      its value block, or 0xFFFF alone (instancing and stereo
//                            buffers in WriteAllValues, stereo buffers in WriteSheetValues)
//   textures                 count, then 16-byte GfxTextureBinding records
//   UAVs                     pairs (position, buffer handle), then 0xFFFFFFFF
//   samplers                 count, then 8-byte GfxSamplerBinding records
// All words are 32-bit little-endian.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuValuesChangeLog.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct BuiltinShaderParams;
class GfxDevice;

inline constexpr int kGpuBuiltinParameterCount = 6;
// A packed value's header holds its element count and its place in its list in 16 bits each.
inline constexpr int kGpuMaxPackedArraySize = 0xFFFF;
inline constexpr size_t kGpuMaxPackedValueCount = 0x10000;

// Value types: 0 float, 1 int, 2 bool, 3 half, 4 short, 5 uint. Flags: bit 0 matrix,
// bit 1 vectorised matrix (declared as vectors).
struct GpuValueParameter
{
    core::string name;
    int nameId = -1;
    int index = 0;       // location, or byte offset inside the constant buffer or struct
    int arraySize = 0;   // 0 for a single value
    uint8_t type = 0;
    uint8_t rows = 1;
    uint8_t columns = 1;
    uint8_t flags = 0;
};

struct GpuStructParameter
{
    core::string name;
    int nameId = -1;
    int index = 0;       // byte offset of the first element in the constant buffer
    int arraySize = 1;   // element count
    int structSize = 0;  // stride between elements
    dynamic_array<GpuValueParameter> members;
};

enum GpuConstantBufferKind : int
{
    kGpuConstantBufferPlain = 0,
    kGpuConstantBufferInstancing = 1,
    kGpuConstantBufferStereo = 2,
};

struct GpuConstantBufferParameter
{
    core::string name;
    int nameId = -1;
    int size = 0;
    int bindIndex = -1;
    int kind = kGpuConstantBufferPlain;
    dynamic_array<GpuValueParameter> values;
    dynamic_array<GpuStructParameter> structs;
    int scalarCount = 0, vectorCount = 0, matrixCount = 0; // set by MakeReady
    // The key the device knows the buffer by: name id low, size high.
    uint64_t Key() const { return uint64_t(uint32_t(nameId)) | (uint64_t(uint32_t(size)) << 32); }
};

struct GpuTextureParameter
{
    core::string name;
    int nameId = -1;
    int index = 0;
    int samplerIndex = -1;
    bool multisampled = false;
    int dimension = 2;
};

struct GpuBufferParameter
{
    core::string name;
    int nameId = -1;
    int index = 0;
    int counterIndex = -1;
    int counterOffset = -1;
};

struct GpuImageParameter
{
    core::string name;
    int nameId = -1;
    int index = 0;
    uint32_t flags = 0;  // bit 30: a buffer image
};

struct GpuUAVParameter
{
    core::string name;
    int nameId = -1;
    int index = 0;
    int extra1 = -1, extra2 = -1; // the backend's
};

// The six built-in matrices: "nuvro_ObjectToWorld", "nuvro_WorldToObject", "nuvro_MatrixV",
// "nuvro_MatrixInvV", "glstate_matrix_projection", "nuvro_MatrixVP".
struct GpuBuiltinParameter
{
    int index = -1;               // location or offset, -1 unused
    uint16_t rows = 0, columns = 0;
    uint64_t constantBufferKey = 0; // 0 outside constant buffers
    bool vectorised = false;      // the shader declares the matrix as four vectors
};

// Where packed values come from; the shader subsystem's property sheets answer it.
class GpuPropertyValues
{
public:
    virtual ~GpuPropertyValues() = default;
    // The elements of a value property of a shape (0 float: 4 bytes each, 1 vector: 16,
    // 2 matrix: 64); false when the source lacks it.
    virtual bool FindValues(int nameId, int shape, const void*& elements, int& count) const = 0;
    // False when the source has no texture of the name.
    virtual bool FindTexture(int nameId, TextureID& texture, int& dimension) const = 0;
    virtual bool FindBuffer(int nameId, uint32_t& handle) const = 0;

    // Every property the source holds: kind 0 float, 1 vector, 2 matrix, 3 texture, 4 buffer.
    struct Property
    {
        int nameId;
        int kind;
        int arraySize;
    };
    typedef void (*PropertyVisitor)(const Property& property, void* userData);
    virtual void ForEachProperty(PropertyVisitor visit, void* userData) const = 0;

    // Where FindTexture finds the texture of a name while the values stamp stays the same.
    enum TexturePlace
    {
        kTextureByName,  // ask FindTexture at every pack
        kTextureNowhere, // FindTexture finds none
        kTextureAtPlace, // `textureId` points at the id FindTexture answers whenever that id
                         // is not 0; with 0 there, FindTexture is asked
    };
    virtual TexturePlace FindTexturePlace(int nameId, const uint32_t*& textureId) const
    {
        (void)nameId;
        textureId = nullptr;
        return kTextureByName;
    }

    // Names the source's current FindValues and FindTexturePlace answers: while the stamp
    // stays the same, every name and shape finds the same elements at the same address
    // with the same count, and every texture name the same place (the values there may be
    // rewritten in place). Stamps come from NewGpuValuesStamp, so no two sources ever
    // share one; 0 promises nothing, and such a source is asked by name at every pack.
    // Every pack reads it, so it is a plain read of the field its owner keeps current
    // rather than a virtual call.
    uint64_t GetValuesStamp() const { return *m_ValuesStamp; }
    // Where the source notes every in-place rewrite of a value or texture id that
    // FindValues or FindTexturePlace found, so that packing copies again only what was
    // rewritten; null when the source keeps no such log, and packing then copies all of
    // its values at every pack, as it does while the log says it misses writes.
    const GpuValuesChangeLog* GetChangeLog() const { return m_ChangeLog; }

protected:
    // Makes GetValuesStamp read the owner's stamp there from now on; the field must
    // outlive this source's packs. A copy reads the same field, so an owner whose stamp
    // lives in its own object points each copy at the copy's field.
    void FollowValuesStamp(const uint64_t* stamp) { m_ValuesStamp = stamp; }
    // The same for the change log; null for none.
    void FollowChangeLog(const GpuValuesChangeLog* log) { m_ChangeLog = log; }

private:
    static constexpr uint64_t kNoValuesStamp = 0;
    const uint64_t* m_ValuesStamp = &kNoValuesStamp;
    const GpuValuesChangeLog* m_ChangeLog = nullptr;
};

// A values stamp that no source has had before (never 0).
uint64_t NewGpuValuesStamp();

// Where a recorded value must be refreshed at each replay: the values a recording took
// from the second sheet, the built-in block or a default (32 bytes each).
struct GpuPatchRecord
{
    uint64_t position = 0;     // of the data in the recording (output offset + base offset)
    uint32_t property = 0;     // name id, or a built-in code (bits 30-31: 1 vector, 2 matrix)
    int32_t sourceOffset = -1; // negative: looked up by name at each replay
    uint32_t textureIndex = 0;
    uint32_t samplerIndex = 0;
    uint16_t available = 1;    // elements found at recording
    uint16_t required = 1;     // elements to write
};
static_assert(sizeof(GpuPatchRecord) == 32, "a patch record is 32 bytes");

enum GpuPatchKind
{
    kGpuPatchFloat = 0,
    kGpuPatchVector = 1,
    kGpuPatchMatrix = 2,
    kGpuPatchTexture = 3,
    kGpuPatchUAV = 4,
    kGpuPatchKindCount = 5,
};

struct GpuPatchList
{
    dynamic_array<GpuPatchRecord> records[kGpuPatchKindCount];
    // Value kinds: the required elements; textures and UAVs: the records.
    uint32_t totals[kGpuPatchKindCount] = {};
};

class GpuProgramParamSet
{
public:
    typedef dynamic_array<int> PropertyIdList;

    GpuProgramParamSet();

    // constantBuffer -1 adds to the loose list; structIndex -1 to the buffer itself.
    // A value array longer than kGpuMaxPackedArraySize (only a damaged program declares
    // one) cannot be packed and is left out.
    void AddVectorParam(const char* name, int index, int arraySize, int type, int columns, int constantBuffer, int structIndex, PropertyIdList* dependencies);
    void AddMatrixParam(const char* name, int index, int arraySize, int type, int rows, int columns, int constantBuffer, int structIndex, int flags, PropertyIdList* dependencies);
    void AddTextureParam(const char* name, int index, int samplerIndex, bool multisampled, int dimension, PropertyIdList* dependencies);
    // A null name adds a blank entry (name id -1) that keeps a binding's place.
    void AddBufferParam(const char* name, int index, int counterIndex, int counterOffset, PropertyIdList* dependencies);
    void AddImageParam(const char* name, int index, uint32_t flags, PropertyIdList* dependencies);
    void AddUAVParam(const char* name, int index, PropertyIdList* dependencies, int extra1 = -1, int extra2 = -1);
    void AddSampler(uint32_t samplerState, int bindPoint)
    {
        m_LayoutStamp = 0;
        m_Samplers.push_back(GfxSamplerBinding{bindPoint, samplerState});
    }
    // Returns the new buffer's index.
    int AddConstantBuffer(const char* name, int size, int bindIndex, int kind, PropertyIdList* dependencies);
    // Returns the struct's index inside the buffer, or -1 for a buffer index out of range.
    int AddStruct(int constantBuffer, const char* name, int offset, int stride, int count);
    int FindStruct(int constantBuffer, const char* name) const;
    // Once after all adds: sorts every value list by (rows, columns, matrix flag), counts
    // scalars, vectors and matrices and computes the packed-values size.
    void MakeReady();

    // Appends the program's complete packed values: ordinary names from `first`, then
    // `second`, else zeros; built-in names from `builtins` (zeros without). Where both
    // sources have stamps, the value and texture names are looked up once per layout and
    // pair of stamps, in a table each thread keeps for itself, which also keeps the packed
    // values of a small program: a pack copies into them again only what the sources'
    // change logs noted as rewritten since (all of a source's values without a log).
    // With a patch list, every value, texture or UAV not answered by `first` gets a patch
    // record at its position plus `baseOffset`; a texture answered by a default raises
    // `needsPatch`.
    void WriteAllValues(const GpuPropertyValues* first, const GpuPropertyValues* second, const BuiltinShaderParams* builtins,
        dynamic_array<uint8_t>& out, uint64_t baseOffset = 0, GpuPatchList* patches = nullptr, bool* needsPatch = nullptr) const;
    // Appends only what `sheet` holds.
    void WriteSheetValues(const GpuPropertyValues& sheet, dynamic_array<uint8_t>& out) const;

    // Lists handed out for change: until the next MakeReady, packing asks the sources by
    // name at every call.
    dynamic_array<GpuValueParameter>& GetValueParams()
    {
        m_LayoutStamp = 0;
        return m_Values;
    }
    const dynamic_array<GpuValueParameter>& GetValueParams() const { return m_Values; }
    dynamic_array<GpuConstantBufferParameter>& GetConstantBuffers()
    {
        m_LayoutStamp = 0;
        return m_ConstantBuffers;
    }
    const dynamic_array<GpuConstantBufferParameter>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const dynamic_array<GpuTextureParameter>& GetTextureParams() const { return m_Textures; }
    const dynamic_array<GpuBufferParameter>& GetBufferParams() const { return m_Buffers; }
    const dynamic_array<GpuImageParameter>& GetImageParams() const { return m_Images; }
    const dynamic_array<GpuUAVParameter>& GetUAVParams() const { return m_UAVs; }
    const dynamic_array<GfxSamplerBinding>& GetSamplers() const { return m_Samplers; }
    int GetScalarCount() const { return m_ScalarCount; }
    int GetVectorCount() const { return m_VectorCount; }
    int GetMatrixCount() const { return m_MatrixCount; }
    int GetPackedValuesSize() const { return m_PackedValuesSize; }
    dynamic_array<int>& GetAtomicCounterBindings() { return m_AtomicCounterBindings; }
    const GpuBuiltinParameter& GetBuiltinParam(int slot) const { return m_Builtins[slot]; }
    bool IsReady() const { return m_Ready; }

private:
    int Intern(const char* name, PropertyIdList* dependencies, bool* builtin = nullptr) const;
    dynamic_array<GpuValueParameter>* ValueListFor(int constantBuffer, int structIndex);

    dynamic_array<GpuValueParameter> m_Values;
    dynamic_array<GpuConstantBufferParameter> m_ConstantBuffers;
    dynamic_array<GpuTextureParameter> m_Textures;
    dynamic_array<GpuBufferParameter> m_Buffers;
    dynamic_array<GpuUAVParameter> m_UAVs;
    dynamic_array<GfxSamplerBinding> m_Samplers;
    // Backend lists of the OpenGL ES program: image and atomic-counter bindings.
    dynamic_array<GpuImageParameter> m_Images;
    dynamic_array<int> m_AtomicCounterBindings;
    GpuBuiltinParameter m_Builtins[kGpuBuiltinParameterCount];
    int m_ScalarCount = 0, m_VectorCount = 0, m_MatrixCount = 0;
    int m_PackedValuesSize = 0;
    // Taken by MakeReady, 0 while the value lists may have changed since: packing keeps
    // where each value was found per layout and pair of sources.
    uint64_t m_LayoutStamp = 0;
    bool m_Ready = false;
};

// Backend readers of a packed value buffer, after its value blocks: bind the texture list
// (SetTextures) or the sampler list (SetSamplerBindings) when not empty; return the read
// position after the list.
const uint8_t* ApplyPackedTextures(const uint8_t* position, GfxDevice& device, int shaderStage);
const uint8_t* ApplyPackedSamplers(const uint8_t* position, GfxDevice& device, int shaderStage);

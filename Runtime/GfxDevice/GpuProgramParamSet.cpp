#include "Runtime/GfxDevice/GpuProgramParamSet.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Logging/DebugAssert.h"

GpuProgramParamSet::GpuProgramParamSet() = default;

namespace
{
// 1 stands for an absent source in the resolved-values keys; stamps start above it.
constexpr uint64_t kAbsentSourceStamp = 1;
// Each thread takes its stamps from a block of its own, so that a sheet copied or
// rebuilt on every material write does not pay an atomic increment shared by all
// threads; only taking a block is one.
constexpr uint64_t kValuesStampsPerBlock = 1024;
std::atomic<uint64_t> s_NextValuesStampBlock{kAbsentSourceStamp + 1};
constinit thread_local uint64_t t_NextValuesStamp = 0;
constinit thread_local uint64_t t_ValuesStampBlockEnd = 0;
}

uint64_t NewGpuValuesStamp()
{
    if (t_NextValuesStamp == t_ValuesStampBlockEnd)
    {
        t_NextValuesStamp = s_NextValuesStampBlock.fetch_add(kValuesStampsPerBlock, std::memory_order_relaxed);
        t_ValuesStampBlockEnd = t_NextValuesStamp + kValuesStampsPerBlock;
    }
    return t_NextValuesStamp++;
}

namespace
{
void AddDependency(GpuProgramParamSet::PropertyIdList* dependencies, int id)
{
    if (dependencies == nullptr || id < 0)
        return;
    auto position = std::lower_bound(dependencies->begin(), dependencies->end(), id);
    if (position != dependencies->end() && *position == id)
        return;
    dependencies->insert(position, id);
}
}

int GpuProgramParamSet::Intern(const char* name, PropertyIdList* dependencies, bool* builtin) const
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    const int id = services.getPropertyNameID != nullptr ? services.getPropertyNameID(name) : -1;
    int index = 0;
    const bool isBuiltin = FindBuiltinMatrixParam(name, &index) || FindBuiltinVectorParam(name, &index) ||
        FindBuiltinCameraMatrixParam(name, &index) || FindBuiltinTextureName(name, &index);
    if (builtin != nullptr)
        *builtin = isBuiltin;
    if (!isBuiltin)
        AddDependency(dependencies, id);
    return id;
}

dynamic_array<GpuValueParameter>* GpuProgramParamSet::ValueListFor(int constantBuffer, int structIndex)
{
    if (constantBuffer < 0)
        return &m_Values;
    if (size_t(constantBuffer) >= m_ConstantBuffers.size())
        return nullptr;
    GpuConstantBufferParameter& buffer = m_ConstantBuffers[size_t(constantBuffer)];
    if (structIndex < 0)
        return &buffer.values;
    if (size_t(structIndex) >= buffer.structs.size())
        return nullptr;
    return &buffer.structs[size_t(structIndex)].members;
}

void GpuProgramParamSet::AddVectorParam(const char* name, int index, int arraySize, int type, int columns, int constantBuffer, int structIndex, PropertyIdList* dependencies)
{
    AddMatrixParam(name, index, arraySize, type, 1, columns, constantBuffer, structIndex, 0, dependencies);
}

void GpuProgramParamSet::AddMatrixParam(const char* name, int index, int arraySize, int type, int rows, int columns, int constantBuffer, int structIndex, int flags, PropertyIdList* dependencies)
{
    dynamic_array<GpuValueParameter>* list = ValueListFor(constantBuffer, structIndex);
    // A packed value's header could not count a longer array or name a later place in the list.
    if (list == nullptr || (structIndex < 0 && (arraySize > kGpuMaxPackedArraySize || list->size() >= kGpuMaxPackedValueCount)))
        return;
    m_LayoutStamp = 0;
    GpuValueParameter parameter;
    parameter.name = name;
    parameter.nameId = Intern(name, dependencies);
    parameter.index = index;
    parameter.arraySize = structIndex < 0 ? arraySize : 0; // struct members keep no array size
    parameter.type = uint8_t(type);
    parameter.rows = uint8_t(rows);
    parameter.columns = uint8_t(columns);
    parameter.flags = uint8_t(flags);
    int builtin = -1;
    if (structIndex < 0 && (flags & 1) != 0 && FindBuiltinMatrixParam(name, &builtin) && builtin >= 0 && builtin < kGpuBuiltinParameterCount)
    {
        GpuBuiltinParameter& slot = m_Builtins[builtin];
        slot.index = index;
        slot.rows = uint16_t(rows);
        slot.columns = uint16_t(columns);
        slot.constantBufferKey = constantBuffer >= 0 ? m_ConstantBuffers[size_t(constantBuffer)].Key() : 0;
        slot.vectorised = (flags & 2) != 0;
        // The object matrices are fed through their slots only; the camera ones are
        // packed as values as well.
        if (builtin <= 1)
            return;
    }
    list->push_back(parameter);
}

void GpuProgramParamSet::AddTextureParam(const char* name, int index, int samplerIndex, bool multisampled, int dimension, PropertyIdList* dependencies)
{
    m_LayoutStamp = 0;
    GpuTextureParameter& parameter = m_Textures.emplace_back();
    parameter.name = name;
    parameter.nameId = Intern(name, dependencies);
    parameter.index = index;
    parameter.samplerIndex = samplerIndex;
    parameter.multisampled = multisampled;
    parameter.dimension = dimension;
}

void GpuProgramParamSet::AddBufferParam(const char* name, int index, int counterIndex, int counterOffset, PropertyIdList* dependencies)
{
    GpuBufferParameter& parameter = m_Buffers.emplace_back();
    if (name != nullptr)
    {
        parameter.name = name;
        parameter.nameId = Intern(name, dependencies);
    }
    parameter.index = index;
    parameter.counterIndex = counterIndex;
    parameter.counterOffset = counterOffset;
}

void GpuProgramParamSet::AddUAVParam(const char* name, int index, PropertyIdList* dependencies, int extra1, int extra2)
{
    m_LayoutStamp = 0;
    GpuUAVParameter& parameter = m_UAVs.emplace_back();
    parameter.name = name;
    parameter.nameId = Intern(name, dependencies);
    parameter.index = index;
    parameter.extra1 = extra1;
    parameter.extra2 = extra2;
}

void GpuProgramParamSet::AddImageParam(const char* name, int index, uint32_t flags, PropertyIdList* dependencies)
{
    GpuImageParameter& parameter = m_Images.emplace_back();
    parameter.name = name;
    parameter.nameId = Intern(name, dependencies);
    parameter.index = index;
    parameter.flags = flags;
}

int GpuProgramParamSet::AddConstantBuffer(const char* name, int size, int bindIndex, int kind, PropertyIdList* dependencies)
{
    m_LayoutStamp = 0;
    GpuConstantBufferParameter& buffer = m_ConstantBuffers.emplace_back();
    buffer.name = name;
    buffer.nameId = Intern(name, dependencies);
    buffer.size = size;
    buffer.bindIndex = bindIndex;
    buffer.kind = kind;
    return int(m_ConstantBuffers.size()) - 1;
}

int GpuProgramParamSet::AddStruct(int constantBuffer, const char* name, int offset, int stride, int count)
{
    if (constantBuffer < 0 || size_t(constantBuffer) >= m_ConstantBuffers.size())
        return -1;
    m_LayoutStamp = 0;
    dynamic_array<GpuStructParameter>& structs = m_ConstantBuffers[size_t(constantBuffer)].structs;
    GpuStructParameter& parameter = structs.emplace_back();
    parameter.name = name;
    parameter.nameId = Intern(name, nullptr);
    parameter.index = offset;
    parameter.structSize = stride;
    parameter.arraySize = count;
    return int(structs.size()) - 1;
}

int GpuProgramParamSet::FindStruct(int constantBuffer, const char* name) const
{
    if (constantBuffer < 0 || size_t(constantBuffer) >= m_ConstantBuffers.size())
        return -1;
    const dynamic_array<GpuStructParameter>& structs = m_ConstantBuffers[size_t(constantBuffer)].structs;
    for (size_t i = 0; i < structs.size(); ++i)
        if (structs[i].name == name)
            return int(i);
    return -1;
}

namespace
{
constexpr uint32_t kBlockEnd = 0xFFFF;
constexpr uint32_t kUAVListEnd = 0xFFFFFFFFu;
constexpr int kElementSizes[3] = {4, 16, 64};

int ShapeOf(const GpuValueParameter& value)
{
    if ((value.flags & 1) != 0)
        return 2;
    return value.columns == 1 && value.rows == 1 ? 0 : 1;
}

bool IsBuiltinName(int nameId)
{
    return nameId != -1 && (uint32_t(nameId) & 0xC0000000u) != 0;
}

// Appends to a byte buffer through a plain cursor: the writers reserve the packed size
// once, so an append is a bounds test and a copy; the buffer's size is set when the
// writer finishes. Falls back to growing the buffer, as appending one by one would,
// when the reservation falls short (a parameter list changed after MakeReady).
class PackWriter
{
public:
    explicit PackWriter(dynamic_array<uint8_t>& out) : m_Out(out), m_Data(out.data()), m_Position(out.size()), m_Capacity(out.capacity()) {}
    PackWriter(const PackWriter&) = delete;
    PackWriter& operator=(const PackWriter&) = delete;
    ~PackWriter() { m_Out.resize_uninitialized(m_Position, false); }

    size_t Position() const { return m_Position; }
    uint8_t* At(size_t position) { return m_Data + position; }
    // Room for `bytes` more bytes at the end; returns where they go.
    uint8_t* Take(size_t bytes)
    {
        if (bytes > m_Capacity - m_Position)
            Grow(bytes);
        uint8_t* at = m_Data + m_Position;
        m_Position += bytes;
        return at;
    }
    void Word(uint32_t word) { std::memcpy(Take(4), &word, 4); }
    void Bytes(const void* bytes, size_t size)
    {
        if (size != 0)
            std::memcpy(Take(size), bytes, size);
    }

private:
    [[gnu::noinline]] void Grow(size_t bytes)
    {
        // The bytes written so far count as elements, so a reallocation keeps them.
        m_Out.resize_uninitialized(m_Position, false);
        m_Out.reserve(m_Position + bytes, false);
        m_Data = m_Out.data();
        m_Capacity = m_Out.capacity();
    }

    dynamic_array<uint8_t>& m_Out;
    uint8_t* m_Data;
    size_t m_Position;
    size_t m_Capacity;
};

// The elements of one value: the usual single float, vector and matrix as fixed-size
// copies, the rest through memcpy.
[[gnu::always_inline]] inline void CopyElements(uint8_t* to, const void* from, size_t bytes)
{
    switch (bytes)
    {
    case 4: std::memcpy(to, from, 4); break;
    case 16: std::memcpy(to, from, 16); break;
    case 64: std::memcpy(to, from, 64); break;
    default: std::memcpy(to, from, bytes); break;
    }
}

// Sorted by rows, then columns, then matrix flag (non-matrix first); stable, so values of
// one shape keep their order for writers and readers alike.
void SortAndCount(dynamic_array<GpuValueParameter>& values, int& scalars, int& vectors, int& matrices)
{
    std::stable_sort(values.begin(), values.end(), [](const GpuValueParameter& a, const GpuValueParameter& b) {
        if (a.rows != b.rows)
            return a.rows < b.rows;
        if (a.columns != b.columns)
            return a.columns < b.columns;
        return (a.flags & 1) < (b.flags & 1);
    });
    size_t i = 0;
    while (i < values.size() && values[i].columns == 1 && (values[i].flags & 1) == 0)
        ++i;
    scalars = int(i);
    while (i < values.size() && (values[i].flags & 1) == 0)
        ++i;
    vectors = int(i) - scalars;
    matrices = int(values.size()) - int(i);
}

int64_t BlockSize(const dynamic_array<GpuValueParameter>& values)
{
    int64_t size = 4;
    for (const GpuValueParameter& value : values)
        size += 4 + int64_t(kElementSizes[ShapeOf(value)]) * std::max(value.arraySize, 1);
    return size;
}

const void* BuiltinValues(const BuiltinShaderParams* builtins, int nameId, int shape, int& count)
{
    count = 0;
    if (builtins == nullptr)
        return nullptr;
    const uint32_t bits = uint32_t(nameId) & 0xC0000000u;
    const int index = int(uint32_t(nameId) & 0x3FFFFFFFu);
    if (bits == 0x40000000u && shape != 2 && index < kBuiltinVectorCount)
    {
        count = 1;
        return builtins->vectors[index];
    }
    if (bits == 0x80000000u && shape == 2 && index < kBuiltinCameraMatrixCount)
    {
        count = 1;
        return &builtins->matrices[index];
    }
    return nullptr;
}

// The texture of a built-in texture entry, when the name is one and the entry holds one
// (the entry's first field is the texture id).
bool BuiltinTexture(const BuiltinShaderParams* builtins, int nameId, TextureID& texture)
{
    if (builtins == nullptr || (uint32_t(nameId) & 0xC0000000u) != 0xC0000000u)
        return false;
    const int index = int(uint32_t(nameId) & 0x3FFFFFFFu);
    if (index >= kBuiltinTextureCount)
        return false;
    int32_t id = 0;
    std::memcpy(&id, &builtins->textures[index], sizeof(id));
    if (id == 0)
        return false;
    texture = TextureID(uint32_t(id));
    return true;
}

struct PatchTarget
{
    GpuPatchList* list = nullptr;
    uint64_t baseOffset = 0;

    void Add(int kind, size_t position, uint32_t property, int available, int required, uint32_t textureIndex = 0, uint32_t samplerIndex = 0) const
    {
        if (list == nullptr)
            return;
        GpuPatchRecord record;
        record.position = uint64_t(position) + baseOffset;
        record.property = property;
        record.textureIndex = textureIndex;
        record.samplerIndex = samplerIndex;
        record.available = uint16_t(std::clamp(available, 0, 0xFFFF));
        record.required = uint16_t(std::clamp(required, 0, 0xFFFF));
        list->records[kind].push_back(record);
        list->totals[kind] += kind < kGpuPatchTexture ? uint32_t(required) : 1u;
    }
};

// A packed value's header word: its element count and its place in the block.
inline uint32_t ValueHeader(int count, size_t position)
{
    return (uint32_t(count) << 16) | (uint32_t(position) & 0xFFFFu);
}

// Where one value was found for a pair of sources. Built-in values are taken from the
// draw's block at each pack; the others' elements stay where their source's stamp says.
enum ResolvedSource : uint8_t
{
    kResolvedFromFirst,
    kResolvedFromSecond,
    kResolvedFromNone,
    kResolvedFromBuiltins,
};

// Finds an ordinary (not built-in) value in the first source, else the second (no
// elements when neither has it).
inline ResolvedSource FindInSources(const GpuValueParameter& value, int shape, const GpuPropertyValues* first, const GpuPropertyValues* second,
    const void*& elements, int& available)
{
    if (first != nullptr && first->FindValues(value.nameId, shape, elements, available))
        return kResolvedFromFirst;
    if (second != nullptr && second->FindValues(value.nameId, shape, elements, available))
        return kResolvedFromSecond;
    elements = nullptr;
    return kResolvedFromNone;
}

// A value's header word and elements at `at`: the copied ones, then zeros to `bytes`.
inline void WriteValue(uint8_t* at, uint32_t header, const void* elements, size_t copiedBytes, size_t bytes)
{
    std::memcpy(at, &header, 4);
    if (copiedBytes != 0)
        CopyElements(at + 4, elements, copiedBytes);
    if (copiedBytes != bytes)
        std::memset(at + 4 + copiedBytes, 0, bytes - copiedBytes);
}

void WriteBlockFrom(const dynamic_array<GpuValueParameter>& values, const GpuPropertyValues* first, const GpuPropertyValues* second,
    const BuiltinShaderParams* builtins, PackWriter& out, const PatchTarget& patches)
{
    const size_t valueCount = values.size();
    for (size_t position = 0; position < valueCount; ++position)
    {
        const GpuValueParameter& value = values[position];
        const int shape = ShapeOf(value);
        const void* elements = nullptr;
        int available = 0;
        bool fromFirst = false;
        if (IsBuiltinName(value.nameId))
            elements = BuiltinValues(builtins, value.nameId, shape, available);
        else
            fromFirst = FindInSources(value, shape, first, second, elements, available) == kResolvedFromFirst;
        const int count = std::max(value.arraySize, 1);
        const int copied = elements != nullptr ? std::clamp(available, 0, count) : 0;
        // The header word and the value's elements (4, 16 or 64 bytes each), the copied
        // ones and then zeros, in one step of the buffer.
        const unsigned elementShift = 2u + 2u * unsigned(shape);
        const size_t bytes = size_t(count) << elementShift;
        const size_t copiedBytes = size_t(copied) << elementShift;
        const size_t header = out.Position();
        WriteValue(out.Take(4 + bytes), ValueHeader(count, position), elements, copiedBytes, bytes);
        // Values the first sheet did not answer are refreshed at each replay.
        if (!fromFirst)
            patches.Add(shape, header + 4, uint32_t(value.nameId), copied, count);
    }
    out.Word(kBlockEnd);
}

struct ResolvedValue
{
    const void* elements;
    int nameId;
    int count;
    int copied;
    uint32_t header;      // the packed header word
    uint32_t bytes;       // of all elements
    uint32_t copiedBytes; // of the found ones
    uint8_t shape;
    uint8_t source;
};

// Where each source keeps a texture parameter's id.
struct ResolvedTexture
{
    const uint32_t* firstId;
    const uint32_t* secondId;
    uint8_t firstPlace;
    uint8_t secondPlace;
    bool firstAtPlace; // not a built-in name, and the first source keeps the id at a place
};

// Elements a pack copies from a source into the packed image.
struct ResolvedCopy
{
    const void* from;
    uint32_t offset; // from the start of the image
    uint32_t bytes;
};

// The values of a program's packed blocks in writing order (the loose values, then each
// plain constant buffer's) and its textures, as found for one layout and pair of source
// stamps. A program whose value blocks and textures fit kResolvedImageLimit also keeps
// their packed image with every header word, block end, zero and texture record in place
// (and, without UAVs, the rest of the packed values), and in it the found elements and the
// first source's texture ids as they were at the sources' last noted changes: a pack
// copies into it what the sources' change logs say was rewritten since (everything, for a
// source without a log), then the image into the packed buffer, then the values and
// textures read at every pack (built-ins, textures asked by name) over that.
constexpr uint32_t kKeptTextureId = 0x80000000u;
constexpr uint32_t kKeptMorePlaces = 0x40000000u;

struct ResolvedValues
{
    uint64_t layout = 0, first = 0, second = 0;
    dynamic_array<ResolvedValue> values;
    dynamic_array<ResolvedTexture> textures;
    dynamic_array<uint8_t> image;
    // By size: the vectors', the floats' and the matrices' copies, then the rest.
    dynamic_array<ResolvedCopy> copies;
    uint32_t vectorCopies = 0, floatCopies = 0, matrixCopies = 0;
    // The values not from the first source (built-ins included), with their header's
    // offset in the image.
    dynamic_array<std::pair<uint32_t, uint32_t>> others;
    uint32_t builtinOthers = 0; // of them from the built-in block
    // The textures' ids the first source keeps at places, with their offsets in the image;
    // all of them when `texturesAtFirst`.
    struct FirstTextureId
    {
        const uint32_t* id;
        uint32_t offset;
    };
    dynamic_array<FirstTextureId> firstTextureIds;
    // The copies and the first source's texture ids (bytes 4 | kKeptTextureId) sorted by
    // the address they are copied from, kKeptMorePlaces marking a place the next one
    // shares its address with, to find what a noted write rewrote; and an open-addressed
    // table of each address's first place (1 + its index, 0 for an empty slot; a power of
    // two slots, at most a quarter of them used), where a pack after one write mostly
    // finds it at the first try.
    dynamic_array<ResolvedCopy> byAddress;
    dynamic_array<uint16_t> addressSlots;
    uint32_t addressShift = 0;
    bool texturesAtFirst = false;
    uint32_t texturesOffset = 0; // of the texture count in the image
    // The image goes on to the end of the packed values: the UAV list's end and the
    // samplers (a program without UAVs).
    bool imagedToEnd = false;
    // The image holds the sources' elements and ids as of these revisions of their
    // change logs; `kept` is false until it holds them at all.
    bool kept = false;
    uint64_t firstRevision = 0, secondRevision = 0;
    // Every texture is the first source's, and its kept id is not 0.
    bool texturesSet = false;
};

constexpr size_t kResolvedImageLimit = 4096;

// Each thread keeps its own table, so render threads packing one program share nothing.
// A set holds two entries; the one packed less recently makes way for a new pair, whose
// names are then looked up again. The table's 512 entries keep their storage until the
// thread ends, each up to kResolvedImageLimit bytes of image besides its records: up to
// 2 MiB of images a packing thread.
constexpr size_t kResolvedSetCount = 256;

struct ResolvedSet
{
    ResolvedValues ways[2];
    uint8_t recent = 0;
};

inline bool Holds(const ResolvedValues& entry, uint64_t layout, uint64_t first, uint64_t second)
{
    return ((entry.layout ^ layout) | (entry.first ^ first) | (entry.second ^ second)) == 0;
}

// The entry this thread packed from last, null before its first: a draw loop mostly packs
// the same program from the same sources again. It is always its set's more recent way,
// since every other pack that reaches the table moves it.
thread_local ResolvedValues* t_LastPacked = nullptr;

// The entry of the layout and pair of sources when the table holds it (`hit`), else the
// entry to fill for them. The way packed last is tried first.
ResolvedValues& FindResolved(uint64_t layout, uint64_t first, uint64_t second, bool& hit)
{
    thread_local std::array<ResolvedSet, kResolvedSetCount> t_Sets;
    const uint64_t mixed = layout * 0x9E3779B97F4A7C15ull ^ first * 0xC2B2AE3D27D4EB4Full ^ second * 0x165667B19E3779B1ull;
    ResolvedSet& set = t_Sets[size_t(mixed >> 56) % kResolvedSetCount];
    ResolvedValues& recent = set.ways[set.recent];
    hit = true;
    if (Holds(recent, layout, first, second))
        return recent;
    set.recent ^= 1;
    ResolvedValues& other = set.ways[set.recent];
    hit = Holds(other, layout, first, second);
    return other;
}

// A program's value blocks in packing order: the loose values, then each constant
// buffer's, `plain(values)` taking a plain buffer's and `other()` any other's (instancing
// and stereo buffers are filled elsewhere, and pack as an empty block).
template<class Plain, class Other>
void ForEachValueBlock(const dynamic_array<GpuValueParameter>& looseValues, const dynamic_array<GpuConstantBufferParameter>& constantBuffers, Plain plain,
    Other other)
{
    plain(looseValues);
    for (const GpuConstantBufferParameter& constantBuffer : constantBuffers)
    {
        if (constantBuffer.kind != kGpuConstantBufferPlain)
            other();
        else
            plain(constantBuffer.values);
    }
}

void ResolveBlock(const dynamic_array<GpuValueParameter>& values, const GpuPropertyValues* first, const GpuPropertyValues* second,
    dynamic_array<ResolvedValue>& resolved)
{
    for (size_t position = 0; position < values.size(); ++position)
    {
        const GpuValueParameter& value = values[position];
        const int shape = ShapeOf(value);
        const int count = std::max(value.arraySize, 1);
        const void* elements = nullptr;
        int available = 0;
        const uint8_t source = IsBuiltinName(value.nameId) ? kResolvedFromBuiltins : FindInSources(value, shape, first, second, elements, available);
        const int copied = elements != nullptr ? std::clamp(available, 0, count) : 0;
        const uint32_t elementSize = uint32_t(kElementSizes[shape]);
        resolved.push_back(ResolvedValue{elements, value.nameId, count, copied, ValueHeader(count, position), uint32_t(count) * elementSize, uint32_t(copied) * elementSize, uint8_t(shape), source});
    }
}

// The same bytes and patch records as WriteBlockFrom, from values already found: the
// block's size is known before it is written, so it takes one step of the buffer.
const ResolvedValue* WriteResolvedBlock(const ResolvedValue* values, size_t valueCount, const BuiltinShaderParams* builtins, PackWriter& out,
    const PatchTarget& patches)
{
    size_t blockBytes = 4;
    for (size_t position = 0; position < valueCount; ++position)
        blockBytes += 4 + size_t(values[position].bytes);
    size_t header = out.Position();
    uint8_t* at = out.Take(blockBytes);
    for (size_t position = 0; position < valueCount; ++position)
    {
        const ResolvedValue& value = values[position];
        const void* elements = value.elements;
        size_t copiedBytes = value.copiedBytes;
        // Values not from the first source: built-ins, read now, and every one of them
        // refreshed at each replay.
        if (value.source != kResolvedFromFirst)
        {
            int copied = value.copied;
            if (value.source == kResolvedFromBuiltins)
            {
                int available = 0;
                elements = BuiltinValues(builtins, value.nameId, value.shape, available);
                copied = elements != nullptr ? std::clamp(available, 0, value.count) : 0;
                copiedBytes = size_t(copied) * size_t(kElementSizes[value.shape]);
            }
            patches.Add(value.shape, header + 4, uint32_t(value.nameId), copied, value.count);
        }
        const size_t bytes = value.bytes;
        WriteValue(at, value.header, elements, copiedBytes, bytes);
        at += 4 + bytes;
        header += 4 + bytes;
    }
    std::memcpy(at, &kBlockEnd, 4);
    return values + valueCount;
}

ResolvedTexture ResolveTexture(int nameId, const GpuPropertyValues* first, const GpuPropertyValues* second)
{
    ResolvedTexture texture{nullptr, nullptr, GpuPropertyValues::kTextureNowhere, GpuPropertyValues::kTextureNowhere, false};
    if (first != nullptr)
        texture.firstPlace = uint8_t(first->FindTexturePlace(nameId, texture.firstId));
    if (second != nullptr)
        texture.secondPlace = uint8_t(second->FindTexturePlace(nameId, texture.secondId));
    texture.firstAtPlace = !IsBuiltinName(nameId) && texture.firstPlace == GpuPropertyValues::kTextureAtPlace;
    return texture;
}

// A source's texture of a name, from its place when it has one.
inline bool TextureFrom(const GpuPropertyValues* source, uint8_t place, const uint32_t* id, int nameId, TextureID& texture)
{
    if (place == GpuPropertyValues::kTextureNowhere)
        return false;
    if (place == GpuPropertyValues::kTextureAtPlace && *id != 0)
    {
        texture = TextureID(*id);
        return true;
    }
    int dimension = 0;
    return source != nullptr && source->FindTexture(nameId, texture, dimension);
}

// The texture a parameter is packed with: the built-in entry's, the first source's, the
// second's or none. Textures the first source does not answer get a patch record at
// `position`, and a missing one raises `needsPatch`.
TextureID PackedTexture(const GpuTextureParameter& parameter, const ResolvedTexture& places, const GpuPropertyValues* first, const GpuPropertyValues* second,
    const BuiltinShaderParams* builtins, const PatchTarget& patches, size_t position, bool* needsPatch)
{
    TextureID texture;
    // A built-in texture (a reflection probe's cube) is the device's own entry, set for
    // this draw; no sheet carries it.
    if (BuiltinTexture(builtins, parameter.nameId, texture) || TextureFrom(first, places.firstPlace, places.firstId, parameter.nameId, texture))
        return texture;
    if (!TextureFrom(second, places.secondPlace, places.secondId, parameter.nameId, texture))
    {
        texture = TextureID();
        // A default texture may differ at replay: the recording cannot be kept.
        if (needsPatch != nullptr)
            *needsPatch = true;
    }
    patches.Add(kGpuPatchTexture, position, uint32_t(parameter.nameId), 1, 1, uint32_t(parameter.index), uint32_t(parameter.samplerIndex));
    return texture;
}

uint64_t SourceStamp(const GpuPropertyValues* source)
{
    return source == nullptr ? kAbsentSourceStamp : source->GetValuesStamp();
}

void WriteSheetBlock(const dynamic_array<GpuValueParameter>& values, const GpuPropertyValues& sheet, PackWriter& out)
{
    for (size_t position = 0; position < values.size(); ++position)
    {
        const GpuValueParameter& value = values[position];
        const int shape = ShapeOf(value);
        const void* elements = nullptr;
        int available = 0;
        if (!sheet.FindValues(value.nameId, shape, elements, available) || elements == nullptr || available <= 0)
            continue;
        const int count = std::min(available, std::max(value.arraySize, 1));
        const size_t bytes = size_t(count) * size_t(kElementSizes[shape]);
        WriteValue(out.Take(4 + bytes), ValueHeader(count, position), elements, bytes, bytes);
    }
    out.Word(kBlockEnd);
}

GfxTextureBinding MakeTextureBinding(const GpuTextureParameter& parameter, TextureID texture)
{
    GfxTextureBinding binding;
    binding.texture = texture;
    binding.bindPoint = parameter.index;
    binding.samplerBindPoint = parameter.samplerIndex;
    binding.dimension = parameter.dimension;
    return binding;
}
static_assert(sizeof(GfxTextureBinding) == 16, "a packed texture binding is 16 bytes");
static_assert(sizeof(TextureID) == 4, "a packed texture id is 4 bytes");
static_assert(sizeof(GfxSamplerBinding) == 8, "a packed sampler entry is 8 bytes");
constexpr size_t kBindingTextureOffset = offsetof(GfxTextureBinding, texture);

// The first slot to try for an address in a table of 64 - `shift` bits.
inline size_t AddressSlot(const void* address, uint32_t shift)
{
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(address)) * 0x9E3779B97F4A7C15ull) >> shift);
}

// The packed image of a resolved program (see ResolvedValues), from its values: built-in
// values and elements still to copy are zeros, as are the textures' ids.
void BuildImage(ResolvedValues& resolved, const dynamic_array<GpuValueParameter>& looseValues, const dynamic_array<GpuConstantBufferParameter>& constantBuffers,
    const dynamic_array<GpuTextureParameter>& textures, size_t uavCount, const dynamic_array<GfxSamplerBinding>& samplers)
{
    resolved.imagedToEnd = false;
    resolved.kept = false;
    resolved.byAddress.clear();
    resolved.addressSlots.clear();
    resolved.image.clear();
    resolved.copies.clear();
    resolved.others.clear();
    resolved.builtinOthers = 0;
    resolved.firstTextureIds.clear();
    const size_t tailSize = uavCount == 0 ? 4 + 4 + sizeof(GfxSamplerBinding) * samplers.size() : 0;
    size_t size = 4 + 4 + sizeof(GfxTextureBinding) * textures.size() + tailSize;
    size += 4 * constantBuffers.size();
    for (const ResolvedValue& value : resolved.values)
        size += 4 + size_t(value.bytes);
    if (size > kResolvedImageLimit)
        return;
    resolved.image.resize_initialized(size, 0);
    uint8_t* image = resolved.image.data();
    size_t at = 0;
    const ResolvedValue* next = resolved.values.data();
    auto blockEnd = [&] {
        std::memcpy(image + at, &kBlockEnd, 4);
        at += 4;
    };
    auto block = [&](const dynamic_array<GpuValueParameter>& values) {
        for (size_t i = 0; i < values.size(); ++i, ++next)
        {
            const ResolvedValue& value = *next;
            std::memcpy(image + at, &value.header, 4);
            if (value.source != kResolvedFromFirst)
                resolved.others.push_back({uint32_t(next - resolved.values.data()), uint32_t(at)});
            resolved.builtinOthers += value.source == kResolvedFromBuiltins ? 1u : 0u;
            if (value.source != kResolvedFromBuiltins && value.copiedBytes != 0)
                resolved.copies.push_back(ResolvedCopy{value.elements, uint32_t(at + 4), value.copiedBytes});
            at += 4 + size_t(value.bytes);
        }
        blockEnd();
    };
    ForEachValueBlock(looseValues, constantBuffers, block, blockEnd);
    auto sizeClass = [](const ResolvedCopy& copy) { return copy.bytes == 16 ? 0 : copy.bytes == 4 ? 1 : copy.bytes == 64 ? 2 : 3; };
    std::stable_sort(resolved.copies.begin(), resolved.copies.end(), [&](const ResolvedCopy& a, const ResolvedCopy& b) { return sizeClass(a) < sizeClass(b); });
    resolved.vectorCopies = resolved.floatCopies = resolved.matrixCopies = 0;
    for (const ResolvedCopy& copy : resolved.copies)
    {
        const int size = sizeClass(copy);
        resolved.vectorCopies += size == 0 ? 1u : 0u;
        resolved.floatCopies += size == 1 ? 1u : 0u;
        resolved.matrixCopies += size == 2 ? 1u : 0u;
    }
    resolved.texturesOffset = uint32_t(at);
    const uint32_t textureCount = uint32_t(textures.size());
    std::memcpy(image + at, &textureCount, 4);
    at += 4;
    resolved.texturesAtFirst = true;
    for (size_t i = 0; i < textures.size(); ++i)
    {
        // The binding's id is TextureID()'s zero, for the pack to fill.
        const GfxTextureBinding binding = MakeTextureBinding(textures[i], TextureID());
        std::memcpy(image + at, &binding, sizeof(binding));
        if (resolved.textures[i].firstAtPlace)
            resolved.firstTextureIds.push_back({resolved.textures[i].firstId, uint32_t(at + kBindingTextureOffset)});
        else
            resolved.texturesAtFirst = false;
        at += sizeof(binding);
    }
    if (uavCount == 0)
    {
        const uint32_t samplerCount = uint32_t(samplers.size());
        std::memcpy(image + at, &kUAVListEnd, 4);
        std::memcpy(image + at + 4, &samplerCount, 4);
        if (!samplers.empty())
            std::memcpy(image + at + 8, samplers.data(), sizeof(GfxSamplerBinding) * samplers.size());
        at += tailSize;
        resolved.imagedToEnd = true;
    }
    DebugAssert(at == size);
    resolved.byAddress.assign(resolved.copies.begin(), resolved.copies.end());
    for (const ResolvedValues::FirstTextureId& texture : resolved.firstTextureIds)
        resolved.byAddress.push_back(ResolvedCopy{texture.id, texture.offset, uint32_t(sizeof(uint32_t)) | kKeptTextureId});
    std::stable_sort(resolved.byAddress.begin(), resolved.byAddress.end(),
        [](const ResolvedCopy& a, const ResolvedCopy& b) { return std::less<const void*>()(a.from, b.from); });
    uint32_t slotBits = 3;
    while ((size_t(1) << slotBits) < 4 * resolved.byAddress.size())
        ++slotBits;
    resolved.addressShift = 64 - slotBits;
    resolved.addressSlots.resize_initialized(size_t(1) << slotBits, 0);
    const size_t mask = resolved.addressSlots.size() - 1;
    // An image of kResolvedImageLimit bytes has far fewer places than the slots can count.
    DebugAssert(resolved.byAddress.size() < 0xFFFF);
    for (size_t i = 0; i < resolved.byAddress.size(); ++i)
    {
        ResolvedCopy& place = resolved.byAddress[i];
        if (i + 1 < resolved.byAddress.size() && resolved.byAddress[i + 1].from == place.from)
            place.bytes |= kKeptMorePlaces;
        if (i != 0 && place.from == resolved.byAddress[i - 1].from)
            continue;
        size_t slot = AddressSlot(place.from, resolved.addressShift);
        while (resolved.addressSlots[slot] != 0)
            slot = (slot + 1) & mask;
        resolved.addressSlots[slot] = uint16_t(i + 1);
    }
}

// The built-in values of a pack from the image, read now, and the patch records of every
// value not from the first source; `start` is the image's position in the packed buffer.
[[gnu::noinline]] void WriteImageOthers(const ResolvedValues& resolved, uint8_t* image, size_t start, const BuiltinShaderParams* builtins, const PatchTarget& patches)
{
    for (const auto& [index, offset] : resolved.others)
    {
        const ResolvedValue& value = resolved.values[index];
        int copied = value.copied;
        if (value.source == kResolvedFromBuiltins)
        {
            int available = 0;
            const void* elements = BuiltinValues(builtins, value.nameId, value.shape, available);
            copied = elements != nullptr ? std::clamp(available, 0, value.count) : 0;
            if (copied != 0)
                CopyElements(image + offset + 4, elements, size_t(copied) << (2u + 2u * value.shape));
        }
        patches.Add(value.shape, start + offset + 4, uint32_t(value.nameId), copied, value.count);
    }
}

// The textures of a pack from the image that the first source does not hold set, in order.
[[gnu::noinline]] void WriteImageTextures(const ResolvedValues& resolved, uint8_t* image, size_t start, const dynamic_array<GpuTextureParameter>& textures,
    const GpuPropertyValues* first, const GpuPropertyValues* second, const BuiltinShaderParams* builtins, const PatchTarget& patches, bool* needsPatch)
{
    size_t binding = resolved.texturesOffset + 4;
    for (size_t i = 0; i < textures.size(); ++i, binding += sizeof(GfxTextureBinding))
    {
        const ResolvedTexture& places = resolved.textures[i];
        if (places.firstAtPlace && *places.firstId != 0)
            continue;
        const TextureID texture = PackedTexture(textures[i], places, first, second, builtins, patches, start + binding, needsPatch);
        std::memcpy(image + binding + kBindingTextureOffset, &texture, sizeof(texture));
    }
}

// A run of `count` copies of one size into the image, two at a time; returns the copy
// after the run.
template<size_t Bytes>
inline const ResolvedCopy* CopyRun(uint8_t* image, const ResolvedCopy* copy, uint32_t count)
{
    for (const ResolvedCopy* pairsEnd = copy + (count & ~1u); copy != pairsEnd; copy += 2)
    {
        std::memcpy(image + copy[0].offset, copy[0].from, Bytes);
        std::memcpy(image + copy[1].offset, copy[1].from, Bytes);
    }
    if ((count & 1) == 0)
        return copy;
    std::memcpy(image + copy->offset, copy->from, Bytes);
    return copy + 1;
}

// Whether the first source holds every texture set, by the ids kept in the image.
bool KeptTexturesSet(const ResolvedValues& resolved)
{
    bool allSet = resolved.texturesAtFirst;
    for (const ResolvedValues::FirstTextureId& texture : resolved.firstTextureIds)
    {
        uint32_t id = 0;
        std::memcpy(&id, resolved.image.data() + texture.offset, sizeof(id));
        allSet &= id != 0;
    }
    return allSet;
}

// Every found element and first-source texture id copied into the kept image, as of
// the logs' revisions (null for a source without a log). Whether a log notes every write
// changes only with its source's stamp, so it is read here, once for each image kept.
[[gnu::noinline]] void KeepAll(ResolvedValues& resolved, const GpuValuesChangeLog* firstLog, const GpuValuesChangeLog* secondLog)
{
    uint8_t* image = resolved.image.data();
    const ResolvedCopy* copy = resolved.copies.data();
    copy = CopyRun<16>(image, copy, resolved.vectorCopies);
    copy = CopyRun<4>(image, copy, resolved.floatCopies);
    copy = CopyRun<64>(image, copy, resolved.matrixCopies);
    for (const ResolvedCopy* end = resolved.copies.end(); copy != end; ++copy)
        std::memcpy(image + copy->offset, copy->from, copy->bytes);
    for (const ResolvedValues::FirstTextureId& texture : resolved.firstTextureIds)
        std::memcpy(image + texture.offset, texture.id, sizeof(uint32_t));
    resolved.texturesSet = KeptTexturesSet(resolved);
    // A source without a log, or whose log misses writes, is copied again at every pack,
    // so `kept` waits for both.
    resolved.kept = firstLog != nullptr && firstLog->notesEveryWrite && secondLog != nullptr && secondLog->notesEveryWrite;
    resolved.firstRevision = firstLog != nullptr ? firstLog->revision : 0;
    resolved.secondRevision = secondLog != nullptr ? secondLog->revision : 0;
}

// The writes a log noted from revision `kept` on, copied into the kept image wherever the
// program packs what they rewrote; false, with nothing copied, when the log no longer
// holds all of them.
[[gnu::noinline]] bool KeepNoted(ResolvedValues& resolved, const GpuValuesChangeLog& log, uint64_t& kept)
{
    if (log.revision - kept > GpuValuesChangeLog::kLength)
        return false;
    uint8_t* image = resolved.image.data();
    const ResolvedCopy* begin = resolved.byAddress.begin();
    const ResolvedCopy* end = resolved.byAddress.end();
    uint32_t texture = 0;
    for (uint64_t revision = kept; revision != log.revision; ++revision)
    {
        const void* written = log.written[revision % GpuValuesChangeLog::kLength];
        const ResolvedCopy* place = std::lower_bound(begin, end, written,
            [](const ResolvedCopy& copy, const void* address) { return std::less<const void*>()(copy.from, address); });
        for (; place != end && place->from == written; ++place)
        {
            CopyElements(image + place->offset, place->from, place->bytes & ~(kKeptTextureId | kKeptMorePlaces));
            texture |= place->bytes;
        }
    }
    if ((texture & kKeptTextureId) != 0)
        resolved.texturesSet = KeptTexturesSet(resolved);
    kept = log.revision;
    return true;
}

// The one write a log noted since revision `kept`, when it rewrote one value the program
// packs once, or nothing the program packs: copied into the kept image. False, with
// nothing copied, for anything else.
inline bool KeepOneWrite(ResolvedValues& resolved, const GpuValuesChangeLog& log, uint64_t& kept)
{
    if (log.revision != kept + 1)
        return false;
    const void* written = log.written[kept % GpuValuesChangeLog::kLength];
    const uint16_t* slots = resolved.addressSlots.data();
    const ResolvedCopy* places = resolved.byAddress.data();
    const size_t mask = resolved.addressSlots.size() - 1;
    for (size_t slot = AddressSlot(written, resolved.addressShift); slots[slot] != 0; slot = (slot + 1) & mask)
    {
        const ResolvedCopy& place = places[slots[slot] - 1];
        if (place.from != written)
            continue;
        if ((place.bytes & (kKeptTextureId | kKeptMorePlaces)) != 0)
            return false;
        CopyElements(resolved.image.data() + place.offset, written, place.bytes);
        break;
    }
    kept = log.revision;
    return true;
}

// An absent source never changes.
constexpr GpuValuesChangeLog kAbsentSourceLog{};

inline const GpuValuesChangeLog* ChangeLogOf(const GpuPropertyValues* source)
{
    return source == nullptr ? &kAbsentSourceLog : source->GetChangeLog();
}

// Brings the kept image up to the sources' logs: only the noted writes while both logs
// hold every write since the image was kept, else all of it.
inline void KeepCurrent(ResolvedValues& resolved, const GpuValuesChangeLog* firstLog, const GpuValuesChangeLog* secondLog)
{
    if (!resolved.kept || firstLog == nullptr || secondLog == nullptr)
    {
        KeepAll(resolved, firstLog, secondLog);
        return;
    }
    if ((firstLog->revision != resolved.firstRevision && !KeepOneWrite(resolved, *firstLog, resolved.firstRevision) &&
            !KeepNoted(resolved, *firstLog, resolved.firstRevision)) ||
        (secondLog->revision != resolved.secondRevision && !KeepOneWrite(resolved, *secondLog, resolved.secondRevision) &&
            !KeepNoted(resolved, *secondLog, resolved.secondRevision)))
        KeepAll(resolved, firstLog, secondLog);
}

// One pack from the image into `out`, at `start` in the packed buffer: the kept image
// brought up to the sources' changes and copied, the built-in values and the patch
// records of values not from the first source, then the textures not held by the first.
inline void WriteImage(ResolvedValues& resolved, uint8_t* out, size_t start, const dynamic_array<GpuTextureParameter>& textures,
    const GpuPropertyValues* first, const GpuPropertyValues* second, const BuiltinShaderParams* builtins, const PatchTarget& patches, bool* needsPatch)
{
    KeepCurrent(resolved, ChangeLogOf(first), ChangeLogOf(second));
    std::memcpy(out, resolved.image.data(), resolved.image.size());
    // Without patch records only the built-in values among the others need a visit.
    if (patches.list != nullptr ? !resolved.others.empty() : builtins != nullptr && resolved.builtinOthers != 0)
        WriteImageOthers(resolved, out, start, builtins, patches);
    if (!resolved.texturesSet)
        WriteImageTextures(resolved, out, start, textures, first, second, builtins, patches, needsPatch);
}

// The texture list: its count, then each texture's binding, from its places in `places`
// (one a texture) or, where that is null, asked of the sources by name.
void WriteTextureList(const dynamic_array<GpuTextureParameter>& textures, const ResolvedTexture* places, const GpuPropertyValues* first,
    const GpuPropertyValues* second, const BuiltinShaderParams* builtins, PackWriter& out, const PatchTarget& patches, bool* needsPatch)
{
    const ResolvedTexture byName{nullptr, nullptr, GpuPropertyValues::kTextureByName, GpuPropertyValues::kTextureByName, false};
    out.Word(uint32_t(textures.size()));
    for (size_t i = 0; i < textures.size(); ++i)
    {
        const ResolvedTexture& place = places != nullptr ? places[i] : byName;
        const GfxTextureBinding binding = MakeTextureBinding(textures[i], PackedTexture(textures[i], place, first, second, builtins, patches, out.Position(), needsPatch));
        std::memcpy(out.Take(sizeof(binding)), &binding, sizeof(binding));
    }
}

// A resolved program too large for an image: each block from its values, then the
// textures from their places.
[[gnu::noinline]] void WriteResolvedWithTextures(const ResolvedValues& resolved, const dynamic_array<GpuValueParameter>& looseValues,
    const dynamic_array<GpuConstantBufferParameter>& constantBuffers, const dynamic_array<GpuTextureParameter>& textures, const GpuPropertyValues* first,
    const GpuPropertyValues* second, const BuiltinShaderParams* builtins, PackWriter& out, const PatchTarget& patches, bool* needsPatch)
{
    const ResolvedValue* next = resolved.values.data();
    ForEachValueBlock(
        looseValues, constantBuffers, [&](const dynamic_array<GpuValueParameter>& values) { next = WriteResolvedBlock(next, values.size(), builtins, out, patches); },
        [&] { out.Word(kBlockEnd); });
    DebugAssert(next == resolved.values.data() + resolved.values.size());
    WriteTextureList(textures, resolved.textures.data(), first, second, builtins, out, patches, needsPatch);
}

// Where a program's values and textures are in a pair of sources, and its image.
[[gnu::noinline]] void Resolve(ResolvedValues& resolved, const dynamic_array<GpuValueParameter>& looseValues,
    const dynamic_array<GpuConstantBufferParameter>& constantBuffers, const dynamic_array<GpuTextureParameter>& textures, size_t uavCount,
    const dynamic_array<GfxSamplerBinding>& samplers, const GpuPropertyValues* first, const GpuPropertyValues* second)
{
    resolved.layout = 0;
    resolved.values.clear();
    ForEachValueBlock(
        looseValues, constantBuffers, [&](const dynamic_array<GpuValueParameter>& values) { ResolveBlock(values, first, second, resolved.values); }, [] {});
    resolved.textures.clear();
    for (const GpuTextureParameter& parameter : textures)
        resolved.textures.push_back(ResolveTexture(parameter.nameId, first, second));
    BuildImage(resolved, looseValues, constantBuffers, textures, uavCount, samplers);
}

// The table's entry of a layout and pair of stamps (none of them 0), resolved from the
// sources when the table lacked it; it becomes the entry packed last.
[[gnu::noinline]] ResolvedValues* FindOrResolve(uint64_t layout, uint64_t firstStamp, uint64_t secondStamp, const dynamic_array<GpuValueParameter>& looseValues,
    const dynamic_array<GpuConstantBufferParameter>& constantBuffers, const dynamic_array<GpuTextureParameter>& textures, size_t uavCount,
    const dynamic_array<GfxSamplerBinding>& samplers, const GpuPropertyValues* first, const GpuPropertyValues* second)
{
    DebugAssert(layout != 0 && firstStamp != 0 && secondStamp != 0);
    bool hit = false;
    ResolvedValues& resolved = FindResolved(layout, firstStamp, secondStamp, hit);
    if (!hit)
    {
        Resolve(resolved, looseValues, constantBuffers, textures, uavCount, samplers, first, second);
        resolved.layout = layout;
        resolved.first = firstStamp;
        resolved.second = secondStamp;
    }
    t_LastPacked = &resolved;
    return &resolved;
}

// The value blocks and textures asked of the sources by name.
[[gnu::noinline]] void WriteByName(const dynamic_array<GpuValueParameter>& looseValues, const dynamic_array<GpuConstantBufferParameter>& constantBuffers,
    const dynamic_array<GpuTextureParameter>& textures, const GpuPropertyValues* first, const GpuPropertyValues* second, const BuiltinShaderParams* builtins,
    PackWriter& out, const PatchTarget& patches, bool* needsPatch)
{
    ForEachValueBlock(
        looseValues, constantBuffers, [&](const dynamic_array<GpuValueParameter>& values) { WriteBlockFrom(values, first, second, builtins, out, patches); },
        [&] { out.Word(kBlockEnd); });
    WriteTextureList(textures, nullptr, first, second, builtins, out, patches, needsPatch);
}

// The UAV list (asked by name) and the samplers.
[[gnu::noinline]] void WriteUAVsAndSamplers(const dynamic_array<GpuUAVParameter>& uavs, const dynamic_array<GfxSamplerBinding>& samplers,
    const GpuPropertyValues* first, const GpuPropertyValues* second, PackWriter& out, const PatchTarget& patches)
{
    for (size_t j = 0; j < uavs.size(); ++j)
    {
        uint32_t handle = 0;
        const bool fromFirst = first != nullptr && first->FindBuffer(uavs[j].nameId, handle);
        if (!fromFirst && !(second != nullptr && second->FindBuffer(uavs[j].nameId, handle)))
            handle = 0;
        out.Word(uint32_t(j));
        if (!fromFirst)
            patches.Add(kGpuPatchUAV, out.Position(), uint32_t(uavs[j].nameId), 1, 1);
        out.Word(handle);
    }
    out.Word(kUAVListEnd);
    out.Word(uint32_t(samplers.size()));
    out.Bytes(samplers.data(), samplers.size() * sizeof(GfxSamplerBinding));
}

// A pack through the writer: a resolved program's image or values (asked by name without
// one), then the UAVs and samplers.
[[gnu::noinline]] void WriteThroughWriter(ResolvedValues* resolved, const dynamic_array<GpuValueParameter>& looseValues,
    const dynamic_array<GpuConstantBufferParameter>& constantBuffers, const dynamic_array<GpuTextureParameter>& textures, const dynamic_array<GpuUAVParameter>& uavs,
    const dynamic_array<GfxSamplerBinding>& samplers, const GpuPropertyValues* first, const GpuPropertyValues* second, const BuiltinShaderParams* builtins,
    dynamic_array<uint8_t>& buffer, size_t packedSize, const PatchTarget& patches, bool* needsPatch)
{
    buffer.reserve(buffer.size() + packedSize);
    PackWriter out(buffer);
    if (resolved == nullptr)
        WriteByName(looseValues, constantBuffers, textures, first, second, builtins, out, patches, needsPatch);
    else if (!resolved->image.empty())
    {
        const size_t start = out.Position();
        WriteImage(*resolved, out.Take(resolved->image.size()), start, textures, first, second, builtins, patches, needsPatch);
    }
    else
        WriteResolvedWithTextures(*resolved, looseValues, constantBuffers, textures, first, second, builtins, out, patches, needsPatch);
    WriteUAVsAndSamplers(uavs, samplers, first, second, out, patches);
}
}

void GpuProgramParamSet::MakeReady()
{
    SortAndCount(m_Values, m_ScalarCount, m_VectorCount, m_MatrixCount);
    m_LayoutStamp = NewGpuValuesStamp();
    int64_t size = BlockSize(m_Values);
    for (GpuConstantBufferParameter& buffer : m_ConstantBuffers)
    {
        SortAndCount(buffer.values, buffer.scalarCount, buffer.vectorCount, buffer.matrixCount);
        size += buffer.kind != kGpuConstantBufferPlain ? 4 : BlockSize(buffer.values);
    }
    size += 4 + 16 * int64_t(m_Textures.size());
    size += 4 + 20 * int64_t(m_UAVs.size());
    size += 4 + 8 * int64_t(m_Samplers.size());
    // Many long arrays of a damaged program can sum past an int: the size is the room the
    // packing reserves, and the writer grows past it where it must.
    m_PackedValuesSize = int(std::min<int64_t>(size, INT32_MAX));
    m_Ready = true;
}

void GpuProgramParamSet::WriteAllValues(const GpuPropertyValues* first, const GpuPropertyValues* second, const BuiltinShaderParams* builtins,
    dynamic_array<uint8_t>& buffer, uint64_t baseOffset, GpuPatchList* patchList, bool* needsPatch) const
{
    const PatchTarget patches{patchList, baseOffset};
    const uint64_t firstStamp = SourceStamp(first);
    const uint64_t secondStamp = SourceStamp(second);
    // The entry packed last holds no zero stamp, so only a miss needs to see whether the
    // program and its sources allow the table at all.
    ResolvedValues* resolved = t_LastPacked;
    if (resolved == nullptr || !Holds(*resolved, m_LayoutStamp, firstStamp, secondStamp))
    {
        if (m_LayoutStamp == 0 || firstStamp == 0 || secondStamp == 0)
        {
            WriteThroughWriter(nullptr, m_Values, m_ConstantBuffers, m_Textures, m_UAVs, m_Samplers, first, second, builtins, buffer, size_t(m_PackedValuesSize), patches,
                needsPatch);
            return;
        }
        resolved = FindOrResolve(m_LayoutStamp, firstStamp, secondStamp, m_Values, m_ConstantBuffers, m_Textures, m_UAVs.size(), m_Samplers, first, second);
    }
    // An image to the end is all of the packed values, and as long as the packed size.
    if (resolved->imagedToEnd)
    {
        const size_t start = buffer.size();
        DebugAssert(resolved->image.size() == size_t(m_PackedValuesSize));
        buffer.resize_uninitialized(start + resolved->image.size());
        WriteImage(*resolved, buffer.data() + start, start, m_Textures, first, second, builtins, patches, needsPatch);
        return;
    }
    WriteThroughWriter(resolved, m_Values, m_ConstantBuffers, m_Textures, m_UAVs, m_Samplers, first, second, builtins, buffer, size_t(m_PackedValuesSize), patches,
        needsPatch);
}

void GpuProgramParamSet::WriteSheetValues(const GpuPropertyValues& sheet, dynamic_array<uint8_t>& buffer) const
{
    PackWriter out(buffer);
    WriteSheetBlock(m_Values, sheet, out);
    for (const GpuConstantBufferParameter& constantBuffer : m_ConstantBuffers)
    {
        if (constantBuffer.kind == kGpuConstantBufferStereo)
            out.Word(kBlockEnd);
        else
            WriteSheetBlock(constantBuffer.values, sheet, out);
    }
    const size_t countAt = out.Position();
    out.Word(0);
    uint32_t written = 0;
    for (const GpuTextureParameter& parameter : m_Textures)
    {
        TextureID texture;
        int dimension = 0;
        if (!sheet.FindTexture(parameter.nameId, texture, dimension) || !texture.IsValid())
            continue;
        // A parameter of dimension 1 takes a texture of any dimension.
        if (parameter.dimension != 1 && parameter.dimension != dimension)
            continue;
        const GfxTextureBinding binding = MakeTextureBinding(parameter, texture);
        std::memcpy(out.Take(sizeof(binding)), &binding, sizeof(binding));
        ++written;
    }
    std::memcpy(out.At(countAt), &written, 4);
    for (size_t j = 0; j < m_UAVs.size(); ++j)
    {
        uint32_t handle = 0;
        if (!sheet.FindBuffer(m_UAVs[j].nameId, handle))
            continue;
        out.Word(uint32_t(j));
        out.Word(handle);
    }
    out.Word(kUAVListEnd);
    out.Word(0); // no samplers
}

const uint8_t* ApplyPackedTextures(const uint8_t* position, GfxDevice& device, int shaderStage)
{
    uint32_t count = 0;
    std::memcpy(&count, position, 4);
    position += 4;
    if (count != 0)
    {
        dynamic_array<GfxTextureBinding> bindings(count);
        std::memcpy(bindings.data(), position, size_t(count) * sizeof(GfxTextureBinding));
        device.SetTextures(shaderStage, int(count), bindings.data());
    }
    return position + size_t(count) * sizeof(GfxTextureBinding);
}

const uint8_t* ApplyPackedSamplers(const uint8_t* position, GfxDevice& device, int shaderStage)
{
    uint32_t count = 0;
    std::memcpy(&count, position, 4);
    position += 4;
    if (count != 0)
    {
        dynamic_array<GfxSamplerBinding> bindings(count);
        std::memcpy(bindings.data(), position, size_t(count) * sizeof(GfxSamplerBinding));
        device.SetSamplerBindings(shaderStage, int(count), bindings.data());
    }
    return position + size_t(count) * sizeof(GfxSamplerBinding);
}

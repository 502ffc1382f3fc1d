/*
 * Parses a program-blob entry front to back into a SerializedSubProgram. EntryCursor supplies
 * words, strings and counts and remembers a failure, so the readers can take several fields in a
 * row and test once before they use them. The main reader handles the header, keywords, code and
 * channel bindings itself, then passes the same cursor to ReadBlock and ReadBindingEntry, which
 * add parameters through the sub-program's Add calls. Since those calls route by the current
 * constant buffer, records must be added in the order they are stored. The version word decides
 * which optional fields are present; misjudging one would shift every read after it.
 */
#include "Runtime/Shaders/GpuPrograms/SubProgramBlobEntry.h"

#include <memory>

#include "Runtime/Shaders/GpuPrograms/SerializedSubProgram.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/ByteCursor.h"

namespace
{
// Rounds up to a multiple of 4: 5 gives (5 + 3) & ~3 = 8, while 8 stays 8 and 0 stays 0. The
// length is widened to size_t before the addition, so with a 64-bit size_t a length near the
// 32-bit limit does not wrap to a small one.
size_t PaddedLength(uint32_t length)
{
    return (size_t(length) + 3) & ~size_t(3);
}

// Walks an entry of little-endian words; the first read that would pass the end marks the
// whole read failed, and every later read then fails too.
class EntryCursor
{
public:
    EntryCursor(const uint8_t* begin, const uint8_t* end) : m_Bytes(begin, size_t(end - begin)) {}

    bool Failed() const { return m_Bytes.Failed(); }
    size_t Position() const { return m_Bytes.Position(); }

    uint32_t Word() { return m_Bytes.ReadLittleEndian<uint32_t>(); }
    int32_t SignedWord() { return int32_t(Word()); }
    void Skip(size_t words)
    {
        for (size_t i = 0; i < words; ++i)
            Word();
    }
    // A count of records that take at least minimumBytes each: one larger than the bytes
    // left can hold fails at once, so no loop runs on a crafted count.
    uint32_t Count(size_t minimumBytes) { return m_Bytes.Count(minimumBytes); }
    // Leaves text unchanged on failure. The text gets the unpadded length, while the cursor moves
    // past the padding too.
    bool String(core::string& text)
    {
        const uint32_t length = Word();
        const uint8_t* bytes = Bytes(length);
        if (bytes == nullptr)
            return false;
        text.assign(reinterpret_cast<const char*>(bytes), length);
        return true;
    }
    // The bytes of a field padded to whole words.
    const uint8_t* Bytes(uint32_t length) { return m_Bytes.Bytes(PaddedLength(length)); }

private:
    ByteCursor m_Bytes;
};

// The fewest bytes a record of each kind takes: an empty name is one word.
constexpr size_t kUniformBytes = 7 * 4;
// Name, index, array size, element size and member count.
constexpr size_t kStructBytes = 5 * 4;
// Name, byte size and uniform count; the struct count is left out because older versions do not
// store it.
constexpr size_t kBlockBytes = 3 * 4;
// Name, kind and two values; the extra texture word is not counted because not every entry has it.
constexpr size_t kBindingEntryBytes = 4 * 4;

// Reads one uniform and adds it as a vector or a matrix. A non-empty namePrefix marks a structure
// member: "light" and "pos" are joined to "light.pos", which the Add call splits again to find the
// structure.
void ReadUniform(EntryCursor& cursor, SerializedSubProgram& subProgram, const core::string& namePrefix)
{
    core::string name(kMemString);
    cursor.String(name);
    const int32_t type = cursor.SignedWord();
    const int32_t rowCount = cursor.SignedWord();
    const int32_t columnCount = cursor.SignedWord();
    const uint32_t isMatrix = cursor.Word();
    const int32_t arraySize = cursor.SignedWord();
    const int32_t index = cursor.SignedWord();
    // All fields are read before this test, so a truncated uniform adds nothing.
    if (cursor.Failed())
        return;
    if (!namePrefix.empty())
        name = namePrefix + "." + name;
    // A vector takes its dimension from the column count, a matrix its row count; the other of the
    // two is read but not passed on.
    if (isMatrix == 0)
        subProgram.AddVectorParam(name.c_str(), index, arraySize, type, columnCount);
    else
        subProgram.AddMatrixParam(name.c_str(), index, arraySize, type, rowCount);
}

void ReadBlock(EntryCursor& cursor, SerializedSubProgram& subProgram, uint32_t blockIndex, uint32_t version)
{
    core::string name(kMemString);
    cursor.String(name);
    const int32_t size = cursor.SignedWord();
    if (cursor.Failed())
        return;
    // Block 0 creates no buffer, so its uniforms reach the sub-program's own lists; its name and
    // size are read only to move the cursor on. For later blocks the buffer must exist before the
    // uniforms are read.
    if (blockIndex > 0)
        subProgram.AddConstantBuffer(name.c_str(), size);

    const core::string noPrefix(kMemString);
    const uint32_t uniformCount = cursor.Count(kUniformBytes);
    for (uint32_t i = 0; i < uniformCount && !cursor.Failed(); ++i)
        ReadUniform(cursor, subProgram, noPrefix);

    // A version equal to the limit still has no struct count. Reading one there would consume the
    // first word of the next block or the binding-entry count.
    if (version <= kSubProgramBlobEntryStructsAfter)
        return;
    const uint32_t structCount = cursor.Count(kStructBytes);
    for (uint32_t i = 0; i < structCount && !cursor.Failed(); ++i)
    {
        core::string structName(kMemString);
        cursor.String(structName);
        const int32_t index = cursor.SignedWord();
        const int32_t arraySize = cursor.SignedWord();
        const int32_t structSize = cursor.SignedWord();
        const uint32_t memberCount = cursor.Count(kUniformBytes);
        if (cursor.Failed())
            return;
        // Added before its members are read, because they are matched to it by name.
        subProgram.AddStructParam(structName.c_str(), index, arraySize, structSize);
        for (uint32_t member = 0; member < memberCount && !cursor.Failed(); ++member)
            ReadUniform(cursor, subProgram, structName);
    }
}

void ReadBindingEntry(EntryCursor& cursor, SerializedSubProgram& subProgram, uint32_t version)
{
    core::string name(kMemString);
    cursor.String(name);
    const uint32_t kind = cursor.Word();
    const int32_t a = cursor.SignedWord();
    const uint32_t b = cursor.Word();
    // The extra word exists only for textures in newer versions and must be consumed there to keep
    // the next entry aligned. Elsewhere x is 0, which makes older textures not multisampled.
    const uint32_t x = kind == 0 && version > kSubProgramBlobEntryTextureFlagsAfter ? cursor.Word() : 0;
    if (cursor.Failed())
        return;
    switch (kind)
    {
        case 0:
            if (version > kSubProgramBlobEntrySeparateSamplerAfter)
                subProgram.AddTextureParam(name.c_str(), a, int32_t(b), (x & 1) != 0, int32_t((x >> 1) & 0x7F));
            else
            {
                // Older layout: the low byte of b is the dimension and the upper 24 bits the
                // sampler. 770 is 0x302, so sampler 3 and dimension 2; upper bits of 0xFFFFFF mean
                // no sampler.
                const uint32_t sampler = b >> 8;
                subProgram.AddTextureParam(name.c_str(), a, sampler == 0xFFFFFF ? -1 : int32_t(sampler), x != 0, int32_t(b & 0xFF));
            }
            break;
        case 1:
            subProgram.AddConstantBufferBinding(name.c_str(), a);
            break;
        case 2:
            subProgram.AddBufferParam(name.c_str(), a);
            break;
        case 3:
            subProgram.AddUAVParam(name.c_str(), a, int32_t(b));
            break;
        case 4:
            // Here a is the bind point and b the sampler value, so they are passed in reverse; the
            // entry's name is not used.
            subProgram.AddSampler(b, a);
            break;
        default:
            break;
    }
}
} // namespace

// With fewer than four bytes left the caller's cursor does not move at all. The local ByteCursor
// does the range checks, and the caller's cursor advances only after each check passes.
bool ReadBlobEntryString(const uint8_t*& cursor, const uint8_t* end, core::string& text)
{
    if (cursor > end)
        return false;
    ByteCursor entry(cursor, size_t(end - cursor));
    const uint32_t length = entry.ReadLittleEndian<uint32_t>();
    if (entry.Failed())
        return false;
    cursor += 4;
    if (!entry.CheckCount(PaddedLength(length), 1))
        return false;
    text.assign(reinterpret_cast<const char*>(cursor), length);
    cursor += PaddedLength(length);
    return true;
}

uint32_t GetSubProgramBlobEntryType(const uint8_t* begin, const uint8_t* end)
{
    // Both words must be present before either is loaded.
    if (begin == nullptr || end < begin || size_t(end - begin) < 8)
        return 0;
    if (LoadLittleEndian32(begin) < kSubProgramBlobEntryOldestVersion)
        return 0;
    return LoadLittleEndian32(begin + 4);
}

SerializedSubProgram* ReadSubProgramBlobEntry(const uint8_t* begin, const uint8_t* end, size_t* codeOffset)
{
    if (begin == nullptr || end < begin)
        return nullptr;
    EntryCursor cursor(begin, end);
    auto subProgram = std::make_unique<SerializedSubProgram>();

    const uint32_t version = cursor.Word();
    // The version is tested before anything else, because the layout below holds only from the
    // oldest accepted version on.
    if (cursor.Failed() || version < kSubProgramBlobEntryOldestVersion)
        return nullptr;
    subProgram->m_GpuProgramType = cursor.SignedWord();
    cursor.Skip(4);

    // An empty keyword still takes its length word, hence four bytes as the minimum.
    const uint32_t keywordCount = cursor.Count(4);
    for (uint32_t i = 0; i < keywordCount && !cursor.Failed(); ++i)
    {
        core::string keyword(kMemString);
        if (cursor.String(keyword))
        {
            const int index = ShaderKeywordRegistry::GetOrCreate(keyword.c_str());
            // A keyword the registry gives no index for is left out of the set; the entry is still
            // accepted.
            if (index != kInvalidShaderKeyword)
                subProgram->m_KeywordSet.Enable(index);
        }
    }

    const uint32_t codeLength = cursor.Word();
    // Right after the length word, so this is the offset of the first code byte. It is written
    // before the rest is parsed, so it can change even when the result is null.
    if (codeOffset != nullptr)
        *codeOffset = cursor.Position();
    // The cursor skips the padding, but only codeLength bytes are copied.
    if (const uint8_t* code = cursor.Bytes(codeLength))
        subProgram->m_ProgramCode.assign(code, code + codeLength);

    const uint32_t sourceMap = cursor.Word();
    const uint32_t bindingCount = cursor.Count(8);
    for (uint32_t i = 0; i < bindingCount && !cursor.Failed(); ++i)
    {
        const int32_t source = cursor.SignedWord();
        const int32_t target = cursor.SignedWord();
        if (!cursor.Failed())
            subProgram->m_Channels.Bind(source, target, 0, nullptr);
    }
    // Merged with OR, so bits already set in the channels' map are kept.
    subProgram->m_Channels.m_SourceMap = int32_t(uint32_t(subProgram->m_Channels.m_SourceMap) | sourceMap);

    const uint32_t blockCount = cursor.Count(kBlockBytes);
    for (uint32_t i = 0; i < blockCount && !cursor.Failed(); ++i)
        ReadBlock(cursor, *subProgram, i, version);

    const uint32_t bindingEntryCount = cursor.Count(kBindingEntryBytes);
    for (uint32_t i = 0; i < bindingEntryCount && !cursor.Failed(); ++i)
        ReadBindingEntry(cursor, *subProgram, version);

    // One test covers every read above; on failure the unique_ptr frees the partly filled
    // sub-program. Bytes left over after the last binding entry are not an error.
    if (cursor.Failed())
        return nullptr;
    return subProgram.release();
}

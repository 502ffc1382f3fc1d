/*
 * Checks how a shader chooses, unpacks and stores the program blob of the running platform.
 * PlatformEntries builds the per-platform arrays and StoredShader wraps them in the byte layout a
 * shader is read from; the tests read those bytes into a Shader, often after damaging them, and
 * compare the blob it keeps. The renderer set on the recording device decides which platform is
 * chosen, so it has to be set before the read. Two tests without the fixture check the platform
 * choice and the entry lookup directly.
 */
#include "Runtime/Shaders/Asset/Shader.h"

#include <gtest/gtest.h>
#include <lz4.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Archive/Decompressor.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Shaders/Asset/ShaderProgramBlob.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/ProgramBlobTestSupport.h"
#include "Runtime/Shaders/GpuPrograms/SubProgramBlobEntry.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// The arrays a shader file stores for its platforms, each entry LZ4-compressed.
struct PlatformEntries
{
    // Parallel arrays: element i of each one describes the same platform's slice of
    // compressedBlob. Add keeps them equal in length, and the damage cases further down break that
    // on purpose.
    std::vector<uint32_t> platforms, offsets, compressedLengths, decompressedLengths;
    Bytes compressedBlob;

    void Add(uint32_t platform, const Bytes& programBlob)
    {
        // LZ4's worst-case bound is used as the buffer size, so compression cannot run out of room
        // even when the data does not shrink. Only the bytes really produced are appended below.
        std::vector<char> compressed(size_t(LZ4_compressBound(int(programBlob.size()))));
        const int length = LZ4_compress_default(reinterpret_cast<const char*>(programBlob.data()), compressed.data(), int(programBlob.size()), int(compressed.size()));
        platforms.push_back(platform);
        // Taken before the append, so it is where this platform's slice starts: 0 for the first
        // platform, the first compressed length for the second.
        offsets.push_back(uint32_t(compressedBlob.size()));
        compressedLengths.push_back(uint32_t(length));
        decompressedLengths.push_back(uint32_t(programBlob.size()));
        compressedBlob.insert(compressedBlob.end(), compressed.begin(), compressed.begin() + length);
    }
};

// A program blob that differs per platform: one entry naming the platform in its code.
Bytes ProgramBlobFor(uint32_t platform)
{
    // The first argument ends up in the entry's first four bytes, where a later test reads it back
    // to prove that the lookup points at the start of the entry.
    return program_blob_test::ProgramBlob({program_blob_test::MinimalEntry(kSubProgramBlobEntrySeparateSamplerAfter + 1, 9, std::to_string(platform))});
}

template<typename T>
void WriteArray(StreamWriteTransfer& writer, const std::vector<T>& values)
{
    // A stored array is a count, its elements and padding to four bytes. The padding matters for
    // the compressed bytes, whose number is arbitrary: without it the field after them would start
    // at the wrong place.
    writer.WriteCount(int32_t(values.size()));
    for (T value : values)
        writer.Write<T>(value);
    writer.Align();
}

// The stored bytes of a shader: name, an empty description, the platform arrays, no
// dependencies or textures, and the baked flag.
dynamic_array<uint8_t> StoredShader(const PlatformEntries& entries)
{
    // The order of the writes is the format: plain reading finds fields by position, so a field
    // moved or left out here shifts everything after it.
    StreamWriteTransfer writer;
    writer.WriteString(std::string("Test/Shader"));
    SerializedShader description;
    description.m_Name = "Test/Shader";
    StreamWriteFields fields(writer);
    // The description goes through its own transfer function, so this helper need not repeat that
    // layout by hand.
    TransferSerializedShader(fields, "m_ParsedForm", description);
    WriteArray(writer, entries.platforms);
    WriteArray(writer, entries.offsets);
    WriteArray(writer, entries.compressedLengths);
    WriteArray(writer, entries.decompressedLengths);
    WriteArray(writer, entries.compressedBlob);
    writer.WriteCount(0);
    writer.WriteCount(0);
    writer.Write<uint8_t>(1);
    writer.Align();
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}

class ShaderAssetTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterShaderClasses(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        SetGfxDevice(&m_Device);
        m_Shader = NewObject<Shader>();
    }
    // The shader goes first, while the device and the registries that were there when it was made
    // still exist.
    void TearDown() override
    {
        Object::DestroyPersistentAware(m_Shader);
        SetGfxDevice(nullptr);
        ShaderTag::CleanupRegistry();
        ShaderKeywordRegistry::Destroy();
        FastPropertyName::CleanupRegistry();
        ObjectModelTest::TearDown();
    }
    // Sets the renderer first because the read itself picks the platform and keeps nothing of the
    // others. It reads into the fixture's shader without clearing it, which the test of a read
    // without platforms relies on. The result is a copy, so a later read does not change it.
    Bytes ReadAndGetBlob(const PlatformEntries& entries, GfxDeviceRenderer renderer)
    {
        m_Device.SetRenderer(renderer);
        ReadObjectFromBytes(*m_Shader, StoredShader(entries), 0);
        return Bytes(m_Shader->GetProgramBlob().begin(), m_Shader->GetProgramBlob().end());
    }

    RecordingGfxDevice m_Device;
    Shader* m_Shader = nullptr;
};

TEST(ShaderProgramBlob, PlatformOfTheRunningRenderer)
{
    // The index is a position in the stored list, not a platform number: Metal is platform 14,
    // found at 2 in {5, 9, 14}. The list need not be sorted, as platform 5 at 1 in {9, 5} shows. A
    // platform that is not stored gives index 0 and an error, whereas the null renderer takes 0
    // silently.
    struct Case
    {
        std::vector<uint32_t> platforms;
        int renderer;
        uint32_t index;
        const char* error; // null: silent
    } cases[] = {
        {{5, 9, 14}, kGfxRendererMetal, 2, nullptr},
        {{5, 14}, kGfxRendererOpenGLES3x, 0, "Desired shader compiler platform 9 is not available in shader blob"},
        {{14}, kGfxRendererNull, 0, nullptr},
        {{9, 5}, kGfxRendererOpenGLES20, 1, nullptr},
        {{5, 9, 14}, kGfxRendererOpenGLCore, 0, "Desired shader compiler platform 15 is not available in shader blob"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        dynamic_array<uint32_t> platforms(kMemTempAlloc);
        platforms.assign(c.platforms.begin(), c.platforms.end());
        EXPECT_EQ(c.index, FindShaderBlobPlatform(platforms, c.renderer)) << c.renderer;
        if (c.error != nullptr)
            EXPECT_EQ(1, log.Count(c.error)) << c.renderer;
        else
            EXPECT_TRUE(log.Records().empty()) << c.renderer;
    }
    // Renderer numbers without a compiler platform, negative ones included, give the marker value.
    EXPECT_EQ(kNoShaderCompilerPlatform, ShaderCompilerPlatformForRenderer(24));
    EXPECT_EQ(kNoShaderCompilerPlatform, ShaderCompilerPlatformForRenderer(-1));
}

TEST(ShaderProgramBlob, EntryLookupChecksCountAndRanges)
{
    // Three entries of different lengths, filled with 1, 2 and 3, so that both the length and the
    // first byte tell which one was found.
    std::vector<Bytes> entries = {Bytes(8, 1), Bytes(12, 2), Bytes(4, 3)};
    const Bytes stored = program_blob_test::ProgramBlob(entries);
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    blob.assign(stored.begin(), stored.end());

    // Junk start values show that a failed lookup clears both outputs instead of leaving them as
    // they were.
    const uint8_t* entry = reinterpret_cast<const uint8_t*>(1);
    uint32_t length = 99;
    EXPECT_FALSE(GetProgramBlobEntry(blob, 3, &entry, &length));
    EXPECT_EQ(nullptr, entry);
    EXPECT_EQ(0u, length);

    // The entry starts after the 4-byte count, three table rows of 8 bytes and the first two
    // entries of 8 and 12 bytes: 4 + 24 + 20 = 48. Its own 4 bytes end the blob at 52.
    ASSERT_TRUE(GetProgramBlobEntry(blob, 2, &entry, &length));
    EXPECT_EQ(blob.data() + 4 + 3 * 8 + 8 + 12, entry); // words 5 and 6
    EXPECT_EQ(4u, length);
    EXPECT_EQ(3, entry[0]);

    // Damaged tables: a count beyond the table, an entry beyond the blob, an empty blob.
    dynamic_array<uint8_t> damaged(blob);
    // The count now claims 200 entries, so index 150 gets past the count, but its table row would
    // start at 4 + 150 * 8 = 1204, far beyond the 52 bytes there are.
    damaged[0] = 200;
    EXPECT_FALSE(GetProgramBlobEntry(damaged, 150, &entry, &length));
    damaged = blob;
    damaged[4 + 2 * 8 + 4] = 5; // entry 2's length reaches one byte past the end
    EXPECT_FALSE(GetProgramBlobEntry(damaged, 2, &entry, &length));
    // One bad row does not spoil the table: entry 1 is still found.
    EXPECT_TRUE(GetProgramBlobEntry(damaged, 1, &entry, &length));
    EXPECT_FALSE(GetProgramBlobEntry(dynamic_array<uint8_t>(kMemTempAlloc), 0, &entry, &length));
}

TEST_F(ShaderAssetTest, ReadingKeepsOnlyTheRunningPlatformsEntry)
{
    PlatformEntries entries;
    for (uint32_t platform : {5u, 9u, 14u})
        entries.Add(platform, ProgramBlobFor(platform));
    // The same bytes are read three times into one shader, so each read must also replace the blob
    // of the one before.
    EXPECT_EQ(ProgramBlobFor(14), ReadAndGetBlob(entries, kGfxRendererMetal));
    EXPECT_EQ(ProgramBlobFor(9), ReadAndGetBlob(entries, kGfxRendererOpenGLES3x));
    // The null renderer has no platform of its own and takes the first one stored, here 5.
    EXPECT_EQ(ProgramBlobFor(5), ReadAndGetBlob(entries, kGfxRendererNull));
    EXPECT_EQ("Test/Shader", m_Shader->GetParsedForm()->m_Name);
    EXPECT_TRUE(m_Shader->IsBaked());

    const uint8_t* entry = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(m_Shader->GetSubProgramBlob(0, &entry, &length));
    // Builds the word from its bytes, lowest first, so the check does not depend on the alignment
    // of the entry.
    EXPECT_EQ(kSubProgramBlobEntrySeparateSamplerAfter + 1, uint32_t(entry[0] | entry[1] << 8 | entry[2] << 16 | entry[3] << 24));
    EXPECT_FALSE(m_Shader->GetSubProgramBlob(1, &entry, &length));
}

TEST_F(ShaderAssetTest, EntriesThatCannotBeDecodedLeaveNoBlob)
{
    PlatformEntries valid;
    valid.Add(14, ProgramBlobFor(14));

    // Rows with nothing to unpack, such as a missing array, a zero length or an offset right at
    // the end of the data, are silent. Rows whose numbers contradict the data are logged once. An
    // LZ4 block grows at most about 255 times, so a stated length of 0x7FFFFF00 cannot be true for
    // so small a block.
    struct Case
    {
        const char* what;
        void (*damage)(PlatformEntries&);
        const char* error; // null: silent
    } cases[] = {
        {"no platforms", [](PlatformEntries& e) { e = PlatformEntries(); }, nullptr},
        {"lengths missing for the entry", [](PlatformEntries& e) { e.decompressedLengths.clear(); }, nullptr},
        {"offsets missing for the entry", [](PlatformEntries& e) { e.offsets.clear(); }, nullptr},
        {"zero compressed length", [](PlatformEntries& e) { e.compressedLengths[0] = 0; }, nullptr},
        {"offset past the data", [](PlatformEntries& e) { e.offsets[0] = uint32_t(e.compressedBlob.size()); }, nullptr},
        {"range past the data", [](PlatformEntries& e) { e.compressedLengths[0] += 1; }, "outside the shader's compressed data"},
        {"stated length too long", [](PlatformEntries& e) { e.decompressedLengths[0] += 4; }, "Failed to decompress shader program data"},
        {"stated length beyond any expansion", [](PlatformEntries& e) { e.decompressedLengths[0] = 0x7FFFFF00; }, "too large to decompress"},
        {"damaged block", [](PlatformEntries& e) { e.compressedBlob.assign(e.compressedBlob.size(), 0xFF); }, "Failed to decompress shader program data"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A read without platforms keeps the blob it finds, so a reused shader could carry one
        // over from an earlier row. The new shader goes into m_Shader because TearDown destroys
        // what that points to.
        Object::DestroyPersistentAware(m_Shader);
        m_Shader = NewObject<Shader>();
        // Damage is done to a copy, so each row starts from intact entries.
        PlatformEntries entries = valid;
        c.damage(entries);
        LogCapture log;
        EXPECT_TRUE(ReadAndGetBlob(entries, kGfxRendererMetal).empty());
        if (c.error != nullptr)
            EXPECT_EQ(1, log.Count(c.error));
        else
            EXPECT_TRUE(log.Records().empty());
    }
}

TEST_F(ShaderAssetTest, AReadWithoutPlatformsLeavesTheBlobAsItWas)
{
    PlatformEntries entries;
    entries.Add(14, ProgramBlobFor(14));
    // The result is dropped: this read just gives the shader a blob that the next one must keep.
    ReadAndGetBlob(entries, kGfxRendererMetal);
    EXPECT_EQ(ProgramBlobFor(14), ReadAndGetBlob(PlatformEntries(), kGfxRendererMetal));
}

TEST_F(ShaderAssetTest, WritingStoresNoProgramsAndTheBakedFlag)
{
    PlatformEntries entries;
    entries.Add(14, ProgramBlobFor(14));
    ReadObjectFromBytes(*m_Shader, StoredShader(entries), 0);

    dynamic_array<uint8_t> written;
    WriteObjectToBytes(*m_Shader, written, 0);
    // A shader read with programs must be written like one that never had any: the blob it loaded
    // is not a source for writing.
    const dynamic_array<uint8_t> expected = StoredShader(PlatformEntries());
    EXPECT_EQ(expected, written);
    // The last 32 bytes: five empty program arrays, no dependencies, no textures, the flag.
    uint8_t tail[32] = {};
    // Seven counts of 4 bytes, five for the program arrays and two for the empty lists, fill bytes
    // 0 to 27. The flag is byte 28, and three bytes of padding follow it.
    tail[28] = 1;
    ASSERT_GE(written.size(), sizeof(tail));
    EXPECT_EQ(0, std::memcmp(written.data() + written.size() - sizeof(tail), tail, sizeof(tail)));
}

TEST_F(ShaderAssetTest, ProgramsHandedOverForWritingAreStoredPerPlatformAndReadBack)
{
    // Written before any programs are handed over, as the yardstick for the last check of this
    // test.
    dynamic_array<uint8_t> withoutPrograms;
    WriteObjectToBytes(*m_Shader, withoutPrograms, 0);
    m_Shader->SetProgramBlobsToWrite({{5, ProgramBlobFor(5)}, {9, ProgramBlobFor(9)}});
    dynamic_array<uint8_t> written;
    WriteObjectToBytes(*m_Shader, written, 0);

    // ES 3 reads platform 9 and ES 2 reads platform 5, so both stored entries are fetched once,
    // each into a new shader that cannot have the blob from anywhere else.
    for (const auto& [renderer, platform] : {std::pair{kGfxRendererOpenGLES3x, 9u}, std::pair{kGfxRendererOpenGLES20, 5u}})
    {
        Shader* read = NewObject<Shader>();
        m_Device.SetRenderer(renderer);
        ReadObjectFromBytes(*read, written, 0);
        EXPECT_EQ(ProgramBlobFor(platform), Bytes(read->GetProgramBlob().begin(), read->GetProgramBlob().end())) << platform;
        Object::DestroyPersistentAware(read);
    }
    // An empty blob has nothing to store: it is left out with an error.
    m_Shader->SetProgramBlobsToWrite({{9, {}}});
    LogCapture log;
    WriteObjectToBytes(*m_Shader, written, 0);
    EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
    // The buffer still held the bytes of the earlier write, so this also shows that writing
    // replaces its contents rather than adding to them.
    EXPECT_EQ(withoutPrograms, written);
}

TEST_F(ShaderAssetTest, CloningAReleasedShaderGivesAnEmptyDescription)
{
    m_Shader->SetName("Released");
    // Gives the description a name, so that finding it empty at the end proves it is a new
    // description and not the old one.
    m_Shader->GetParsedForm()->m_Name = "Released";
    m_Shader->ReleaseParsedForm();
    LogCapture log;
    dynamic_array<uint8_t> written;
    WriteObjectToBytes(*m_Shader, written, 0);
    EXPECT_EQ(1, log.Count("Trying to clone shader (Released) at runtime.\nAs we unload shader source data after loading it, we cannot create a copy, "
                           "so error shader will be used instead."));
    // Writing changes the shader here: afterwards it has a description again, but an empty one.
    ASSERT_NE(nullptr, m_Shader->GetParsedForm());
    EXPECT_TRUE(m_Shader->GetParsedForm()->m_Name.empty());

    Shader* copy = NewObject<Shader>();
    // The bytes written in this state must still read back as a shader, one with no sub-shaders
    // and no programs.
    ReadObjectFromBytes(*copy, written, 0);
    EXPECT_TRUE(copy->GetParsedForm()->m_SubShaders.empty());
    EXPECT_TRUE(copy->GetProgramBlob().empty());
    Object::DestroyPersistentAware(copy);
}

TEST_F(ShaderAssetTest, CheckedReadFindsThePlatformArraysByName)
{
    PlatformEntries entries;
    for (uint32_t platform : {5u, 14u})
        entries.Add(platform, ProgramBlobFor(platform));
    m_Device.SetRenderer(kGfxRendererMetal);
    // Puts a dependency in the list first, so that finding it empty afterwards shows the read
    // replaced the old contents.
    m_Shader->GetDependencies().push_back(PPtr<Shader>(m_Shader));

    TypeTree tree;
    // The tree describes the fields by name, and the checked read matches the stored bytes through
    // it instead of trusting the order alone.
    BuildTypeTreeForObject(*m_Shader, tree, 0);
    ASSERT_TRUE(ReadObjectChecked(*m_Shader, tree, StoredShader(entries)));
    EXPECT_EQ(ProgramBlobFor(14), Bytes(m_Shader->GetProgramBlob().begin(), m_Shader->GetProgramBlob().end()));
    EXPECT_TRUE(m_Shader->GetDependencies().empty());
    EXPECT_TRUE(m_Shader->IsBaked());
}
} // namespace

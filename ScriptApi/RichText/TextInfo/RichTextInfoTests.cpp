// Text-info records: first capacities with and without an owner, what clearing keeps,
// line records reset across their whole capacity, the vertex snapshot and the arrays it
// reuses, the mesh-buffer resets over every buffer, and the link records' texts.

#include "ScriptApi/RichText/TextInfo/RichTextInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/RichText/RecordingRichText.h"
#include "ScriptApi/RichText/RichAssetTestSupport.h"

namespace RichText
{
namespace
{
using NuvroEngine::Color32;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using Uploads = std::vector<std::string>;

// Gives each test a recorded list of mesh calls and two ways to build a text info: OwnedInfo for
// tests that need a component, and InfoWithBuffers for tests that need sized buffers with
// recognisable contents.
class RichTextInfoTest : public RichAssetTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the recording calls are added to the fakes of its world.
        // They write into m_Uploads through the pointer given here.
        RichAssetTest::SetUp();
        NuvroEngine::AddRecordingMeshCalls(World().fakes, &m_Uploads);
    }
    void TearDown() override
    {
        // Both references are dropped before the base teardown, so the fixture holds no runtime
        // object past it.
        m_Info = nullptr;
        m_Owner = nullptr;
        RichAssetTest::TearDown();
    }

    // A component over its own mesh, with a text info made for it.
    Ref<RichTextInfo> OwnedInfo()
    {
        // The mesh has to be in place before the text info is made, since the constructor hands
        // the owner's mesh to the first buffer. Setting m_textInfo afterwards closes the loop from
        // component to records, which the linked-text test reads through and the collector test
        // needs as a cycle.
        m_Owner = ScriptRuntime::New<RecordingRichText>();
        m_Owner->m_mesh = ScriptRuntime::New<NuvroEngine::Mesh>();
        m_Info = ScriptRuntime::New<RichTextInfo>(Ref<RichTextBase>(m_Owner.Get()));
        m_Owner->m_textInfo = m_Info;
        return m_Info;
    }
    // Two buffers of the given sizes, their vertices marked by their index plus one, with
    // the given numbers of vertices in use.
    Ref<RichTextInfo> InfoWithBuffers(int32_t firstSize, int32_t secondSize, int32_t used = 4)
    {
        // Sizes count characters, and each character takes four vertices, so sizes 1 and 2 give
        // vertex arrays of 4 and 8. The default of 4 used vertices is one character's quad.
        m_Info = ScriptRuntime::New<RichTextInfo>();
        m_Info->meshInfo = ScriptRuntime::NewArray<RichMeshInfo>(2);
        (*m_Info->meshInfo)[0] = RichMeshInfo::New(nullptr, firstSize);
        (*m_Info->meshInfo)[1] = RichMeshInfo::New(nullptr, secondSize);
        m_Info->materialCount = 2;
        for (RichMeshInfo& buffer : *m_Info->meshInfo)
        {
            // A count other than zero lets a test tell a buffer whose count was reset from one
            // that was left alone.
            buffer.vertexCount = used;
            Mark(buffer, 0.0f);
        }
        // Whatever building the buffers recorded is dropped, so a test sees only the calls made by
        // the method it runs.
        m_Uploads.clear();
        return m_Info;
    }
    // Writes a different value into each vertex and each channel. Marks start at 1, so a zeroed
    // position can't pass for a marked one: vertex 0 gets 1 and vertex 3 gets 4, or 101 and 104
    // with an offset of 100. The mark sits in x of uv0 but in y of uv2, which would show the two
    // channels being swapped.
    static void Mark(RichMeshInfo& buffer, float offset)
    {
        for (int32_t v = 0; v < buffer.vertices->Length(); ++v)
        {
            const float mark = float(v + 1) + offset;
            (*buffer.vertices)[v] = Vector3{mark, 0.0f, 0.0f};
            (*buffer.uv0)[v] = Vector2{mark, 1.0f};
            (*buffer.uv2)[v] = Vector2{2.0f, mark};
            (*buffer.colors)[v] = Color32{uint8_t(v), 3, 4, 5};
        }
    }
    // Reads the x of the whole vertex array, not just the vertices in use, so leftovers behind
    // vertexCount are compared too.
    static std::vector<float> Positions(const RichMeshInfo& buffer)
    {
        std::vector<float> marks;
        for (int32_t v = 0; v < buffer.vertices->Length(); ++v)
            marks.push_back((*buffer.vertices)[v].x);
        return marks;
    }
    // The array is exactly as long as the text, with no terminator, so reads past the last unit
    // meet the runtime's bounds check.
    static Ref<ScriptRuntime::Array<char16_t>> Units(const std::u16string& text)
    {
        Ref<ScriptRuntime::Array<char16_t>> units = ScriptRuntime::NewArray<char16_t>(int32_t(text.size()));
        for (size_t i = 0; i < text.size(); ++i)
            (*units)[int32_t(i)] = text[i];
        return units;
    }

    Uploads m_Uploads;
    Ref<RecordingRichText> m_Owner;
    Ref<RichTextInfo> m_Info;
};

TEST_F(RichTextInfoTest, AFreshInfoHasItsFirstCapacitiesAndNoCounts)
{
    Ref<RichTextInfo> plain = ScriptRuntime::New<RichTextInfo>();
    Ref<RichTextInfo> owned = OwnedInfo();
    // The two constructors differ in word capacity (16 against 4) and in the number of materials
    // (0 against 1). The other capacities checked below are the same for both.
    const struct
    {
        const char* name;
        RichTextInfo* info;
        int32_t wordCapacity;
        int32_t materialCount;
    } cases[] = {{"parameterless", plain.Get(), 16, 0}, {"with an owner", owned.Get(), 4, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RichTextInfo& info = *c.info;
        EXPECT_EQ(info.characterInfo->Length(), 8);
        EXPECT_EQ(info.wordInfo->Length(), c.wordCapacity);
        // With no links the array is empty but not null, so code may ask for its length straight
        // away.
        ASSERT_NE(info.linkInfo.Get(), nullptr);
        EXPECT_EQ(info.linkInfo->Length(), 0);
        EXPECT_EQ(info.lineInfo->Length(), 2);
        EXPECT_EQ(info.pageInfo->Length(), 4);
        EXPECT_EQ(info.meshInfo->Length(), 1);
        // The snapshot array doesn't exist until CopyMeshInfoVertexData is first called.
        EXPECT_EQ(info.meshInfoCopy.Get(), nullptr);
        EXPECT_EQ(info.materialCount, c.materialCount);
        const int32_t counts[] = {info.characterCount, info.spriteCount, info.spaceCount, info.wordCount, info.linkCount, info.lineCount, info.pageCount};
        for (int32_t count : counts)
            EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(plain->textComponent.Get(), nullptr);
    EXPECT_EQ((*plain->meshInfo)[0].mesh.Get(), nullptr);
    EXPECT_EQ(owned->textComponent.Get(), m_Owner.Get());
    EXPECT_EQ((*owned->meshInfo)[0].mesh.Get(), m_Owner->m_mesh.Get());
    // The owner's buffer is only pointed at its mesh: nothing is sized or uploaded yet.
    EXPECT_EQ((*owned->meshInfo)[0].vertices.Get(), nullptr);
    // The one recorded call is the creation of the mesh in OwnedInfo.
    EXPECT_EQ(m_Uploads, (Uploads{"create"}));
}

TEST_F(RichTextInfoTest, AnOwnerIsRequired)
{
    // The typed null reference selects the constructor that takes an owner. Passing no argument
    // would select the parameterless one, which accepts having no component.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([] { ScriptRuntime::New<RichTextInfo>(Ref<RichTextBase>()); }), "System.NullReferenceException");
}

TEST_F(RichTextInfoTest, ClearingZeroesTheCountsAndKeepsTheRecords)
{
    // Sizes 2 and 3 give 8 and 12 vertices, of which 8 are marked as used in each buffer.
    Ref<RichTextInfo> info = InfoWithBuffers(2, 3, 8);
    (*info->characterInfo)[1].character = u'q';
    (*info->characterInfo)[1].xAdvance = 12.5f;
    (*info->lineInfo)[0].lastCharacterIndex = 5;
    // Each of the seven counts starts above zero, so one that Clear missed would fail the loop
    // below.
    info->characterCount = 2;
    info->spriteCount = 1;
    info->spaceCount = 3;
    info->wordCount = 1;
    info->linkCount = 4;
    info->lineCount = 1;
    info->pageCount = 1;

    info->Clear();
    const int32_t counts[] = {info->characterCount, info->spriteCount, info->spaceCount, info->wordCount, info->linkCount, info->lineCount, info->pageCount};
    for (int32_t count : counts)
        EXPECT_EQ(count, 0);
    // The material count describes the buffers, which survive a clear, so it must stay at 2.
    EXPECT_EQ(info->materialCount, 2);
    EXPECT_EQ((*info->meshInfo)[0].vertexCount, 0);
    EXPECT_EQ((*info->meshInfo)[1].vertexCount, 0);
    // Records and vertex data stay for the next layout to overwrite.
    EXPECT_EQ((*info->characterInfo)[1].character, u'q');
    EXPECT_EQ((*info->characterInfo)[1].xAdvance, 12.5f);
    EXPECT_EQ((*info->lineInfo)[0].lastCharacterIndex, 5);
    EXPECT_EQ((*info->meshInfo)[1].vertices->Length(), 12);
    // Index 11 is the last of the second buffer's twelve vertices and lies beyond the 8 in use.
    // Its mark of 12 shows that the data is untouched, not merely the array's length.
    EXPECT_EQ(Positions((*info->meshInfo)[1])[11], 12.0f);
    // Clearing changes the records' bookkeeping only; the engine's meshes hear nothing of it.
    EXPECT_TRUE(m_Uploads.empty());
}

TEST_F(RichTextInfoTest, ResettingLineRecordsCoversEveryAllocatedLine)
{
    Ref<RichTextInfo> info = ScriptRuntime::New<RichTextInfo>();
    // A wanted size of 3 is rounded up to 4 records. With lineCount at 1, three of them are
    // allocated but not counted, and the reset has to reach those as well.
    RichTextInfo::Resize(info->lineInfo, 3);
    ASSERT_EQ(info->lineInfo->Length(), 4);
    info->lineCount = 1;
    for (int32_t i = 0; i < 4; ++i)
    {
        RichLineInfo& line = (*info->lineInfo)[i];
        // The values follow the declaration order of RichLineInfo, so a field added or moved there
        // shifts them and the expectations below. The integers differ from one another, as do the
        // plain floats, so a kept field holding its neighbour's value would be noticed.
        line = RichLineInfo{7, 8, 9, 10, 11, 12, 13, 14, 15, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 2, {{1, 2}, {3, 4}}};
    }

    info->ResetLineRecords();
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const RichLineInfo& line = (*info->lineInfo)[i];
        // Reset: the counts, width and advance, and the vertical and horizontal bounds
        // opened wide for the layout to narrow.
        EXPECT_EQ(line.characterCount, 0);
        EXPECT_EQ(line.spaceCount, 0);
        EXPECT_EQ(line.wordCount, 0);
        EXPECT_EQ(line.noBreakSpaceCount, 0);
        EXPECT_EQ(line.width, 0.0f);
        EXPECT_EQ(line.maxAdvance, 0.0f);
        // The bounds start inverted so that the first real value replaces them: an ascender of 10
        // wins by maximum over -32767, and a descender of -3 wins by minimum over 32767. The
        // extents work the same way, with min starting high and max starting low.
        EXPECT_EQ(line.ascender, -32767.0f);
        EXPECT_EQ(line.descender, 32767.0f);
        EXPECT_EQ((std::vector<float>{line.lineExtents.min.x, line.lineExtents.min.y, line.lineExtents.max.x, line.lineExtents.max.y}),
                  (std::vector<float>{32767.0f, 32767.0f, -32767.0f, -32767.0f}));
        // Kept: everything else.
        EXPECT_EQ((std::vector<int32_t>{line.visibleCharacterCount, line.firstCharacterIndex, line.firstVisibleCharacterIndex, line.lastCharacterIndex,
                                        line.lastVisibleCharacterIndex, line.alignment}),
                  (std::vector<int32_t>{9, 12, 13, 14, 15, 2}));
        EXPECT_EQ((std::vector<float>{line.length, line.lineHeight, line.baseline, line.marginLeft}), (std::vector<float>{1.5f, 2.5f, 4.5f, 8.5f}));
    }

    // A missing array is no error: the reset makes one at the first capacity of 2 and opens its
    // records too.
    info->lineInfo = nullptr;
    info->ResetLineRecords();
    ASSERT_NE(info->lineInfo.Get(), nullptr);
    EXPECT_EQ(info->lineInfo->Length(), 2);
    EXPECT_EQ((*info->lineInfo)[1].descender, 32767.0f);
}

TEST_F(RichTextInfoTest, TheVertexSnapshotCopiesEveryBufferAndReusesItsArrays)
{
    // The buffers hold 4 and 8 vertices. Different lengths make sure that each snapshot entry is
    // sized from its own buffer.
    Ref<RichTextInfo> info = InfoWithBuffers(1, 2);
    Ref<ScriptRuntime::Array<RichMeshInfo>> copy = info->CopyMeshInfoVertexData();
    // The caller gets the very array that the text info keeps, so the next snapshot overwrites
    // what this one returned.
    ASSERT_EQ(copy.Get(), info->meshInfoCopy.Get());
    ASSERT_EQ(copy->Length(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        const RichMeshInfo& source = (*info->meshInfo)[i];
        const RichMeshInfo& snapshot = (*copy)[i];
        ASSERT_EQ(snapshot.vertices->Length(), source.vertices->Length());
        EXPECT_EQ(Positions(snapshot), Positions(source));
        // The last vertex stands for its channel: a copy that stopped early would leave it without
        // its mark.
        const int32_t last = source.vertices->Length() - 1;
        EXPECT_EQ((*snapshot.uv0)[last].x, (*source.uv0)[last].x);
        EXPECT_EQ((*snapshot.uv2)[last].y, (*source.uv2)[last].y);
        EXPECT_EQ((*snapshot.colors)[last].r, (*source.colors)[last].r);
        // Only vertex data is copied; the snapshot is no buffer of its own.
        EXPECT_EQ(snapshot.mesh.Get(), nullptr);
        EXPECT_EQ(snapshot.triangles.Get(), nullptr);
        // The snapshot needs arrays of its own; with shared ones, an animation written to the copy
        // would change the source it is restored from.
        EXPECT_NE(snapshot.vertices.Get(), source.vertices.Get());
    }

    // Changing the snapshot leaves the buffers alone.
    (*(*copy)[0].vertices)[0].x = -1.0f;
    EXPECT_EQ(Positions((*info->meshInfo)[0])[0], 1.0f);

    // Unchanged sizes: the same arrays, refreshed from the buffers.
    const void* firstVertices = (*copy)[0].vertices.Get();
    // Raw addresses serve as identities here: an equal address later means that the array was
    // reused.
    const void* secondColors = (*copy)[1].colors.Get();
    // The first buffer's marks go from 1..4 to 101..104 without a change of length, so the next
    // copy must refresh the contents while keeping the arrays.
    Mark((*info->meshInfo)[0], 100.0f);
    Ref<ScriptRuntime::Array<RichMeshInfo>> again = info->CopyMeshInfoVertexData();
    EXPECT_EQ(again.Get(), copy.Get());
    EXPECT_EQ((*again)[0].vertices.Get(), firstVertices);
    EXPECT_EQ((*again)[1].colors.Get(), secondColors);
    EXPECT_EQ(Positions((*again)[0]), Positions((*info->meshInfo)[0]));

    // A buffer that grew gets new arrays; the other keeps its own.
    (*info->meshInfo)[0].Resize(3);
    // The first buffer now has 3 * 4 = 12 vertices where its snapshot had 4, so that entry alone
    // needs new arrays. The outer array still has two entries and stays.
    again = info->CopyMeshInfoVertexData();
    EXPECT_EQ(again.Get(), copy.Get());
    EXPECT_NE((*again)[0].vertices.Get(), firstVertices);
    EXPECT_EQ((*again)[0].uv2->Length(), 12);
    EXPECT_EQ((*again)[1].colors.Get(), secondColors);

    // Another number of buffers makes a new snapshot.
    RichTextInfo::Resize(info->meshInfo, 3, false);
    // The buffer array was resized without blocks, giving exactly three entries; block sizing
    // would have made four. The first two buffers were carried over and the third is an empty
    // record with null arrays.
    again = info->CopyMeshInfoVertexData();
    // The old snapshot is still held by copy, so a different address does mean a different array.
    EXPECT_NE(again.Get(), copy.Get());
    ASSERT_EQ(again->Length(), 3);
    EXPECT_EQ((*again)[1].vertices->Length(), 8);
    // A buffer that was never sized copies as an empty one.
    EXPECT_EQ((*again)[2].vertices->Length(), 0);
    EXPECT_EQ((*again)[2].colors->Length(), 0);
}

TEST_F(RichTextInfoTest, BufferResetsReachEveryBuffer)
{
    // The last three columns are the expected state: the vertices in use in both buffers, the
    // length of the second buffer's vertex array, and the mesh calls in order. A vertex count of 4
    // means that the reset left it as InfoWithBuffers set it.
    const struct
    {
        const char* name;
        void (*reset)(RichTextInfo&);
        int32_t vertexCount;
        int32_t vertices;
        // The number after a colon is the length passed on, so "positions:4" followed by
        // "positions:8" shows the first buffer handled before the second. The bounds are recorded
        // even when the upload is turned off.
        Uploads uploads;
    } cases[] = {
        {"reset all mesh buffers", [](RichTextInfo& info) { info.ResetAllMeshBuffers(); }, 0, 8, {"positions:4", "bounds", "positions:8", "bounds"}},
        {"reset without upload", [](RichTextInfo& info) { info.ResetMeshBuffers(false); }, 0, 8, {"bounds", "bounds"}},
        {"clear all vertices", [](RichTextInfo& info) { info.ClearAllVertices(); }, 4, 8, {}},
        {"reset all mesh info", [](RichTextInfo& info) { info.ResetAllMeshInfo(true); }, 4, 0, {"triangles:0", "positions:0", "normals:0", "tangents:0", "triangles:0", "positions:0", "normals:0", "tangents:0"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from newly marked buffers and an empty call list, so no case sees the
        // effect of the one before.
        Ref<RichTextInfo> info = InfoWithBuffers(1, 2);
        c.reset(*info);
        EXPECT_EQ(m_Uploads, c.uploads);
        const RichMeshInfo& second = (*info->meshInfo)[1];
        EXPECT_EQ((*info->meshInfo)[0].vertexCount, c.vertexCount);
        EXPECT_EQ(second.vertexCount, c.vertexCount);
        ASSERT_EQ(second.vertices->Length(), c.vertices);
        // The marks were all above zero, so the zeros must come from the reset. For the case that
        // shrinks the buffers to nothing, the expected list is empty.
        EXPECT_EQ(Positions(second), std::vector<float>(size_t(c.vertices), 0.0f));
    }
}

TEST_F(RichTextInfoTest, LinkIdTextGrowsOnlyWhenTooShort)
{
    const struct
    {
        // The existing length decides the outcome: 2 is too short for 3 units and is replaced,
        // while 3 and 6 are kept. A missing array is made even for a length of 0, so the id text
        // is never null after the call.
        int32_t existing;  // -1: none yet
        int32_t length;
        int32_t resultLength;
        bool replaced;
    } cases[] = {{-1, 3, 3, true}, {2, 3, 3, true}, {3, 3, 3, false}, {6, 3, 6, false}, {-1, 0, 0, true}};
    // The id begins at index 7, after the six units of the tag up to the equals sign and the
    // opening quote, and its closing quote is at index 10.
    Ref<ScriptRuntime::Array<char16_t>> source = Units(u"<link=\"abc\">");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.existing);
        RichLinkInfo link{};
        // The filler differs from every letter of the id, so leftover filler can't pass for copied
        // text.
        if (c.existing >= 0)
            link.linkID = Units(std::u16string(size_t(c.existing), u'z'));
        const void* before = link.linkID.Get();
        link.SetLinkIdText(source, 7, c.length);
        ASSERT_NE(link.linkID.Get(), nullptr);
        EXPECT_EQ(link.linkID->Length(), c.resultLength);
        EXPECT_EQ(link.linkID.Get() != before, c.replaced);
        if (c.length == 3)
        {
            // Only the first three units are compared. In the case with an existing length of 6,
            // the array is longer than the id, so its length doesn't tell how long the id is;
            // linkIdLength does.
            EXPECT_EQ(std::u16string(link.linkID->begin(), link.linkID->begin() + 3), u"abc");
        }
    }

    RichLinkInfo link{};
    // The source has 12 units, so reading three from index 10 needs indices 10, 11 and 12, and the
    // last one is out of range.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { link.SetLinkIdText(source, 10, 3); }), "System.IndexOutOfRangeException");
}

TEST_F(RichTextInfoTest, LinkTextsReadTheIdAndTheOwnersCharacters)
{
    Ref<RichTextInfo> info = OwnedInfo();
    const std::u16string laidOut = u"go here";
    RichTextInfo::Resize(info->characterInfo, int32_t(laidOut.size()));
    for (size_t i = 0; i < laidOut.size(); ++i)
        (*info->characterInfo)[int32_t(i)].character = laidOut[i];
    // Seven characters are in use while the array holds eight records, since resizing rounds 7 up
    // to 8.
    info->characterCount = int32_t(laidOut.size());

    RichLinkInfo link{};
    link.SetLinkIdText(Units(u"shopping"), 0, 8);
    // The array holds all eight units but the link claims four, so the id read back below is
    // "shop" and not "shopping".
    link.linkIdLength = 4;
    link.linkTextFirstCharacterIndex = 3;
    link.linkTextLength = 4;
    // A link of no component has no id text.
    EXPECT_EQ(link.GetLinkIdText()->ToUtf8(), "");

    link.textComponent = Ref<RichTextBase>(m_Owner.Get());
    EXPECT_EQ(link.GetLinkIdText()->ToUtf8(), "shop");
    // The range counts character records: "go here" has its h at record 3, and four records from
    // there spell "here".
    EXPECT_EQ(link.GetLinkedText()->ToUtf8(), "here");
    link.linkTextFirstCharacterIndex = 0;
    link.linkTextLength = 2;
    EXPECT_EQ(link.GetLinkedText()->ToUtf8(), "go");
    // An empty range gives an empty string and no error.
    link.linkTextLength = 0;
    EXPECT_EQ(link.GetLinkedText()->ToUtf8(), "");

    // A length past the id text raises the runtime's index error.
    link.linkIdLength = 9;
    // The id array has eight units, so a claimed length of 9 runs one past its end.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { link.GetLinkIdText(); }), "System.IndexOutOfRangeException");
    // The range starts at record 0, and nine records are more than the eight allocated.
    link.linkTextLength = 9;
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { link.GetLinkedText(); }), "System.IndexOutOfRangeException");
}

TEST_F(RichTextInfoTest, TheCollectorSeesTheRecordsReferences)
{
    // An element only a character record holds lives as long as the text info; the
    // component, its text info and a word record naming it form a cycle a collection
    // reclaims once nothing else holds them.
    Ref<RichTextInfo> info = OwnedInfo();
    (*info->wordInfo)[0].textComponent = Ref<RichTextBase>(m_Owner.Get());
    (*info->characterInfo)[0].textElement = ScriptRuntime::New<RichCharacterEntry>(uint32_t('a'), uint32_t(1));
    // Weak handles let the test watch both objects without keeping them alive, which an ordinary
    // reference would do.
    const uint32_t ownerHandle = ScriptRuntime::NewWeakHandle(m_Owner.Get());
    const uint32_t elementHandle = ScriptRuntime::NewWeakHandle((*info->characterInfo)[0].textElement.Get());

    ScriptRuntime::CollectGarbage();
    // The only path to the element goes from the text info through its character array into a
    // record's field, so the collector must trace references inside records held by value.
    EXPECT_NE(ScriptRuntime::GetHandleTarget(elementHandle), nullptr);

    // All three references have to go; any one left would keep the whole cycle reachable.
    info = nullptr;
    m_Info = nullptr;
    m_Owner = nullptr;
    // Dropping the last outside reference frees nothing by itself. The owner is still there until
    // a collection runs, which shows that the next step is what reclaims it.
    EXPECT_NE(ScriptRuntime::GetHandleTarget(ownerHandle), nullptr);
    ScriptRuntime::CollectGarbage();
    EXPECT_EQ(ScriptRuntime::GetHandleTarget(ownerHandle), nullptr);
    // The element goes in the same collection, as the records that held it became unreachable with
    // the text info.
    EXPECT_EQ(ScriptRuntime::GetHandleTarget(elementHandle), nullptr);
    // A handle outlives its target, so both are released here even though they now yield null.
    ScriptRuntime::FreeHandle(ownerHandle);
    ScriptRuntime::FreeHandle(elementHandle);
}
} // namespace
} // namespace RichText

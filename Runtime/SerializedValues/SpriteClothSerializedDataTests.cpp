/*
 * Tests the serialized sprite and cloth data against bytes laid out by hand, so that a mistake
 * shared by a write and its read still shows. The sprite sample exists in matching forms: an
 * object, its bytes, a type tree and a set of expectations, and a change to one has to be made in
 * the others. Cloth has bytes alone and is read in both byte orders. Further tests put huge
 * element counts into the bytes and expect the fast reads to fail without growing the arrays.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ClothSerializedData.h"
#include "Runtime/SerializedValues/SpriteSerializedData.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// Bytes written straight from the layout tables, independent of the transfers.
struct Bytes
{
    explicit Bytes(bool bigEndian = false) : big(bigEndian) {}
    // Appends one value, with its bytes reversed if big is set. On a little-endian machine the U32
    // value 1 becomes 1, 0, 0, 0, or 0, 0, 0, 1 when big. Callers must pass one value at a time,
    // because a block of several would be reversed as a whole.
    void Raw(const void* value, size_t size)
    {
        const uint8_t* in = static_cast<const uint8_t*>(value);
        for (size_t i = 0; i < size; ++i)
            data.push_back(in[big ? size - 1 - i : i]);
    }
    void U32(uint32_t value) { Raw(&value, 4); }
    void I32(int32_t value) { Raw(&value, 4); }
    void I64(int64_t value) { Raw(&value, 8); }
    void F(float value) { Raw(&value, 4); }
    void Floats(std::initializer_list<float> values)
    {
        for (float value : values)
            F(value);
    }
    void U8(uint8_t value) { data.push_back(value); }
    // Stores the length without the terminating zero, then the characters, which are not reversed,
    // then padding: "ab" takes 4 + 2 + 2 = 8 bytes.
    void Text(const char* text)
    {
        I32(static_cast<int32_t>(std::strlen(text)));
        for (const char* c = text; *c != '\0'; ++c)
            data.push_back(static_cast<uint8_t>(*c));
        Pad();
    }
    // A reference takes 12 bytes: a 4-byte number, then an 8-byte one that is 0 here. They line up
    // with m_FileID and m_PathID in the described tree.
    void Reference(int32_t instanceID)
    {
        I32(instanceID);
        I64(0);
    }
    // Pads to a multiple of 4 counted from the start of data, and adds nothing if the size already
    // is one.
    void Pad()
    {
        while (data.size() % 4 != 0)
            data.push_back(0);
    }
    std::vector<uint8_t> data;
    bool big;
};

// Stands in for the sprite module's render data: one word and one byte.
class TestRenderData : public SpriteRenderDataTransfer
{
public:
    void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name) override
    {
        if (transfer.BeginField(name, "SpriteRenderData", nullptr, true) == kFieldAbsent)
            return;
        transfer.TransferBasic(word, "m_Word", "unsigned int");
        transfer.TransferBasic(byte, "m_Byte", "UInt8");
        transfer.EndField();
    }
    // Reads 5 bytes and does not align. The sample has three zero bytes after them, so the
    // alignment has to come from the sprite's own transfer.
    void TransferFastRead(StreamReadTransfer& transfer) override
    {
        word = transfer.Read<uint32_t>();
        byte = transfer.Read<uint8_t>();
    }
    void TransferWrite(StreamWriteTransfer& transfer) const override
    {
        transfer.Write<uint32_t>(word);
        transfer.Write<uint8_t>(byte);
    }
    void SetRuntimeStateFlags() override { ++flagsSet; }

    uint32_t word = 0;
    uint8_t byte = 0;
    // Counts the calls, so the tests can tell one refresh from none or several.
    int flagsSet = 0;
};

// The rectangle, offset and border count from 1 to 10, so a swap among them shows in the byte
// comparison. The eight bytes of m_RenderDataKeyID all differ, which exposes a wrong byte order.
SpriteSerializedData SampleSprite()
{
    SpriteSerializedData sprite;
    sprite.m_Rect = Rectf(1, 2, 3, 4);
    sprite.m_Offset = Vector2f(5, 6);
    sprite.m_Border = Vector4f(7, 8, 9, 10);
    sprite.m_PixelsToUnits = 100;
    sprite.m_Pivot = Vector2f(0.5f, 0.25f);
    sprite.m_Extrude = 1;
    sprite.m_IsPolygon = true;
    sprite.m_RenderDataKeyGUID = GUID(11, 12, 13, 14);
    sprite.m_RenderDataKeyID = 0x1122334455667788LL;
    sprite.m_AtlasTags.push_back(core::string("ab"));
    sprite.m_SpriteAtlas = 42;
    dynamic_array<Vector2f> outline;
    outline.push_back(Vector2f(-1, -2));
    outline.push_back(Vector2f(3, 4));
    sprite.m_PhysicsShape.push_back(outline);
    SpriteBone bone;
    bone.name = "root";
    bone.position = Vector3f(1, 2, 3);
    bone.rotation = Quaternionf(0, 0, 0, 1);
    bone.length = 2;
    bone.parentId = -1;
    sprite.m_Bones.push_back(bone);
    return sprite;
}

// The 188 bytes that SampleSprite must produce together with the render data set by the test. The
// fixed part runs to byte 84: 40 bytes of floats, 4 and 8 for m_PixelsToUnits and m_Pivot, 4 for
// m_Extrude, 4 for the padded flag, 16 for the GUID and 8 for the key ID.
std::vector<uint8_t> SampleSpriteBytes()
{
    Bytes b;
    b.Floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}); // m_Rect, m_Offset, m_Border
    b.F(100);
    b.Floats({0.5f, 0.25f});
    b.U32(1);
    b.U8(1); // m_IsPolygon, then three zero bytes
    b.Pad();
    for (uint32_t word : {11u, 12u, 13u, 14u})
        b.U32(word);
    b.I64(0x1122334455667788LL);
    b.I32(1);
    b.Text("ab");
    b.Reference(42);
    b.U32(0xABCD1234u); // render data: a word and a byte, then alignment
    b.U8(7);
    b.Pad();
    b.I32(1); // one outline of two points
    b.I32(2);
    b.Floats({-1, -2, 3, 4});
    b.I32(1); // one bone: "root" needs no padding, then 36 bytes of numbers
    b.Text("root");
    b.Floats({1, 2, 3, 0, 0, 0, 1, 2});
    b.I32(-1);
    return b.data;
}

// A failed ASSERT leaves this function at once, which keeps the element accesses after it in
// range, but the calling test carries on.
void ExpectSample(const SpriteSerializedData& sprite)
{
    EXPECT_EQ(Rectf(1, 2, 3, 4), sprite.m_Rect);
    EXPECT_EQ(6.0f, sprite.m_Offset.y);
    EXPECT_EQ(10.0f, sprite.m_Border.w);
    EXPECT_EQ(100.0f, sprite.m_PixelsToUnits);
    EXPECT_EQ(0.25f, sprite.m_Pivot.y);
    EXPECT_EQ(1u, sprite.m_Extrude);
    EXPECT_TRUE(sprite.m_IsPolygon);
    EXPECT_EQ(GUID(11, 12, 13, 14), sprite.m_RenderDataKeyGUID);
    EXPECT_EQ(0x1122334455667788LL, sprite.m_RenderDataKeyID);
    ASSERT_EQ(1u, sprite.m_AtlasTags.size());
    EXPECT_EQ(core::string("ab"), sprite.m_AtlasTags[0]);
    EXPECT_EQ(42, sprite.m_SpriteAtlas);
    ASSERT_EQ(1u, sprite.m_PhysicsShape.size());
    ASSERT_EQ(2u, sprite.m_PhysicsShape[0].size());
    EXPECT_EQ(4.0f, sprite.m_PhysicsShape[0][1].y);
    ASSERT_EQ(1u, sprite.m_Bones.size());
    EXPECT_EQ(core::string("root"), sprite.m_Bones[0].name);
    EXPECT_EQ(1.0f, sprite.m_Bones[0].rotation.w);
    EXPECT_EQ(-1, sprite.m_Bones[0].parentId);
}

// The stored layout of the sprite fields, as the sprite module describes them.
void DescribeStoredSprite(TypeTree& tree, const SpriteSerializedData& sprite)
{
    // The fields must follow the order of SampleSpriteBytes, since the checked read finds its
    // bytes through this tree.
    TypeTreeTransfer build(tree, 0);
    build.BeginField("Base", "Sprite", nullptr, 0);
    TransferTypeTree(build, "m_Rect", sprite.m_Rect);
    TransferTypeTree(build, "m_Offset", sprite.m_Offset);
    TransferTypeTree(build, "m_Border", sprite.m_Border);
    build.TransferBasic("m_PixelsToUnits", "float", nullptr, 4);
    TransferTypeTree(build, "m_Pivot", sprite.m_Pivot);
    build.TransferBasic("m_Extrude", "unsigned int", nullptr, 4);
    build.TransferBasic("m_IsPolygon", "bool", nullptr, 1);
    // Covers the three padding bytes after the flag; without it, the GUID would be looked for at
    // byte 57 instead of 60.
    build.Align();
    build.BeginField("m_RenderDataKey", "pair", nullptr, 0);
    TransferTypeTree(build, "first", sprite.m_RenderDataKeyGUID);
    build.TransferBasic("second", "SInt64", nullptr, 8);
    build.EndField();
    build.BeginField("m_AtlasTags", "vector", nullptr, 0);
    build.BeginArray("Array", "Array", nullptr, 0);
    build.TransferString("data", nullptr);
    build.EndArray();
    build.Align();
    build.EndField();
    build.BeginField("m_SpriteAtlas", "PPtr<SpriteAtlas>", nullptr, 0);
    build.TransferBasic("m_FileID", "int", nullptr, 4);
    build.TransferBasic("m_PathID", "SInt64", nullptr, 8);
    build.EndField();
    build.BeginField("m_RD", "SpriteRenderData", nullptr, 0);
    build.TransferBasic("m_Word", "unsigned int", nullptr, 4);
    build.TransferBasic("m_Byte", "UInt8", nullptr, 1);
    // The padding after the byte is part of the described m_RD record, which is why the checked
    // read of TestRenderData has no Align of its own.
    build.Align();
    build.EndField();
    build.BeginField("m_PhysicsShape", "vector", nullptr, 0);
    build.BeginArray("Array", "Array", nullptr, 0);
    TransferArrayTypeTree_Vector2f(build, "data", 0);
    build.EndArray();
    build.Align();
    build.EndField();
    TransferArrayTypeTree_SpriteBone(build, "m_Bones", 0);
    build.EndField();
}
} // namespace

TEST(SpriteSerializedData, WriteMatchesTheLayoutTableAndFastReadsBack)
{
    const SpriteSerializedData sprite = SampleSprite();
    TestRenderData renderData;
    renderData.word = 0xABCD1234u;
    renderData.byte = 7;
    StreamWriteTransfer writer;
    sprite.TransferWrite(writer, renderData);
    const std::vector<uint8_t> expected = SampleSpriteBytes();
    const std::vector<unsigned char>& written = writer.GetData();
    ASSERT_EQ(expected.size(), written.size());
    EXPECT_EQ(0, std::memcmp(expected.data(), written.data(), expected.size()));
    // Bytes 56 to 59 are m_IsPolygon and its padding, which must be written as zeros.
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0}), std::vector<uint8_t>(written.begin() + 56, written.begin() + 60));

    struct Case { int options; int flagsSet; };
    const Case cases[] = {{0, 0}, {kCopyIntoClone, 1}, {kCopyIntoClone | 0x10, 0}};
    for (const Case& c : cases)
    {
        StreamReadTransfer reader(expected.data(), expected.size(), c.options);
        SpriteSerializedData back;
        TestRenderData backRenderData;
        back.TransferFastRead(reader, backRenderData);
        ExpectSample(back);
        EXPECT_EQ(0xABCD1234u, backRenderData.word);
        // The whole sample must be consumed, so bytes left over at the end fail here even if the
        // values look right.
        EXPECT_EQ(expected.size(), reader.GetPosition());
        EXPECT_FALSE(reader.HasFailed());
        // Only a read under exactly the clone option refreshes the render data.
        EXPECT_EQ(c.options == kCopyIntoClone ? 1 : 0, backRenderData.flagsSet) << c.options;
    }
}

TEST(SpriteSerializedData, CheckedReadFindsEveryFieldAndKeepsAbsentOnes)
{
    // The converters are registered outside the objects of this test, so ClearTypeConverters at
    // the end keeps them from reaching the tests that follow.
    RegisterBuiltinTypeConverters();
    const SpriteSerializedData sample = SampleSprite();
    TypeTree tree;
    DescribeStoredSprite(tree, sample);
    const std::vector<uint8_t> data = SampleSpriteBytes();
    const dynamic_array<uint8_t> bytes(data.begin(), data.end());
    for (int options : {0, static_cast<int>(kCopyIntoClone)})
    {
        MemoryCacheReader provider(bytes);
        CheckedReadTransfer transfer;
        transfer.Init(provider, tree.Root(), 0, bytes.size(), options);
        SpriteSerializedData sprite;
        TestRenderData renderData;
        transfer.BeginField("Base", "Sprite", nullptr, false);
        sprite.TransferCheckedRead(transfer, renderData);
        transfer.EndField();
        ExpectSample(sprite);
        EXPECT_EQ(7u, renderData.byte);
        EXPECT_EQ(options == kCopyIntoClone ? 1 : 0, renderData.flagsSet);
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
        transfer.GetCachedReader().End();
    }

    // A stored sprite with nothing but its rectangle keeps every other field.
    TypeTree rectOnly;
    {
        TypeTreeTransfer build(rectOnly, 0);
        build.BeginField("Base", "Sprite", nullptr, 0);
        TransferTypeTree(build, "m_Rect", sample.m_Rect);
        build.EndField();
    }
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    // 16 bytes are the four floats of the rectangle. The provider still holds the full sample, but
    // the object is said to end there.
    transfer.Init(provider, rectOnly.Root(), 0, 16, 0);
    // Starting from the sample with a default rectangle lets ExpectSample prove two things: m_Rect
    // came from the bytes, and the other fields were left alone.
    SpriteSerializedData sprite = sample;
    sprite.m_Rect = Rectf();
    TestRenderData renderData;
    renderData.word = 5;
    transfer.BeginField("Base", "Sprite", nullptr, false);
    sprite.TransferCheckedRead(transfer, renderData);
    transfer.EndField();
    ExpectSample(sprite);
    EXPECT_EQ(5u, renderData.word);
    transfer.GetCachedReader().End();
    ClearTypeConverters();
}

TEST(SpriteSerializedData, CraftedCountsFailWithoutGrowing)
{
    // Offsets in the sample: the tag count at 84, the outline count at 116.
    for (size_t offset : {size_t(84), size_t(116)})
    {
        // From 84 the tag count takes 4 bytes, "ab" 8, the atlas reference 12 and the padded
        // render data 8, which puts the outline count at 116.
        std::vector<uint8_t> data = SampleSpriteBytes();
        // The largest int32_t, so the count is positive and has to be refused for its size, not
        // its sign.
        const int32_t crafted = 0x7FFFFFFF;
        std::memcpy(data.data() + offset, &crafted, 4);
        StreamReadTransfer reader(data.data(), data.size());
        LogCapture capture;
        SpriteSerializedData sprite;
        TestRenderData renderData;
        sprite.TransferFastRead(reader, renderData);
        EXPECT_TRUE(reader.HasFailed()) << offset;
        // At offset 116 the one tag has already been read when the outline count fails, so a size
        // of 1 is allowed.
        EXPECT_LE(sprite.m_AtlasTags.size(), 1u);
        EXPECT_LE(sprite.m_PhysicsShape.size(), 1u);
    }
}

namespace
{
// The cloth layout, 176 bytes in all. The scalars before the first count take 68 bytes, the
// coefficients 4 + 2 * 8 and the capsule colliders 4 + 12, which puts the first three counts at
// 68, 88 and 104. A field added here moves the offsets that the crafted count test overwrites.
std::vector<uint8_t> SampleClothBytes(bool big)
{
    Bytes b(big);
    b.Floats({0.5f, 0.25f}); // stretching, bending
    b.U8(1);                 // tethers
    b.U8(0);                 // gravity
    b.Pad();
    b.F(0.125f);             // damping
    b.Floats({1, 2, 3, 4, 5, 6});
    b.Floats({7, 8, 9, 10}); // velocity and acceleration scales, friction, mass scale
    b.U8(0);
    b.U8(1);
    b.Pad();
    b.Floats({120, 0.1f});   // solver frequency, sleep threshold
    b.I32(2);                // coefficients
    b.Floats({1.5f, 2.5f, 3.5f, 4.5f});
    b.I32(1);                // capsule colliders
    b.Reference(17);
    b.I32(1);                // sphere pairs
    b.Reference(21);
    b.Reference(22);
    b.Floats({0.75f, 0.2f}); // self collision distance and stiffness
    b.I32(3);
    for (uint32_t index : {4u, 5u, 6u})
        b.U32(index);
    // One weight of three floats, then an empty index array, which is stored as a count of 0 and
    // nothing else.
    b.I32(1);
    b.Floats({0.2f, 0.3f, 0.5f});
    b.I32(0);
    return b.data;
}
} // namespace

TEST(ClothSerializedData, FastReadOfTheLayoutTableInBothByteOrders)
{
    for (bool big : {false, true})
    {
        const std::vector<uint8_t> data = SampleClothBytes(big);
        // On a little-endian machine Raw has reversed the numbers of the big sample, and
        // kSwapEndianess makes the reader turn them back. The flags are single bytes and read the
        // same either way.
        StreamReadTransfer reader(data.data(), data.size(), big ? kSwapEndianess : 0);
        ClothSerializedData cloth;
        ASSERT_TRUE(cloth.TransferFastRead(reader)) << big;
        EXPECT_EQ(data.size(), reader.GetPosition());
        EXPECT_EQ(0.25f, cloth.m_BendingStiffness);
        EXPECT_TRUE(cloth.m_UseTethers);
        EXPECT_FALSE(cloth.m_UseGravity);
        EXPECT_EQ(0.125f, cloth.m_Damping);
        EXPECT_EQ(6.0f, cloth.m_RandomAcceleration.z);
        EXPECT_EQ(10.0f, cloth.m_CollisionMassScale);
        EXPECT_TRUE(cloth.m_UseVirtualParticles);
        EXPECT_EQ(120.0f, cloth.m_SolverFrequency);
        ASSERT_EQ(2u, cloth.m_Coefficients.size());
        EXPECT_EQ(3.5f, cloth.m_Coefficients[1].maxDistance);
        EXPECT_EQ(4.5f, cloth.m_Coefficients[1].collisionSphereDistance);
        ASSERT_EQ(1u, cloth.m_CapsuleColliders.size());
        EXPECT_EQ(17, cloth.m_CapsuleColliders[0]);
        ASSERT_EQ(1u, cloth.m_SphereColliders.size());
        EXPECT_EQ(22, cloth.m_SphereColliders[0].second);
        EXPECT_EQ(0.75f, cloth.m_SelfCollisionDistance);
        EXPECT_EQ((std::vector<uint32_t>{4, 5, 6}),
                  std::vector<uint32_t>(cloth.m_SelfAndInterCollisionIndices.begin(), cloth.m_SelfAndInterCollisionIndices.end()));
        ASSERT_EQ(1u, cloth.m_VirtualParticleWeights.size());
        EXPECT_EQ(0.5f, cloth.m_VirtualParticleWeights[0].z);
        EXPECT_TRUE(cloth.m_VirtualParticleIndices.empty());
    }
}

TEST(ClothSerializedData, CraftedCountsFailBeforeAnyResize)
{
    // The coefficient count sits at 68, the capsule count at 88, the pair count at 104.
    for (size_t offset : {size_t(68), size_t(88), size_t(104)})
    {
        std::vector<uint8_t> data = SampleClothBytes(false);
        // 268435456 elements: at 8 bytes per coefficient that is 2 GiB and at 24 per sphere pair 6
        // GiB, while the sample has 176 bytes. Both products are too large for a signed 32-bit
        // size.
        const int32_t crafted = 0x10000000;
        std::memcpy(data.data() + offset, &crafted, 4);
        StreamReadTransfer reader(data.data(), data.size());
        LogCapture capture;
        ClothSerializedData cloth;
        EXPECT_FALSE(cloth.TransferFastRead(reader)) << offset;
        EXPECT_TRUE(reader.HasFailed());
        // The limits are the sizes in the intact sample, because arrays stored before the crafted
        // count are still read.
        EXPECT_LE(cloth.m_Coefficients.size(), 2u);
        EXPECT_LE(cloth.m_CapsuleColliders.size(), 1u);
        EXPECT_TRUE(cloth.m_SphereColliders.empty() || cloth.m_SphereColliders.size() == 1u);
    }
}

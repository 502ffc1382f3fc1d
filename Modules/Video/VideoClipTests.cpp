#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Modules/Video/VideoClip.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
class VideoClipTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterVideoClipClass(); }

    VideoClip* MakeFilledClip()
    {
        VideoClip* clip = NewObject<VideoClip>();
        clip->m_Format = 4;
        clip->m_ProxyWidth = 64;
        clip->m_ProxyHeight = 36;
        clip->m_FrameCount = 251;
        clip->m_FrameRate = 25.0;
        clip->m_OriginalPath = "Assets/intro.webm";
        clip->m_Width = 640;
        clip->m_Height = 360;
        clip->m_HasSplitAlpha = true;
        clip->m_PixelAspecRatioNum = 4;
        clip->m_PixelAspecRatioDen = 3;
        clip->m_AudioChannelCount.push_back(2);
        clip->m_AudioChannelCount.push_back(1);
        clip->m_AudioSampleRate.push_back(48000);
        clip->m_AudioSampleRate.push_back(22050);
        clip->m_AudioLanguage.push_back("en");
        clip->m_AudioLanguage.push_back("fra");
        clip->m_ExternalResources.m_Source = "archive:/sharedassets0.resource";
        clip->m_ExternalResources.m_Offset = 0x0102030405060708ull;
        clip->m_ExternalResources.m_Size = 4096;
        return clip;
    }

    static void ExpectSameFields(const VideoClip& expected, const VideoClip& actual)
    {
        EXPECT_EQ(expected.m_Format, actual.m_Format);
        EXPECT_EQ(expected.m_ProxyWidth, actual.m_ProxyWidth);
        EXPECT_EQ(expected.m_ProxyHeight, actual.m_ProxyHeight);
        EXPECT_EQ(expected.m_FrameCount, actual.m_FrameCount);
        EXPECT_EQ(expected.m_FrameRate, actual.m_FrameRate);
        EXPECT_EQ(expected.m_OriginalPath, actual.m_OriginalPath);
        EXPECT_EQ(expected.m_Width, actual.m_Width);
        EXPECT_EQ(expected.m_Height, actual.m_Height);
        EXPECT_EQ(expected.m_HasSplitAlpha, actual.m_HasSplitAlpha);
        EXPECT_EQ(expected.m_PixelAspecRatioNum, actual.m_PixelAspecRatioNum);
        EXPECT_EQ(expected.m_PixelAspecRatioDen, actual.m_PixelAspecRatioDen);
        ASSERT_EQ(expected.m_AudioChannelCount.size(), actual.m_AudioChannelCount.size());
        for (size_t i = 0; i < expected.m_AudioChannelCount.size(); ++i)
            EXPECT_EQ(expected.m_AudioChannelCount[i], actual.m_AudioChannelCount[i]);
        ASSERT_EQ(expected.m_AudioSampleRate.size(), actual.m_AudioSampleRate.size());
        for (size_t i = 0; i < expected.m_AudioSampleRate.size(); ++i)
            EXPECT_EQ(expected.m_AudioSampleRate[i], actual.m_AudioSampleRate[i]);
        EXPECT_EQ(expected.m_AudioLanguage, actual.m_AudioLanguage);
        EXPECT_EQ(expected.m_ExternalResources, actual.m_ExternalResources);
    }

    static dynamic_array<uint8_t> Write(VideoClip& clip, int options)
    {
        StreamWriteTransfer writer(options);
        clip.WriteToStream(writer);
        return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
    }
};

template<typename T>
T ReadAt(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}
} // namespace

TEST_F(VideoClipTest, IsKnownByItsStoredTypeIDAndStartsUnrecognised)
{
    const TypeRecord* type = FindTypeByPersistentID(329);
    ASSERT_EQ(&VideoClip::s_Type, type);
    EXPECT_STREQ("VideoClip", type->className);
    EXPECT_EQ(NamedObject::GetTypeStatic(), type->base);
    VideoClip* clip = NewObject<VideoClip>();
    EXPECT_EQ(6, clip->m_Format);
    EXPECT_EQ(1u, clip->m_PixelAspecRatioNum);
    EXPECT_EQ(1u, clip->m_PixelAspecRatioDen);
    EXPECT_EQ(0u, clip->GetAudioTrackCount());
    Object::DestroyPersistentAware(clip);
}

TEST_F(VideoClipTest, TheStoredFormLaysOutItsFieldsInOrder)
{
    VideoClip* clip = MakeFilledClip();
    clip->m_AudioChannelCount.resize_uninitialized(1);
    clip->m_AudioSampleRate.resize_uninitialized(1);
    clip->m_AudioLanguage.resize(1);
    clip->m_OriginalPath = "a.webm";
    clip->m_ExternalResources.m_Source = "r";
    const dynamic_array<uint8_t> bytes = Write(*clip, 0);
    // Empty name (4), "a.webm" (4 + 6, padded to 12).
    EXPECT_EQ(6, ReadAt<int32_t>(bytes, 4));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 8, "a.webm", 6));
    EXPECT_EQ(64u, ReadAt<uint32_t>(bytes, 16));
    EXPECT_EQ(36u, ReadAt<uint32_t>(bytes, 20));
    EXPECT_EQ(640u, ReadAt<uint32_t>(bytes, 24));
    EXPECT_EQ(360u, ReadAt<uint32_t>(bytes, 28));
    EXPECT_EQ(4u, ReadAt<uint32_t>(bytes, 32));
    EXPECT_EQ(3u, ReadAt<uint32_t>(bytes, 36));
    EXPECT_EQ(25.0, ReadAt<double>(bytes, 40));
    EXPECT_EQ(251u, ReadAt<uint64_t>(bytes, 48));
    EXPECT_EQ(4, ReadAt<int32_t>(bytes, 56));
    EXPECT_EQ(1, ReadAt<int32_t>(bytes, 60));
    EXPECT_EQ(2, ReadAt<uint16_t>(bytes, 64));
    EXPECT_EQ(1, ReadAt<int32_t>(bytes, 68));
    EXPECT_EQ(48000u, ReadAt<uint32_t>(bytes, 72));
    EXPECT_EQ(1, ReadAt<int32_t>(bytes, 76));
    EXPECT_EQ(2, ReadAt<int32_t>(bytes, 80));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 84, "en", 2));
    EXPECT_EQ(1, ReadAt<int32_t>(bytes, 88));
    EXPECT_EQ('r', bytes[92]);
    EXPECT_EQ(0x0102030405060708ull, ReadAt<uint64_t>(bytes, 96));
    EXPECT_EQ(4096u, ReadAt<uint64_t>(bytes, 104));
    ASSERT_EQ(113u, bytes.size());
    EXPECT_EQ(1, bytes[112]);
    Object::DestroyPersistentAware(clip);
}

TEST_F(VideoClipTest, RoundTripsInBothByteOrders)
{
    VideoClip* clip = MakeFilledClip();
    for (int options : {0, int(kSwapEndianess)})
    {
        const dynamic_array<uint8_t> bytes = Write(*clip, options);
        VideoClip* copy = NewObject<VideoClip>();
        StreamReadTransfer reader(bytes.data(), bytes.size(), options);
        copy->ReadFromStream(reader);
        EXPECT_FALSE(reader.HasFailed());
        ExpectSameFields(*clip, *copy);
        Object::DestroyPersistentAware(copy);
    }
    // Big-endian bytes are the little-endian ones swapped.
    const dynamic_array<uint8_t> little = Write(*clip, 0);
    const dynamic_array<uint8_t> big = Write(*clip, kSwapEndianess);
    ASSERT_EQ(little.size(), big.size());
    EXPECT_EQ(640u, ReadAt<uint32_t>(little, 4 + 4 + 20 + 8));
    EXPECT_EQ(0x80020000u, ReadAt<uint32_t>(big, 4 + 4 + 20 + 8));
    Object::DestroyPersistentAware(clip);
}

TEST_F(VideoClipTest, ATypeTreeReadGivesTheSameClipAndMarksItsFields)
{
    VideoClip* clip = MakeFilledClip();
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0, clip, sizeof(VideoClip));
        build.BeginField("Base", "VideoClip", clip, 0);
        clip->BuildTypeTree(build);
        build.EndField();
    }
    for (int options : {0, int(kSwapEndianess)})
    {
        const dynamic_array<uint8_t> bytes = Write(*clip, options);
        VideoClip* copy = NewObject<VideoClip>();
        ASSERT_TRUE(ReadObjectChecked(*copy, tree, bytes, options));
        ExpectSameFields(*clip, *copy);
        Object::DestroyPersistentAware(copy);
    }
    struct Case
    {
        const char* path;
        uint32_t flag;
        int32_t byteSize;
    };
    const Case cases[] = {
        {"m_Format", 1, 4},          {"m_FrameRate", 1, 8},     {"m_FrameCount", 1, 8},
        {"Width", 1, 4},             {"m_AudioLanguage", 1, -1}, {"m_ExternalResources", 0, -1},
        {"m_ExternalResources/m_Offset", 1, 8}, {"m_HasSplitAlpha", 0, 1},
    };
    for (const Case& test : cases)
    {
        TypeTreeIterator node = tree.Root();
        std::string path = test.path;
        for (size_t slash; (slash = path.find('/')) != std::string::npos; path = path.substr(slash + 1))
            node = node.FindChildByPath(path.substr(0, slash).c_str());
        node = node.FindChildByPath(path.c_str());
        ASSERT_FALSE(node.IsNull()) << test.path;
        EXPECT_EQ(test.flag, node.GetNode().m_MetaFlag & 1u) << test.path;
        if (test.byteSize != -1)
        {
            EXPECT_EQ(test.byteSize, node.GetNode().m_ByteSize) << test.path;
        }
    }
    Object::DestroyPersistentAware(clip);
}

TEST_F(VideoClipTest, AClipWithoutAudioStoresThreeEmptyArrays)
{
    VideoClip* clip = NewObject<VideoClip>();
    const dynamic_array<uint8_t> bytes = Write(*clip, 0);
    // Name, path, six uint32, double, uint64, format: then three zero counts.
    const size_t arrays = 4 + 4 + 24 + 8 + 8 + 4;
    EXPECT_EQ(0, ReadAt<int32_t>(bytes, arrays));
    EXPECT_EQ(0, ReadAt<int32_t>(bytes, arrays + 4));
    EXPECT_EQ(0, ReadAt<int32_t>(bytes, arrays + 8));
    EXPECT_EQ(6, ReadAt<int32_t>(bytes, arrays - 4));
    VideoClip* copy = NewObject<VideoClip>();
    StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
    copy->ReadFromStream(reader);
    EXPECT_EQ(0u, copy->GetAudioTrackCount());
    EXPECT_TRUE(copy->m_AudioLanguage.empty());
    EXPECT_EQ(6, copy->m_Format);
    Object::DestroyPersistentAware(clip);
    Object::DestroyPersistentAware(copy);
}

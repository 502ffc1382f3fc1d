/*
 * Checks that the cache returns one declaration per layout, that the layout is kept unchanged, and
 * that the streams it uses are marked.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"

TEST(VertexDeclarationMetal, DeclarationsKeepTheirLayoutAndMarkTheStreamsTheyUse)
{
    VertexDeclarationCacheMetal cache;
    VertexChannelsInfo streamZero{};
    // The first number of a ChannelInfo is its stream. Channels 0 and 3 read stream 0, and channel
    // 4 in the second layout reads stream 2, so streams 1 and 3 stay unused in both.
    streamZero.channels[0] = ChannelInfo{0, 0, 0, 3};
    streamZero.channels[3] = ChannelInfo{0, 12, 2, 4};
    VertexChannelsInfo twoStreams = streamZero;
    twoStreams.channels[4] = ChannelInfo{2, 0, 0, 2};

    const struct
    {
        const VertexChannelsInfo* layout;
        bool streams[kMaxVertexStreams];
    } cases[] = {
        {&streamZero, {true, false, false, false}},
        {&twoStreams, {true, false, true, false}},
    };
    for (const auto& c : cases)
    {
        VertexDeclaration* declaration = cache.GetVertexDeclaration(*c.layout);
        ASSERT_NE(declaration, nullptr);
        EXPECT_EQ(cache.GetVertexDeclaration(*c.layout), declaration) << "one declaration per layout";
        EXPECT_EQ(static_cast<VertexDeclarationMetal*>(declaration)->GetChannels(), *c.layout);
        for (int stream = 0; stream < kMaxVertexStreams; ++stream)
            EXPECT_EQ(declaration->IsStreamUsed(stream), c.streams[stream]) << stream;
    }
    cache.DestroyVertexDeclaration(nullptr);
}

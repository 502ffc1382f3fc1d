/*
 * Tests the loading request by itself, without a loader or a delegate: how the scheme is cut from
 * a URL, and how pieces of data are copied, counted and given back. The test plays the delegate's
 * part by calling respondWithData directly.
 */
#include <gtest/gtest.h>

#include "Platform/AVFoundation/AVAssetResourceLoader.h"

namespace
{
using AVFoundation::AVAssetResourceLoadingRequest;

TEST(AVAssetResourceLoadingRequest, TheSchemeIsTheLettersBeforeTheSeparator)
{
    struct Case
    {
        const char* url;
        const char* scheme;
    };
    const Case cases[] = {
        {"nuvrovideo:///data/a.bundle", "nuvrovideo"},
        {"https://cdn.example/a.mp4", "https"},
        {"/data/a.mp4", ""},
        {"://nothing", ""},
        {"c0de://x", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.scheme, AVAssetResourceLoadingRequest(c.url, true, false).URLScheme()) << c.url;
}

// Reset by the test that uses it, since the deallocator is a plain function and has no other place
// to count.
int s_Deallocations = 0;
void CountDeallocation(void*, size_t, void*)
{
    ++s_Deallocations;
}

TEST(AVAssetResourceLoadingRequest, PiecesAreCopiedReleasedAndAdvanceTheOffset)
{
    AVAssetResourceLoadingRequest request("nuvrovideo:///a", false, true, 100, 10);
    EXPECT_EQ(nullptr, request.contentInformationRequest());
    ASSERT_NE(nullptr, request.dataRequest());
    // The limit is reached by the second piece, so the request is still live after the first.
    request.CancelAfterPieces(2);
    char first[4] = {'a', 'b', 'c', 'd'};
    char second[2] = {'e', 'f'};
    s_Deallocations = 0;
    request.respondWithData(first, 4, &CountDeallocation, nullptr);
    EXPECT_FALSE(request.isCancelled());
    request.respondWithData(second, 2, &CountDeallocation, nullptr);
    EXPECT_TRUE(request.isCancelled());
    EXPECT_EQ(2, s_Deallocations);
    // The offset is absolute in the resource: it starts at the requested 100 and moves by 4 and
    // then 2.
    EXPECT_EQ(106, request.dataRequest()->currentOffset);
    EXPECT_EQ((std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}), request.ReceivedBytes());
    EXPECT_EQ((std::vector<size_t>{4, 2}), request.PieceSizes());
    EXPECT_FALSE(request.isFinished());
}
} // namespace

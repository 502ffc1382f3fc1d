#include "Runtime/Graphics/AsyncReadbackManager.h"

#include <utility>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Shaders/ComputeBuffer.h"

namespace
{
std::vector<std::pair<void*, AsyncReadbackHandle>> s_ReadbackCalls;
void RecordReadbackCall(void* callback, AsyncReadbackHandle request) { s_ReadbackCalls.emplace_back(callback, request); }

class AsyncReadbackManagerTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        s_ReadbackCalls.clear();
        SetAsyncReadbackCallbackInvoker(&RecordReadbackCall);
        m_Device.holdReadbacks = true;
        m_Texture = Make<TestTexture>();
        m_Texture->width = m_Texture->height = 8;
        m_Texture->SetMipCount(1);
    }
    void TearDown() override
    {
        SetAsyncReadbackCallbackInvoker(nullptr);
        TextureTest::TearDown();
    }
    TestTexture* m_Texture = nullptr;
    int m_Callback = 0;
};

// A request is polled each frame: the frame it is found done calls its callback once
// with its handle, and the frame after frees it; its handle then reads as invalid.
TEST_F(AsyncReadbackManagerTest, FinishedRequestsCallBackOnceAndGoAFrameLater)
{
    AsyncReadbackManager manager;
    const AsyncReadbackHandle request = manager.Request(m_Texture, 0, 0, 4, 0, 4, 0, 1, 4);
    ASSERT_NE(request, 0u);
    EXPECT_EQ(manager.GetStatus(request), kReadbackStatusInProgress);
    manager.AttachCallback(request, &m_Callback);
    manager.Update();
    EXPECT_TRUE(s_ReadbackCalls.empty());

    m_Device.holdReadbacks = false;
    manager.Update();
    ASSERT_EQ(s_ReadbackCalls.size(), 1u);
    EXPECT_EQ(s_ReadbackCalls[0], std::make_pair(static_cast<void*>(&m_Callback), request));
    ASSERT_NE(manager.Find(request), nullptr);
    EXPECT_EQ(manager.GetStatus(request), kReadbackStatusDone);

    manager.Update();
    EXPECT_EQ(s_ReadbackCalls.size(), 1u);
    EXPECT_EQ(manager.Find(request), nullptr);
    EXPECT_EQ(manager.GetStatus(request), kReadbackStatusInvalid);
    EXPECT_EQ(manager.GetRequestCount(), 0u);
}

// A refused request names no request: its callback runs at once with an invalid one; a
// callback attached to a request already done runs at once with it.
TEST_F(AsyncReadbackManagerTest, RefusedOrFinishedRequestsCallBackAtOnce)
{
    AsyncReadbackManager manager;
    {
        LogCapture capture;
        EXPECT_EQ(manager.Request(m_Texture, 3, 0, 4, 0, 4, 0, 1, 4), 0u);
        EXPECT_TRUE(capture.Contains("AsyncGPUReadback - Invalid mipIndex: 3"));
        EXPECT_EQ(manager.Request(static_cast<ComputeBuffer*>(nullptr), 4, 0), 0u);
        EXPECT_TRUE(capture.Contains("AsyncGPUReadback - ComputeBuffer is NULL"));
    }
    manager.AttachCallback(0, &m_Callback);
    ASSERT_EQ(s_ReadbackCalls.size(), 1u);
    EXPECT_EQ(s_ReadbackCalls[0].second, 0u);

    m_Device.holdReadbacks = false;
    const AsyncReadbackHandle request = manager.Request(m_Texture, 0, 0, 8, 0, 8, 0, 1, 4);
    ASSERT_NE(request, 0u);
    manager.Update();
    manager.AttachCallback(request, &m_Callback);
    ASSERT_EQ(s_ReadbackCalls.size(), 2u);
    EXPECT_EQ(s_ReadbackCalls[1].second, request);
    EXPECT_NE(manager.Request(m_Texture, 0, 0, 4, 0, 4, 0, 1, 4), request) << "handles never repeat";
}
// Requests finishing in one frame call back in the order they were made, whatever the
// order their callbacks were attached in.
TEST_F(AsyncReadbackManagerTest, CallbacksOfOneFrameRunInRequestOrder)
{
    AsyncReadbackManager manager;
    int callbacks[3] = {};
    AsyncReadbackHandle requests[3];
    for (AsyncReadbackHandle& request : requests)
        request = manager.Request(m_Texture, 0, 0, 2, 0, 2, 0, 1, 4);
    for (int i = 2; i >= 0; --i)
        manager.AttachCallback(requests[i], &callbacks[i]);
    m_Device.holdReadbacks = false;
    manager.Update();
    ASSERT_EQ(s_ReadbackCalls.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(s_ReadbackCalls[i], std::make_pair(static_cast<void*>(&callbacks[i]), requests[i])) << i;
}

// Before the script domain unloads every request goes without its callback: the finished
// ones and those still pending.
TEST_F(AsyncReadbackManagerTest, AFlushDropsRequestsWithoutCallingBack)
{
    CreateAsyncReadbackManager();
    AsyncReadbackManager& manager = *GetAsyncReadbackManager();
    const AsyncReadbackHandle pending = manager.Request(m_Texture, 0, 0, 4, 0, 4, 0, 1, 4);
    manager.AttachCallback(pending, &m_Callback);
    m_Device.holdReadbacks = false;
    const AsyncReadbackHandle finished = manager.Request(m_Texture, 0, 0, 4, 0, 4, 0, 1, 4);
    ASSERT_EQ(manager.GetRequestCount(), 2u);
    m_Device.holdReadbacks = true;

    GetGlobalCallbacks().beforeDomainUnload.Invoke();
    EXPECT_EQ(manager.GetRequestCount(), 0u);
    EXPECT_EQ(manager.GetStatus(pending), kReadbackStatusInvalid);
    EXPECT_EQ(manager.GetStatus(finished), kReadbackStatusInvalid);
    m_Device.holdReadbacks = false;
    manager.Update();
    EXPECT_TRUE(s_ReadbackCalls.empty());
    DestroyAsyncReadbackManager();
    GetGlobalCallbacks().beforeDomainUnload.Invoke(); // no manager left to flush
}

// Sizes from scripts are checked before any storage is made: empty and out-of-range
// regions name their values and give no request.
TEST_F(AsyncReadbackManagerTest, RegionsOutsideTheLevelAreRefusedWithTheirValues)
{
    AsyncReadbackManager manager;
    struct Case
    {
        int mip, x, width, y, height, z, depth;
        const char* message;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 4, 0, 1, "AsyncGPUReadback - width, height and depth cannot be 0"},
        {0, 0, 4, 0, 4, 0, 0, "AsyncGPUReadback - width, height and depth cannot be 0"},
        {0, 6, 4, 0, 4, 0, 1, "AsyncGPUReadback - Out of bounds arguments - src offset:(6,0,0) dst dim:(4,4,1) src dim:(8,8,1)"},
        {0, 0, 4, 0, 4, 1, 1, "AsyncGPUReadback - Out of bounds arguments - src offset:(0,0,1) dst dim:(4,4,1) src dim:(8,8,1)"},
        {0, -1, 4, 0, 4, 0, 1, "AsyncGPUReadback - Out of bounds arguments - src offset:(4294967295,0,0) dst dim:(4,4,1) src dim:(8,8,1)"},
        {0, 0, 2147483647, 0, 2147483647, 0, 2147483647,
         "AsyncGPUReadback - Out of bounds arguments - src offset:(0,0,0) dst dim:(2147483647,2147483647,2147483647) src dim:(8,8,1)"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_EQ(manager.Request(m_Texture, c.mip, c.x, c.width, c.y, c.height, c.z, c.depth, 4), 0u) << c.message;
        EXPECT_TRUE(capture.Contains(c.message)) << c.message;
    }
    EXPECT_EQ(manager.GetRequestCount(), 0u);
}
} // namespace

#include "Runtime/Graphics/AsyncReadbackManager.h"

#include <utility>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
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
} // namespace

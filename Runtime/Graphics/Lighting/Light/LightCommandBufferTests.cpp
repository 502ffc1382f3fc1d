// The command buffers attached to a light's events, through the light's copy-on-write.

#include "Runtime/Graphics/Lighting/Light/Light.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferEventLists.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"

namespace
{
class LightCommandBufferTest : public CameraTest
{
protected:
    // Runs the base registration first and adds the light class, without which NewObject could not
    // make the lights below.
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        RegisterLightClass();
    }
    // The settings are reset before the light joins its game object, and activation comes last, so
    // the light goes live fully configured.
    Light* MakeLight()
    {
        GameObject* gameObject = MakeGameObject("light");
        Light* light = NewObject<Light>();
        light->ResetToDefaults();
        gameObject->AppendComponent(light);
        gameObject->SetActive(true);
        return light;
    }
};
} // namespace

TEST_F(LightCommandBufferTest, TheLightKeepsItsBuffersWhileAReaderOfTheOldRecordGetsCopies)
{
    Light* light = MakeLight();
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    light->AddCommandBuffer(0, *buffer, 0x3);
    light->AddCommandBuffer(6, *buffer, 0x1);
    ASSERT_NE(nullptr, light->GetCommandBuffers());
    EXPECT_EQ(std::vector<RenderingCommandBuffer*>{buffer}, light->GetCommandBuffers()->GetBuffers(0));
    EXPECT_EQ(1u, light->GetCommandBuffers()->GetTotalBufferCount()) << "an event past the six is ignored";
    // One count is the creating test's own and one is event 0's; the ignored event 6 took none.
    EXPECT_EQ(2, buffer->GetRefCount());

    SharedLightData* held = &light->GetSharedData();
    // The extra reference makes the record shared, so the next write has to give the light a new
    // one.
    held->AddRef();
    light->AddCommandBuffer(4, *buffer, 0x2);
    ASSERT_NE(held, &light->GetSharedData());
    EXPECT_EQ(buffer, light->GetCommandBuffers()->GetBuffers(0)[0]) << "the light's own buffer";
    EXPECT_EQ(buffer, light->GetCommandBuffers()->GetBuffers(4)[0]);
    ASSERT_NE(nullptr, held->commandBuffers.lists);
    const std::vector<RenderingCommandBuffer*>& oldEvent = held->commandBuffers.lists->GetBuffers(0);
    ASSERT_EQ(1u, oldEvent.size());
    EXPECT_NE(buffer, oldEvent[0]) << "the reader holds a copy";
    // The copy's single count belongs to the held record's list, so releasing that record below
    // ends it.
    EXPECT_EQ(1, oldEvent[0]->GetRefCount());
    EXPECT_TRUE(held->commandBuffers.lists->GetBuffers(4).empty());
    // The three counts are the test's, event 0's and event 4's.
    EXPECT_EQ(3, buffer->GetRefCount()) << "taken over without a new count, and added once more";
    held->Release();

    light->RemoveCommandBuffers(4);
    // Clearing event 4 drops only that event's count, from 3 to 2.
    EXPECT_EQ(2, buffer->GetRefCount());
    DestroyGameObject(light->GetGameObject());
    // Event 0 was never cleared, so its count has to go with the light; the one left is the
    // test's, given up next.
    EXPECT_EQ(1, buffer->GetRefCount()) << "a destroyed light releases its buffers";
    buffer->Release();
}

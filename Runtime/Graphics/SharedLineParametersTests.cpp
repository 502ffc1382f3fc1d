// The shared line record: copied before a write while someone else holds it, freed with
// its last reference, and renderers that share one stay apart once one of them writes.

#include "Runtime/Graphics/SharedLineParameters.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Graphics/TestLineRenderers.h"

TEST(SharedLineParameters, ARecordHeldTwiceIsCopiedBeforeAWrite)
{
    SharedLineParameters* record = SharedLineParameters::Create(kMemRenderer);
    record->parameters.widthMultiplier = 2.0f;
    record->parameters.widthCurve.AddKey(Keyframe(0.0f, 1.0f));
    EXPECT_EQ(record, UnshareLineParameters(record)) << "held once: written in place";

    record->Retain(); // a geometry job holds it too
    SharedLineParameters* own = UnshareLineParameters(record);
    ASSERT_NE(record, own);
    EXPECT_EQ(1, own->refCount.load());
    EXPECT_EQ(1, record->refCount.load()) << "the old record keeps the job's reference";
    EXPECT_EQ(kMemRenderer.identifier, own->label.identifier);
    EXPECT_EQ(2.0f, own->parameters.widthMultiplier);
    ASSERT_EQ(1, own->parameters.widthCurve.GetKeyCount());
    own->parameters.widthCurve.GetKey(0).value = 9.0f;
    EXPECT_EQ(1.0f, record->parameters.widthCurve.GetKey(0).value) << "the keys were copied, not shared";
    SharedLineParameters::Release(own);
    SharedLineParameters::Release(record);
}

class SharedLineParametersRenderersTest : public GameObjectTest
{
};

TEST_F(SharedLineParametersRenderersTest, AWriteThroughOneOfTwoSharingRenderersLeavesTheOtherAsItWas)
{
    GameObject* first = MakeGameObject("first");
    GameObject* second = MakeGameObject("second");
    {
        TestLineRenderers renderers;
        renderers.AddTrail(*first).parameters->parameters.widthMultiplier = 3.0f;
        renderers.AddTrail(*second);
        renderers.Share(*second, *first);
        ASSERT_EQ(renderers.Get(*first).parameters, renderers.Get(*second).parameters);

        LineRendererFields fields;
        EXPECT_FALSE(QueryLineRenderer(*second, fields)) << "a trail is no line renderer";
        ASSERT_TRUE(QueryTrailRenderer(*second, fields));
        ASSERT_NE(nullptr, fields.trailTime);
        MakeLineParametersWritable(*fields.parameters).widthMultiplier = 0.5f;

        EXPECT_NE(renderers.Get(*first).parameters, renderers.Get(*second).parameters);
        EXPECT_EQ(3.0f, renderers.Get(*first).parameters->parameters.widthMultiplier);
        EXPECT_EQ(0.5f, renderers.Get(*second).parameters->parameters.widthMultiplier);
        EXPECT_EQ(1, renderers.Get(*first).parameters->refCount.load());
        EXPECT_EQ(1, renderers.Get(*second).parameters->refCount.load());
    }
    LineRendererFields fields;
    EXPECT_FALSE(QueryTrailRenderer(*first, fields)) << "without renderers no object is one";
}

// The shared line record: copied before a write while someone else holds it, freed with
// its last reference, and renderers that share one stay apart once one of them writes.

#include "Runtime/Graphics/SharedLineParameters.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/TrailRenderer.h"

// Walks one record through both outcomes of UnshareLineParameters: the same pointer at a count of
// one, a copy at a count of two.
TEST(SharedLineParameters, ARecordHeldTwiceIsCopiedBeforeAWrite)
{
    SharedLineParameters* record = SharedLineParameters::Create(kMemRenderer);
    record->parameters.widthMultiplier = 2.0f;
    record->parameters.widthCurve.AddKey(Keyframe(0.0f, 1.0f));
    EXPECT_EQ(record, UnshareLineParameters(record)) << "held once: written in place";

    // The count goes from 1 to 2. Unsharing then drops it back to 1, so from here `record` stands
    // for the job's reference and `own` for the renderer's, and each needs its own Release at the
    // end.
    record->Retain(); // a geometry job holds it too
    SharedLineParameters* own = UnshareLineParameters(record);
    ASSERT_NE(record, own);
    EXPECT_EQ(1, own->refCount.load());
    EXPECT_EQ(1, record->refCount.load()) << "the old record keeps the job's reference";
    EXPECT_EQ(kMemRenderer.identifier, own->label.identifier);
    EXPECT_EQ(2.0f, own->parameters.widthMultiplier);
    ASSERT_EQ(1, own->parameters.widthCurve.GetKeyCount());
    // The key is changed inside the copy's curve; if both curves used the same key storage, the
    // old record would read 9 instead of 1.
    own->parameters.widthCurve.GetKey(0).value = 9.0f;
    EXPECT_EQ(1.0f, record->parameters.widthCurve.GetKey(0).value) << "the keys were copied, not shared";
    SharedLineParameters::Release(own);
    SharedLineParameters::Release(record);
}

// Registers the renderer classes with the object system so that the test can create real trail
// renderers.
class SharedLineParametersRenderersTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterRendererClass();
        RegisterLineRendererClass();
        RegisterTrailRendererClass();
    }
};

TEST_F(SharedLineParametersRenderersTest, AnEditThroughOneOfTwoSharingRenderersLeavesTheOtherAsItWas)
{
    TrailRenderer* first = NewObject<TrailRenderer>();
    TrailRenderer* second = NewObject<TrailRenderer>();
    first->EditLineParameters().widthMultiplier = 3.0f;
    // The second renderer takes the first one's record, as a copied renderer does.
    first->LineParametersSlot()->Retain();
    // The second renderer's own record is released before its slot is overwritten, since nothing
    // else would point to it afterwards. With the Retain above, the shared record now counts 2,
    // one for each slot.
    SharedLineParameters::Release(second->LineParametersSlot());
    second->LineParametersSlot() = first->LineParametersSlot();
    ASSERT_EQ(first->LineParametersSlot(), second->LineParametersSlot());

    // The write goes through the TrailRendererAccess interface, so that route has to unshare the
    // record as well.
    TrailRendererAccess& access = *second;
    access.EditLineParameters().widthMultiplier = 0.5f;

    EXPECT_NE(first->LineParametersSlot(), second->LineParametersSlot());
    EXPECT_EQ(3.0f, first->GetLineParameters().widthMultiplier);
    EXPECT_EQ(0.5f, second->GetLineParameters().widthMultiplier);
    // The edit gave the second renderer a new record with a count of 1 and took the shared one
    // from 2 to 1, so neither a leaked nor a missing reference goes unnoticed.
    EXPECT_EQ(1, first->LineParametersSlot()->refCount.load());
    EXPECT_EQ(1, second->LineParametersSlot()->refCount.load());
    Object::DestroyPersistentAware(first);
    Object::DestroyPersistentAware(second);
}

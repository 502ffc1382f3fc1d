/*
 * Checks how a material's values travel: from the default material on a reset, into its own kit
 * material and the kit's first one on a load, and from stored data. Tests change the public fields
 * directly and then call OnLoaded, since a field write alone does not reach the kit.
 */
#include "Runtime/Dynamics/PhysicMaterial.h"

#include <vector>

#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
class PhysicMaterialTest : public PhysicsTest
{
protected:
    // The name is set after the reset, because a reset under a default material renames the object
    // to that material's name with an instance suffix. OnLoaded then creates the kit material.
    PhysicMaterial* MakeMaterial(const char* name = "Rubber")
    {
        PhysicMaterial* material = NewObject<PhysicMaterial>();
        material->ResetToDefaults();
        material->SetName(name);
        material->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return material;
    }
};

TEST_F(PhysicMaterialTest, AResetCopiesTheDefaultMaterialUnderAnInstanceName)
{
    PhysicMaterial* plain = MakeMaterial();
    EXPECT_EQ(plain->dynamicFriction, 0.6f);
    EXPECT_EQ(plain->staticFriction, 0.6f);
    EXPECT_EQ(plain->bounciness, 0.0f);
    EXPECT_EQ(plain->frictionCombine, 0);

    PhysicMaterial* ice = MakeMaterial("Ice");
    ice->dynamicFriction = 0.05f;
    ice->staticFriction = 0.1f;
    ice->bounceCombine = 3;
    m_Manager->m_DefaultMaterial = ice;
    // Writing the reference is not enough: this call resolves it to the object that resets copy
    // from.
    m_Manager->UpdateDefaultMaterial();
    PhysicMaterial* copy = MakeMaterial("Other");
    // MakeMaterial has already named the copy "Other", so a second reset is needed to see the
    // instance name.
    copy->ResetToDefaults();
    EXPECT_STREQ(copy->GetName(), "Ice (Instance)");
    EXPECT_EQ(copy->dynamicFriction, 0.05f);
    EXPECT_EQ(copy->staticFriction, 0.1f);
    EXPECT_EQ(copy->bounceCombine, 3);
}

TEST_F(PhysicMaterialTest, ValuesAreHeldToTheKitsRangesOnTheWayOnly)
{
    PhysicMaterial* material = MakeMaterial();
    material->bounciness = 1.5f;
    material->dynamicFriction = -2.0f;
    // The largest float is expected to arrive in the kit as the next smaller one, 3.4028233e38.
    material->staticFriction = std::numeric_limits<float>::max();
    material->frictionCombine = 2;
    material->OnLoaded(kDefaultAwakeFromLoad);
    PhysicsKit::Material* kit = material->GetKitMaterial();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->getRestitution(), 1.0f);
    EXPECT_EQ(kit->getDynamicFriction(), 0.0f);
    EXPECT_EQ(kit->getStaticFriction(), 3.4028233e38f);
    EXPECT_EQ(kit->getFrictionCombineMode(), PhysicsKit::kCombineMultiply);
    EXPECT_EQ(material->bounciness, 1.5f) << "the asset keeps what it was given";
}

TEST_F(PhysicMaterialTest, TheDefaultMaterialDrivesTheKitsFirstMaterial)
{
    PhysicMaterial* material = MakeMaterial();
    m_Manager->m_DefaultMaterial = material;
    m_Manager->UpdateDefaultMaterial();
    material->dynamicFriction = 0.25f;
    material->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_EQ(PhysicsManager::GetDefaultKitMaterial()->getDynamicFriction(), 0.25f);
    EXPECT_NE(material->GetKitMaterial(), PhysicsManager::GetDefaultKitMaterial());
}

TEST_F(PhysicMaterialTest, TheMaterialPastTheKitsCapIsReportedAndLeftWithoutOne)
{
    std::vector<PhysicsKit::Material*> filler;
    // Uses up the kit's materials until it returns null, so that the creation in MakeMaterial must
    // fail.
    while (PhysicsKit::Material* material = Kit().createMaterial(1, 1, 0))
        filler.push_back(material);
    // Capturing starts after the filling loop, so that whatever its last, refused creation reports
    // is not counted in the single expected record.
    LogCapture log;
    PhysicMaterial* material = MakeMaterial();
    EXPECT_EQ(material->GetKitMaterial(), nullptr);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].message, "Could not create Material. Maybe you have too many materials in your scene. Only 65535 are allowed.");
    EXPECT_EQ(log.Records()[0].instanceID, material->GetInstanceID());
    for (auto kit = filler.rbegin(); kit != filler.rend(); ++kit)
        (*kit)->release();
    // The asset still has no kit material, so this load goes through the creation branch again.
    material->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_NE(material->GetKitMaterial(), nullptr) << "a later load makes one once there is room";
}

TEST_F(PhysicMaterialTest, TheFormerBouncinessNameIsRead)
{
    PhysicMaterial* material = MakeMaterial();
    TypeTree tree;
    {
        // Builds a type tree whose only field is a float under the former name; the bytes below
        // hold just that float, 0.75.
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "PhysicMaterial", nullptr, 0);
        TypeTreeFields fields(build);
        float stored = 0.75f;
        fields.Basic("bouncyness", stored);
        build.EndField();
    }
    StreamWriteTransfer writer;
    writer.Write<float>(0.75f);
    dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    ASSERT_TRUE(ReadObjectChecked(*material, tree, bytes));
    EXPECT_EQ(material->bounciness, 0.75f);
}
} // namespace

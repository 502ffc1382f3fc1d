/*
 * Tests the wheel ray pre-filter, the swap on removal and the sizing of the ray buffer. The first
 * two use wheels on real bodies, while the sizing test hands bare kit vehicles to the manager. The
 * manager only borrows vehicles, so each test that removes one from the list itself must also see
 * to its deletion.
 */
#include "Runtime/Vehicles/VehiclesManager.h"

#include <memory>
#include <vector>

#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Vehicles/VehiclesTestFixture.h"
#include "Runtime/Vehicles/WheelCollider.h"

namespace
{
class VehiclesManagerTest : public VehiclesTest
{
protected:
    // Puts the wheel on a child of the body and activates the child last, once the wheel has its
    // defaults.
    WheelCollider* AddWheel(Rigidbody& body)
    {
        GameObject* gameObject = MakeGameObject("Wheel", body.GetTransform());
        WheelCollider* wheel = Add<WheelCollider>(gameObject);
        wheel->ResetToDefaults();
        gameObject->Activate();
        return wheel;
    }
    // Packs filter data the way the pre-filter unpacks it: layer in word0, the collider's address
    // split over word1 and word3. Going through 64 bits keeps the shift by 32 defined where
    // pointers are 32 bits wide.
    static PhysicsKit::FilterData Words(uint32_t layer, const void* collider, uint32_t word2)
    {
        const uint64_t address = reinterpret_cast<uintptr_t>(collider);
        return PhysicsKit::FilterData{layer, uint32_t(address & 0xFFFFFFFFu), word2, uint32_t(address >> 32)};
    }
};

TEST_F(VehiclesManagerTest, AWheelRayIgnoresItsOwnVehicleTriggersIgnoredLayersAndPairs)
{
    Rigidbody* body = MakeBody("Car");
    WheelCollider* wheel = AddWheel(*body);
    GameObject* solidObject = MakeGameObject("Solid");
    solidObject->Activate();
    BoxCollider* solid = Add<BoxCollider>(solidObject);
    solid->ResetToDefaults();
    // The object was already active when the collider was added, so the test runs the load step
    // itself.
    solid->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    GameObject* triggerObject = MakeGameObject("Trigger");
    triggerObject->Activate();
    BoxCollider* trigger = Add<BoxCollider>(triggerObject);
    trigger->ResetToDefaults();
    trigger->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    trigger->SetIsTrigger(true);
    GameObject* pairedObject = MakeGameObject("Paired");
    pairedObject->Activate();
    BoxCollider* paired = Add<BoxCollider>(pairedObject);
    paired->ResetToDefaults();
    paired->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // The pair is set on both colliders, so the case does not depend on which side the lookup
    // starts from.
    paired->SetIgnoreCollision(*wheel, true);
    wheel->SetIgnoreCollision(*paired, true);
    m_Manager->IgnoreLayerCollision(3, 9, true);

    // Layer 3 and the mark of vehicle index 0, which is 0 + 1 in the upper half.
    const PhysicsKit::FilterData ray = Words(3, wheel, 1u << 16);
    struct Case
    {
        const char* what;
        PhysicsKit::FilterData ray, shape;
        bool hit;
    };
    // Each rejected case differs from an accepted one in a single property, so a failure points to
    // one rule of the filter.
    const Case cases[] = {
        {"a solid shape", ray, Words(0, solid, 0), true},
        {"a shape without a collider", ray, PhysicsKit::FilterData{}, true},
        {"a shape of another vehicle", ray, Words(0, solid, 2u << 16), true},
        {"a shape of its own vehicle", ray, Words(0, solid, 1u << 16), false},
        {"a ray without a wheel", PhysicsKit::FilterData{3, 0, 1u << 16, 0}, Words(0, solid, 0), false},
        {"a trigger", ray, Words(0, trigger, 0), false},
        {"an ignored layer", ray, Words(9, solid, 0), false},
        {"an ignored pair", ray, Words(0, paired, 0), false},
        {"collisions disabled on the shape", ray, Words(0, solid, Collider::kCollisionsDisabledBit), false},
        {"collisions disabled on the ray", Words(3, wheel, (1u << 16) | Collider::kCollisionsDisabledBit), Words(0, solid, 0), false},
    };
    // The filter does not read its third argument, so the solid's shape serves for all cases.
    for (const Case& c : cases)
        EXPECT_EQ(WheelRaycastPreFilterShader(c.ray, c.shape, *solid->GetShape()), c.hit) << c.what;
}

TEST_F(VehiclesManagerTest, RemovingTheFirstOfThreeVehiclesMovesTheLastIntoItsPlace)
{
    const int32_t scene = GetDefaultPhysicsSceneHandle();
    Rigidbody* bodies[3];
    for (Rigidbody*& body : bodies)
    {
        body = MakeBody("Car");
        AddWheel(*body);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bodies[i]->m_VehicleIndex, i);
    VehicleSceneData* data = Manager().FindSceneData(scene);
    ASSERT_NE(data, nullptr);
    // Empties the queue filled by the three additions, so the single entry found later can only
    // come from the removal.
    Manager().UpdateVehicles(scene, 0.02f);
    EXPECT_TRUE(data->refreshQueue.empty());
    // Fetched before the removal, to show that the same vehicle object moves from slot 2 to slot
    // 0.
    PhysicsKit::Vehicle* third = bodies[2]->m_Vehicle;

    PhysicsKit::Vehicle* first = bodies[0]->m_Vehicle;
    Manager().RemoveVehicle(scene, first, 0);
    ASSERT_EQ(data->vehicles.size(), 2u);
    EXPECT_EQ(data->vehicles[0], third);
    EXPECT_EQ(bodies[2]->m_VehicleIndex, 0) << "the moved vehicle's body learns its index";
    ASSERT_EQ(data->refreshQueue.size(), 1u);
    EXPECT_EQ(data->refreshQueue[0], 0u);
    // The next update rewrites the moved vehicle's marks.
    Manager().UpdateVehicles(scene, 0.02f);
    // The mark was 3 while the vehicle sat at index 2; at index 0 it becomes 1.
    EXPECT_EQ(third->wheel(0).rayFilter.word2 >> 16, 1u);
    // The vehicle left the list; its body gives it up as the wheel would.
    bodies[0]->m_Vehicle = nullptr;
    // The manager ignores a negative index, so this body can no longer reach the slot now held by
    // the third vehicle.
    bodies[0]->m_VehicleIndex = -1;
    delete first;
}

TEST_F(VehiclesManagerTest, WheelCapacityRoundsToFoursAndTheRayBufferGrowsOnlyPastIt)
{
    const int32_t scene = GetDefaultPhysicsSceneHandle();
    std::vector<std::unique_ptr<PhysicsKit::Vehicle>> vehicles;
    vehicles.push_back(std::make_unique<PhysicsKit::Vehicle>(5));
    Manager().AddVehicle(scene, vehicles.back().get(), 5, nullptr);
    VehicleSceneData* data = Manager().FindSceneData(scene);
    ASSERT_NE(data, nullptr);
    // 0 + 5 + 3 = 8 is already a multiple of four.
    EXPECT_EQ(data->wheelCapacity, 8);
    EXPECT_EQ(data->rayCapacity, 128u);
    Manager().UpdateVehicles(scene, 0.02f);
    EXPECT_EQ(data->rayCapacity, 128u) << "the first buffer is kept";
    EXPECT_EQ(data->rayBufferAllocations, 1u);

    // Each 20-wheel vehicle adds exactly 20: 8, 28, 48 and on to 128, which still fits, then 148
    // after the seventh. The next update makes the buffer 148 + 32 = 180 rays.
    while (data->wheelCapacity <= 128)
    {
        vehicles.push_back(std::make_unique<PhysicsKit::Vehicle>(20));
        Manager().AddVehicle(scene, vehicles.back().get(), 20, nullptr);
    }
    EXPECT_EQ(data->rayCapacity, 128u) << "the buffer grows at the next update";
    Manager().UpdateVehicles(scene, 0.02f);
    EXPECT_EQ(data->rayCapacity, uint32_t(data->wheelCapacity) + 32u);
    EXPECT_EQ(data->rayBufferAllocations, 2u);

    // Going from the back, each index is the last one, so nothing moves and the indices stay
    // right. The final removal takes 8 - 5 = 3 down to 0 and erases the record, after which data
    // must not be used.
    for (size_t i = vehicles.size(); i-- > 0;)
        Manager().RemoveVehicle(scene, vehicles[i].get(), int32_t(i));
    EXPECT_EQ(Manager().FindSceneData(scene), nullptr);
    EXPECT_FALSE(Manager().HasVehicles(scene));
    Manager().UpdateVehicles(scene, 0.02f);  // nothing without a record
}
} // namespace

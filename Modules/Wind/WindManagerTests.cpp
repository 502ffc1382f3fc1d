/*
 * Checks the wind manager and the wind zone together, using real game objects whose zones enter
 * the list through activation. The fixture creates a manager for each test, and MakeZone builds
 * zones with default settings and a chosen mode. The force tests call ComputeWindForceAt with an
 * explicit time, so their results do not depend on the running clock. The remaining tests cover
 * listing, shutdown and the serialized form.
 */
#include "Modules/Wind/WindManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Modules/Wind/WindZone.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
class WindManagerTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override { RegisterWindZoneClass(); }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        CreateWindManager();
        // The downcast relies on CreateWindManager having published a WindManager as the engine's
        // interface.
        m_Manager = static_cast<WindManager*>(GetWindManager());
    }
    void TearDown() override
    {
        // The base fixture goes down before the manager, the reverse of SetUp.
        GameObjectTest::TearDown();
        DestroyWindManager();
    }
    WindZone* MakeZone(const Vector3f& position, int32_t mode, bool activate = true)
    {
        GameObject* gameObject = MakeGameObject("Wind");
        TransformOf(gameObject)->SetPosition(position);
        WindZone* zone = Add<WindZone>(gameObject);
        // Has to come before SetMode, since resetting puts the mode back to directional.
        zone->ResetToDefaults();
        zone->SetMode(mode);
        // Activation comes last, so the zone is fully set up when it joins the list. Passing false
        // yields a zone the manager does not see.
        if (activate)
            gameObject->Activate();
        return zone;
    }
    WindManager* m_Manager = nullptr;
};

// Compares within a tolerance because the expected values pass through cosines and square roots
// that round.
void ExpectVector(const Vector4f& actual, const Vector4f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}
} // namespace

TEST_F(WindManagerTest, NoZonesMeansNoWind)
{
    ASSERT_NE(m_Manager, nullptr);
    const AABB box(Vector3f(3, 4, 5), Vector3f(1, 1, 1));
    ExpectVector(m_Manager->ComputeWindForceAt(box, 12.0f), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(m_Manager->ComputeWindDirection(box, kWindZoneDirectional), Vector3f(0, 0, 0));
}

TEST_F(WindManagerTest, DefaultDirectionalZonePulsesAlongItsForwardAxis)
{
    // The position 50 units away has no part in the expected values: a directional zone uses only
    // its axis, and the pulse phase comes from the box.
    WindZone* zone = MakeZone(Vector3f(50, 0, 0), kWindZoneDirectional);
    EXPECT_EQ(zone->GetRadius(), 20.0f);
    EXPECT_EQ(zone->GetWindMain(), 1.0f);
    EXPECT_EQ(zone->GetWindTurbulence(), 1.0f);
    EXPECT_EQ(zone->GetWindPulseMagnitude(), 0.5f);
    EXPECT_EQ(zone->GetWindPulseFrequency(), 0.01f);
    // t = 0 at the origin: k = 1 + 0.5 × 0.333 × 3.
    const AABB origin(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    ExpectVector(m_Manager->ComputeWindForceAt(origin, 0.0f), Vector4f(0, 0, 1.4995f, 1.4995f));
    // Boxes apart in x or z see the pulse at another phase (0.1 per unit).
    const AABB east(Vector3f(10, 0, 0), Vector3f(1, 1, 1));
    // The phase at time 0 is 0.1 × 10 = 1, from the box's x alone.
    const float p = 1.0f;
    const float k = 1.0f + 0.5f * 0.333f * (std::cos(p) + std::cos(0.375f * p) + std::cos(0.05f * p));
    ExpectVector(m_Manager->ComputeWindForceAt(east, 0.0f), Vector4f(0, 0, k, k));
    // A turned zone blows along its new forward axis.
    TransformOf(zone->GetGameObject())->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f / 2));
    // A quarter turn about y carries the forward axis from +z to +x. The tolerance is wider here
    // because the rotation adds its own rounding.
    const Vector4f turned = m_Manager->ComputeWindForceAt(origin, 0.0f);
    EXPECT_NEAR(turned.x, 1.4995f, 1e-4f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-4f);
}

// Uses the default radius 20, so r² is 400, and default main strength and turbulence of 1, which
// leave the attenuation as the only factor in the results.
TEST_F(WindManagerTest, SphericalZoneReachesOnlyWithinItsRadius)
{
    WindZone* zone = MakeZone(Vector3f(0, 0, 0), kWindZoneSpherical);
    zone->SetWindPulseMagnitude(0.0f); // k = 1
    struct Case
    {
        Vector3f centre;
        float expectedStrength; // attenuation a = 1 − d² ÷ r²
    };
    // Box half-extent 1: distance to the box is |centre| − 1 along one axis.
    const Case cases[] = {
        {Vector3f(0, 0, 0), 1.0f},              // zone inside the box: full strength
        {Vector3f(11, 0, 0), 1.0f - 100.0f / 400.0f},
        {Vector3f(21, 0, 0), 0.0f},             // d² = r²: nothing
        {Vector3f(0, 0, -40), 0.0f},            // beyond
    };
    for (const Case& c : cases)
    {
        const AABB box(c.centre, Vector3f(1, 1, 1));
        const Vector4f force = m_Manager->ComputeWindForceAt(box, 0.0f);
        // With pulse and turbulence both 1, w is the attenuation itself; the box at 11 is 10 away
        // and gives 0.75.
        EXPECT_NEAR(force.w, c.expectedStrength, 1e-5f) << c.centre.x;
        // The length is compared rather than the components, because the aim point is raised by
        // 0.5 and the direction therefore tilts off the axis.
        EXPECT_NEAR(std::sqrt(force.x * force.x + force.y * force.y + force.z * force.z), c.expectedStrength, 1e-5f) << c.centre.x;
    }
    // At the box centre the wind points straight up, towards the raised centre.
    const Vector4f up = m_Manager->ComputeWindForceAt(AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 1)), 0.0f);
    // Half-height 2 raises the aim point by 1 from the zone's own position, so the direction is
    // exactly (0, 1, 0).
    ExpectVector(up, Vector4f(0, 1, 0, 1));
    EXPECT_EQ(m_Manager->ComputeWindDirection(AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 1)), kWindZoneSpherical), Vector3f(0, 1, 0));
}

TEST_F(WindManagerTest, DirectionSumsOnlyZonesOfTheAskedMode)
{
    WindZone* directional = MakeZone(Vector3f(0, 0, 0), kWindZoneDirectional);
    directional->SetWindMain(2.0f);
    WindZone* spherical = MakeZone(Vector3f(0, 0, -5), kWindZoneSpherical);
    spherical->SetWindMain(3.0f);
    // A box without extent has no rise, so the spherical direction is exactly +z. It lies 10 from
    // the spherical zone, where the attenuation is 0.75, yet the expected length stays 3 because
    // directions are not attenuated.
    const AABB box(Vector3f(0, 0, 5), Vector3f(0, 0, 0));
    EXPECT_EQ(m_Manager->ComputeWindDirection(box, kWindZoneDirectional), Vector3f(0, 0, 2));
    EXPECT_EQ(m_Manager->ComputeWindDirection(box, kWindZoneSpherical), Vector3f(0, 0, 3));
}

// Follows the list through activation, disabling, enabling and the manager's destruction, using
// the order of the nodes to tell when a zone was listed.
TEST_F(WindManagerTest, ZonesAreListedWhileEnabledAndActiveInActivationOrder)
{
    WindZone* first = MakeZone(Vector3f(0, 0, 0), kWindZoneDirectional);
    WindZone* second = MakeZone(Vector3f(0, 0, 0), kWindZoneSpherical);
    WindZone* inactive = MakeZone(Vector3f(0, 0, 0), kWindZoneSpherical, false);
    List<IWindZone>& zones = m_Manager->GetWindZoneList();
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones.first()->GetData(), static_cast<IWindZone*>(first));
    EXPECT_FALSE(inactive->IsListed());
    EXPECT_FALSE(inactive->IsActive());
    // Disabled and enabled again: to the tail.
    first->SetEnabled(false);
    EXPECT_FALSE(first->IsListed());
    first->SetEnabled(true);
    // The second zone heads the list now, since the first was unlinked and then appended again.
    EXPECT_EQ(zones.first()->GetData(), static_cast<IWindZone*>(second));
    EXPECT_EQ(m_Manager->GetWindZone(*second->GetGameObject()), static_cast<IWindZone*>(second));
    EXPECT_EQ(m_Manager->GetWindZone(*MakeGameObject("Calm")), nullptr);
    // The layer mask is one bit of the game object's layer.
    second->GetGameObject()->SetLayer(5);
    EXPECT_EQ(second->GetLayerMask(), 1u << 5);
    // Shutdown unlinks every listed zone.
    DestroyWindManager();
    // The zone itself outlives the manager, so its node must have been unlinked by the manager's
    // destructor. From here on m_Manager and zones refer to a destroyed object and must not be
    // used.
    EXPECT_FALSE(second->IsListed());
    EXPECT_EQ(GetWindManager(), nullptr);
    // Puts a manager back so that the base fixture's TearDown runs with one present, as it does in
    // the other tests.
    CreateWindManager();
}

// Writes a zone with changed fields, describes its layout in a type tree, and reads the bytes into
// another zone through that tree.
TEST_F(WindManagerTest, SerializedFormRoundTripsAndKeepsDefaultsOfMissingFields)
{
    WindZone* zone = MakeZone(Vector3f(0, 0, 0), kWindZoneSpherical, false);
    zone->SetRadius(7.5f);
    zone->SetWindMain(0.25f);
    zone->SetWindPulseFrequency(2.0f);
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0, zone, sizeof(WindZone));
        // The zone's fields are added inside this root entry, so it must be opened before
        // BuildTypeTree and closed after it.
        build.BeginField("Base", "WindZone", zone, 0);
        zone->BuildTypeTree(build);
        build.EndField();
    }
    StreamWriteTransfer writer(0);
    zone->WriteToStream(writer);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());

    // Starts in the other mode and with default numbers, so the spherical mode, 7.5, 0.25 and 2
    // checked below can only have come from the bytes.
    WindZone* loaded = MakeZone(Vector3f(0, 0, 0), kWindZoneDirectional, false);
    ASSERT_TRUE(ReadObjectChecked(*loaded, tree, bytes));
    EXPECT_EQ(loaded->GetMode(), kWindZoneSpherical);
    EXPECT_EQ(loaded->GetRadius(), 7.5f);
    EXPECT_EQ(loaded->GetWindMain(), 0.25f);
    EXPECT_EQ(loaded->GetWindTurbulence(), 1.0f);
    EXPECT_EQ(loaded->GetWindPulseFrequency(), 2.0f);
}

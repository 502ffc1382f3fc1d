// The light manager: list order, listeners, the transform change system and the
// per-type look-up.

#include "Runtime/Graphics/Lighting/Light/LightListManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Graphics/Lighting/Light/Light.h"
#include "Runtime/Graphics/Lighting/RenderSettings/RenderSettings.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
// Keeps the notifications in arrival order as a sign and a light: '+' added, '-' removed, '~'
// changed.
class RecordingLightListener : public LightListener
{
public:
    void OnLightAdded(Light& light) override { events.push_back({'+', &light}); }
    void OnLightRemoved(Light& light) override { events.push_back({'-', &light}); }
    void OnLightChanged(Light& light) override { events.push_back({'~', &light}); }
    struct Event
    {
        char kind;
        Light* light;
        // Lets a whole event vector be compared with an expected one in a single check.
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;
};

// Gives the tests the manager that the light class creates, with a recording listener attached for
// the length of each test.
class LightListManagerTest : public CameraTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        RegisterLightClass();
        RegisterRenderSettingsClass();
        // The manager's change system needs the dispatch when the class initialises.
        m_OwnsDispatch = GetTransformChangeDispatch() == nullptr;
        // Comes after the ownership flag is taken, because afterwards a dispatch exists in either
        // case and TearDown could not tell who made it.
        TransformChangeDispatch::InitializeClass();
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        manager = GetLightListManager();
        ASSERT_NE(nullptr, manager) << "the light class creates the manager";
        manager->AddListener(listener);
    }
    void TearDown() override
    {
        // The listener is a member of the fixture, so it is detached before the base teardown and
        // hears nothing from it. The dispatch goes last, since the manager unregisters its change
        // system from it.
        if (GetLightListManager() != nullptr)
            manager->RemoveListener(listener);
        CameraTest::TearDown();
        if (m_OwnsDispatch)
            TransformChangeDispatch::CleanupClass();
    }
    // With active false the game object is never activated, so the light has settings and a
    // transform but is not in the manager's list.
    Light* MakeLight(int32_t type = kLightPoint, bool active = true)
    {
        GameObject* gameObject = MakeGameObject("light");
        Light* light = NewObject<Light>();
        light->ResetToDefaults();
        light->SetType(type);
        gameObject->AppendComponent(light);
        if (active)
            gameObject->SetActive(true);
        return light;
    }

    LightListManager* manager = nullptr;
    RecordingLightListener listener;
    bool m_OwnsDispatch = false;
};

TEST_F(LightListManagerTest, ActiveLightsAreListedInOrderAndAddingAgainMovesToTheEnd)
{
    Light* first = MakeLight();
    Light* second = MakeLight();
    EXPECT_EQ((std::vector<Light*>{first, second}), manager->GetAllLights());
    EXPECT_EQ(manager, GetLightManager()) << "installed as the cameras' light manager";
    size_t count = 0;
    SharedLightData* const* records = manager->GetLights(count);
    ASSERT_EQ(2u, count);
    EXPECT_EQ(&first->GetSharedData(), records[0]);

    // The first light is still listed here, so the call relinks its node behind the second instead
    // of adding another entry.
    manager->AddLight(*first);
    EXPECT_EQ((std::vector<Light*>{second, first}), manager->GetAllLights()) << "never listed twice";

    // Deactivating the game object is enough to unlist the light; the component itself stays
    // enabled.
    first->GetGameObject()->SetActive(false);
    EXPECT_EQ((std::vector<Light*>{second}), manager->GetAllLights());
}

TEST_F(LightListManagerTest, RemovingAnUnlistedLightStillTellsTheListeners)
{
    Light* light = MakeLight(kLightPoint, false);
    // Setting the light up may already have reported changes, so the record starts empty for the
    // exact comparison below.
    listener.events.clear();
    manager->RemoveLight(*light);
    EXPECT_EQ((std::vector<RecordingLightListener::Event>{{'-', light}}), listener.events);
    EXPECT_TRUE(manager->GetAllLights().empty());

    // The light is still unlisted, which shows that change reports do not depend on being in the
    // list.
    light->SetRange(4.0f);
    EXPECT_EQ('~', listener.events.back().kind) << "a setter reports the change";
}

TEST_F(LightListManagerTest, MovedTransformsReachTheLightsThroughTheChangeSystem)
{
    Light* unlisted = MakeLight(kLightPoint, false);
    EXPECT_FALSE(manager->IsTransformUpToDate(*unlisted)) << "an unlisted light is never up to date";

    Light* light = MakeLight();
    // A new light may still have a pending change, so it is flushed first; the stale state below
    // then comes from SetPosition alone.
    manager->UpdateChangedLightTransforms();
    EXPECT_TRUE(manager->IsTransformUpToDate(*light));
    Transform* transform = TransformOf(light->GetGameObject());
    transform->SetPosition(Vector3f(1, 2, 3));
    EXPECT_FALSE(manager->IsTransformUpToDate(*light));
    // The light brings itself up to date here, without a direct call to the manager's update.
    light->EnsureTransformUpToDate();
    EXPECT_TRUE(manager->IsTransformUpToDate(*light));
    EXPECT_EQ(Vector3f(1, 2, 3), light->GetSharedData().GetPosition());
}

TEST_F(LightListManagerTest, LightsOfATypeAreFoundByLayerModulo32)
{
    Light* spot = MakeLight(kLightSpot);
    Light* directional = MakeLight(kLightDirectional);
    Light* masked = MakeLight(kLightDirectional);
    // The mask ~0x2 leaves out layer 1 only. Layer 33 wraps to 1, so this light is missing from
    // the first look-up, while layer 0 still finds both directional lights in list order.
    masked->EditSharedData().cullingMask = ~0x2u;
    EXPECT_EQ((std::vector<Light*>{directional}), manager->GetLights(kLightDirectional, 33));
    EXPECT_EQ((std::vector<Light*>{directional, masked}), manager->GetLights(kLightDirectional, 0));
    EXPECT_EQ((std::vector<Light*>{spot}), manager->GetLights(kLightSpot, 1));
}
} // namespace

TEST_F(LightListManagerTest, TheSunIsTheLightTheActiveRenderSettingsName)
{
    Light* sun = MakeLight(kLightDirectional);
    EXPECT_EQ(nullptr, manager->GetRenderSettingsSun()) << "no render settings";
    RenderSettings* settings = MakeObject<RenderSettings>();
    SetManagerInContext(kRenderSettings, settings);
    EXPECT_EQ(nullptr, manager->GetRenderSettingsSun()) << "no sun named";
    // The settings object's own ID resolves to a live object of another class, so this reaches the
    // type check and not just the null check.
    settings->m_Sun = PPtr<Object>(settings->GetInstanceID());
    EXPECT_EQ(nullptr, manager->GetRenderSettingsSun()) << "a name that is no light";
    settings->m_Sun = PPtr<Object>(sun->GetInstanceID());
    EXPECT_EQ(&sun->GetSharedData(), manager->GetRenderSettingsSun());
    // The context outlives this test, so the settings are taken out of it again.
    SetManagerInContext(kRenderSettings, nullptr);
}

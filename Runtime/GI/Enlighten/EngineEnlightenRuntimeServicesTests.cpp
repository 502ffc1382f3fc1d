#include "Runtime/GI/Enlighten/EnlightenRuntimeServices.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Camera/TestCameraMaterialQueries.h"
#include "Runtime/Graphics/Lighting/RenderSettings/RenderSettings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
class EngineGISkyTest : public CameraTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        RegisterRenderSettingsClass();
    }
    void SetUp() override
    {
        // The base set-up comes first, since the objects made below depend on it.
        CameraTest::SetUp();
        m_Settings = MakeObject<RenderSettings>();
        SetManagerInContext(kRenderSettings, m_Settings);
        // Any object stands for the sky material the queries resolve.
        m_Queries.skyObjects[m_Settings] = &m_Sky;
        SetCameraMaterialQueries(&m_Queries);
        m_Settings->m_AmbientMode = 0;
        // The settings object names itself as the sky material, because ReadAmbient asks only for
        // a nonzero ID with a live object behind it.
        m_Settings->m_SkyboxMaterial = PPtr<Object>(m_Settings->GetInstanceID());
    }
    void TearDown() override
    {
        // The global pointer to m_Queries is cleared before the fixture, and m_Queries with it, is
        // destroyed.
        SetCameraMaterialQueries(nullptr);
        SetManagerInContext(kRenderSettings, nullptr);
        CameraTest::TearDown();
    }
    RenderSettings* m_Settings = nullptr;
    TestCameraMaterialQueries m_Queries;
    TestSkyMaterial m_Sky;
};
}

TEST_F(EngineGISkyTest, TheSunTurnsTheSkysHashAndASunNotYetLoadedStopsTheSky)
{
    EnlightenRuntimeServices& services = GetEngineEnlightenRuntimeServices();
    const Hash128 noSun = services.ComputeAmbientHash();
    // A camera will do as the sun: SunDirection needs only a component whose game object has a
    // transform.
    Camera* sun = MakeCamera("sun");
    m_Settings->m_Sun = PPtr<Object>(sun->GetInstanceID());
    EXPECT_EQ(services.ComputeAmbientHash(), noSun) << "an unturned sun is the default direction";
    // A quarter turn about y swings (0, 0, -1) onto the x axis, so the hashed direction changes.
    TransformOf(sun->GetGameObject())->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    EXPECT_NE(services.ComputeAmbientHash(), noSun);

    // A sun whose transform has not been loaded into a hierarchy yet.
    GameObject* pending = NewObject<GameObject>();
    pending->ResetToDefaults();
    Transform* transform = NewObject<Transform>();
    transform->ResetToDefaults();
    pending->AttachComponentNoNotify(transform);
    m_Settings->m_Sun = PPtr<Object>(transform->GetInstanceID());
    ASSERT_EQ(transform->GetHierarchyUnsynced(), nullptr);
    LogCapture capture;
    // Filled with -1 so that a write to the first texel would show in the check below.
    std::vector<float> texels(8 * 8 * 6 * 4, -1.0f);
    EXPECT_FALSE(services.ProcessSkybox(8, texels.data()));
    EXPECT_EQ(capture.Count("Transform hierarchy isn't initialized yet, ProcessSkybox will not render the skybox."), 1);
    EXPECT_EQ(texels[0], -1.0f);
    // The reference is cleared before the object it names is destroyed.
    m_Settings->m_Sun = PPtr<Object>();
    Object::DestroyPersistentAware(transform);
    Object::DestroyPersistentAware(pending);
}

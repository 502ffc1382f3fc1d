/*
 * Checks that a particle lights module gets a light's own record through the installed resolver,
 * whether the light is enabled or disabled, and that IDs naming no light give null. The resolver
 * is global, so the fixture saves it before each test and puts it back afterwards.
 */
#include "Runtime/Graphics/Lighting/Light/LightParticleTemplates.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Graphics/Lighting/Light/Light.h"
#include "Runtime/ParticleSystem/LightsModule.h"

namespace
{
class LightParticleTemplatesTest : public CameraTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        RegisterLightClass();
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        m_Previous = GetParticleLightTemplateResolver();
    }
    void TearDown() override
    {
        SetParticleLightTemplateResolver(m_Previous);
        CameraTest::TearDown();
    }
    Light* MakeLight(bool switchedOn)
    {
        GameObject* gameObject = MakeGameObject("light");
        Light* light = NewObject<Light>();
        light->ResetToDefaults();
        gameObject->AppendComponent(light);
        gameObject->SetActive(true);
        // Disabling comes after activation, so the light has been live once before it is switched
        // off.
        light->SetEnabled(switchedOn);
        return light;
    }
    ParticleLightTemplateResolver m_Previous = nullptr;
};
} // namespace

TEST_F(LightParticleTemplatesTest, ParticleLightsFindTheirTemplateSwitchedOnOrOff)
{
    InstallParticleLightTemplates();
    ASSERT_EQ(&FindParticleLightTemplate, GetParticleLightTemplateResolver());
    for (bool switchedOn : {true, false})
    {
        Light* light = MakeLight(switchedOn);
        LightsModule lights;
        lights.light.SetInstanceID(light->GetInstanceID());
        lights.RefreshTemplate();
        EXPECT_EQ(&light->GetSharedData(), lights.templateParameters) << switchedOn;
        // Drops what the module holds before it and the next light's turn come.
        lights.ReleaseAll();
    }
    EXPECT_EQ(nullptr, FindParticleLightTemplate(0));
    GameObject* other = MakeGameObject("not a light");
    // A game object's ID does resolve to an object, but not to a light, so this covers the failed
    // cast; ID 0 above covers the early exit.
    EXPECT_EQ(nullptr, FindParticleLightTemplate(other->GetInstanceID()));
}

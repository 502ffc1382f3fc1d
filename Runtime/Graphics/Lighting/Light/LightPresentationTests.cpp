// A light's halo and flare registrations and its cookie's decode values.

#include "Runtime/Graphics/Lighting/Light/Light.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Graphics/Lighting/Presentation/TestLightPresentation.h"

namespace
{
// A stand-in for the lens flare asset, registered under its class name.
class TestFlareAsset : public NamedObject
{
public:
    TestFlareAsset(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
};

// Installs recording halo and flare managers in the global presentation hooks, so the tests can
// read what a light asked of them.
class LightPresentationTest : public CameraTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        RegisterLightClass();
        RegisterObjectClass({&TestFlareAsset::s_Type, NamedObject::GetTypeStatic(), "Flare", "", "Core", 121, sizeof(TestFlareAsset),
                             &ProduceObjectOfType<TestFlareAsset>});
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        GetLightPresentation().halos = &m_Halos;
        GetLightPresentation().flares = &m_Flares;
    }
    void TearDown() override
    {
        // The base teardown runs while both managers are still installed, so whatever it destroys
        // can still reach them. The hooks are cleared afterwards because the managers end with the
        // fixture.
        CameraTest::TearDown();
        GetLightPresentation().halos = nullptr;
        GetLightPresentation().flares = nullptr;
    }
    Light* MakeLight(bool drawHalo)
    {
        GameObject* gameObject = MakeGameObject("light");
        Light* light = NewObject<Light>();
        light->ResetToDefaults();
        // The flag is written straight into the record with no refresh; the halo is set up later,
        // when the light becomes active.
        light->EditSharedData().drawHalo = drawHalo ? 1 : 0;
        gameObject->AppendComponent(light);
        gameObject->SetActive(true);
        return light;
    }

    TestHaloManager m_Halos;
    TestFlareManager m_Flares;
};
} // namespace

TEST_F(LightPresentationTest, AnEnabledLightThatDrawsAHaloKeepsOneUntilItIsDisabled)
{
    Light* light = MakeLight(true);
    // Handle 0 means no halo, so the first one handed out is 1.
    ASSERT_EQ(1, light->GetHaloHandle());
    ASSERT_FALSE(m_Halos.updates.empty());
    const TestHaloManager::Update& update = m_Halos.updates.back();
    EXPECT_EQ(1, update.handle);
    EXPECT_EQ(std::vector<int32_t>{kHaloOwnerLight}, m_Halos.ownerKinds) << "a light registers a halo of the light kind";
    // Strength 0.5 times the default range of 10 gives a size of 5.
    EXPECT_FLOAT_EQ(0.5f * 10.0f, update.size) << "the default halo strength times the range";
    // The expected byte goes through the same conversion to 8 bits, so rounding cannot make the
    // two differ. The light is white, so checking red is enough.
    const uint8_t channel = ColorRGBA32::FromColorRGBAf(ColorRGBAf(LinearToGammaSpace(0.5f), 0, 0, 0)).r;
    EXPECT_EQ(channel, update.color.r) << "white scaled by the strength in gamma space";
    EXPECT_EQ(1u, update.layerMask);
    // Later set-ups have to send updates under the handle the light already holds, not add again.
    EXPECT_EQ(1, int(std::count(m_Halos.calls.begin(), m_Halos.calls.end(), "add"))) << "one halo however often it is set up";

    light->SetEnabled(false);
    // The handle is given back and reset to 0, so enabling the light again would ask for a new
    // halo.
    EXPECT_EQ(0, light->GetHaloHandle());
    EXPECT_EQ(std::vector<int32_t>{1}, m_Halos.deleted);
}

TEST_F(LightPresentationTest, AHaloManagerWithoutHandlesLeavesTheLightToAskAgain)
{
    m_Halos.refuse = true;
    Light* light = MakeLight(true);
    // A refused request leaves the handle at 0 and sends no update; as 0 still reads as no halo,
    // the next SetupHalo asks again.
    EXPECT_EQ(0, light->GetHaloHandle());
    EXPECT_TRUE(m_Halos.updates.empty());
    m_Halos.refuse = false;
    light->SetupHalo();
    EXPECT_EQ(1, light->GetHaloHandle());
}

TEST_F(LightPresentationTest, AFlareAssetGivesTheLightAFlareEntryAndRefreshModesPickWhatIsSetUp)
{
    Light* light = MakeLight(true);
    TestFlareAsset* flare = MakeObject<TestFlareAsset>();
    // The type is set before the flare, so the entry is directional from its first update.
    light->SetType(kLightDirectional);
    light->SetFlare(flare->GetInstanceID());
    // Flare handles start at 0, unlike halo handles, which is why -1 stands for no entry.
    ASSERT_EQ(0, light->GetFlareHandle());
    EXPECT_EQ(std::vector<int32_t>{kFlareOwnerLight}, m_Flares.owners);
    // This refers into the vector, so it is read before the refreshes below append to it.
    const FlareEntryUpdate& update = m_Flares.updates.back();
    EXPECT_EQ(flare->GetInstanceID(), update.flareID);
    EXPECT_TRUE(update.directional);
    EXPECT_EQ(6u, update.ignoreLayers);
    EXPECT_EQ(1.0f, update.brightness);
    EXPECT_EQ(3.0f, update.fadeSpeed);

    // The counts are noted first, so each refresh is judged by what it adds: mode 1 one halo
    // update, mode 0 one flare update as well.
    const size_t halos = m_Halos.updates.size(), flares = m_Flares.updates.size();
    RefreshLightHalosAndFlares(5);
    EXPECT_EQ(halos, m_Halos.updates.size()) << "mode 5 touches no light";
    EXPECT_EQ(flares, m_Flares.updates.size());
    RefreshLightHalosAndFlares(1);
    EXPECT_EQ(halos + 1, m_Halos.updates.size());
    EXPECT_EQ(flares, m_Flares.updates.size()) << "mode 1: halos only";
    RefreshLightHalosAndFlares(0);
    EXPECT_EQ(flares + 1, m_Flares.updates.size());

    // ID 0 names no flare, so the entry with handle 0 is released and the light falls back to -1.
    light->SetFlare(0);
    EXPECT_EQ(-1, light->GetFlareHandle());
    EXPECT_EQ(std::vector<int32_t>{0}, m_Flares.released);
}

TEST_F(LightPresentationTest, TheCookieDescriptionCarriesTheTexturesDecodeValues)
{
    TestTexture* cookie = MakeTexture(64, 64);
    // The usage mode is set before the cookie is assigned, so the decode values filled in for the
    // light are those of this mode.
    cookie->SetUsageMode(2);
    Light* light = MakeLight(false);
    light->SetType(kLightDirectional);
    light->SetCookie(cookie->GetInstanceID());
    float decode[4];
    // The description is raw bytes, so the floats are copied out; reading them through a cast
    // pointer would break alignment and aliasing rules.
    std::memcpy(decode, light->GetSharedData().cookie.bytes + kCookieDecodeValuesOffset, sizeof(decode));
    EXPECT_EQ(5.0f, decode[0]) << "an RGBM cookie in gamma space";
    EXPECT_EQ(1.0f, decode[1]);
    EXPECT_EQ(1.0f, decode[3]);
}

// The camera layer helpers on a real camera: show, hide and toggle by mask and by name,
// the signed visibility test, the set-visible switch, and a name no layer has.

#include "Game/Figures/CameraLayerExtensions.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Figures::CameraLayerExtensions;
using ScriptRuntime::Ref;

// The mask with only the given layer's bit set, for layers 0 to 31; kBit(3) is 8, and kBit(31) is
// the lowest int32_t value, which is negative.
constexpr int32_t kBit(int32_t layer)
{
    return static_cast<int32_t>(1u << layer);
}

// Runs the helpers against a real camera component, while the layer names come from a fake
// look-up, so the tests need no project layer settings.
class CameraLayerExtensionsTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        // AddComponent in SetUp needs the camera class to be known to the script runtime.
        RegisterCameraClass();
    }
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterCameraInternalCalls();
        // Knows three names: Map is layer 3, Cards is 8 and Top is 31, the sign bit. Any other
        // name gives -1, the answer for a layer that doesn't exist.
        m_Fakes.Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object* name) {
                   const std::string text = static_cast<System::String*>(name)->ToUtf8();
                   return text == "Map" ? 3 : text == "Cards" ? 8 : text == "Top" ? 31 : -1;
               }).Static();
        Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("camera"));
        m_Camera = holder->AddComponent<NuvroEngine::Camera>();
    }
    void TearDown() override
    {
        // The camera reference is let go before the base fixture takes the script runtime down.
        m_Camera = nullptr;
        ScriptLoopTest::TearDown();
    }
    static Ref<System::String> Name(const char* text) { return System::String::New(text); }

    ScriptRuntime::FakeInternalCalls m_Fakes;
    Ref<NuvroEngine::Camera> m_Camera;
};

TEST_F(CameraLayerExtensionsTest, MaskOperationsCombineWithTheCullingMask)
{
    // Each row gives a starting culling mask, the operation, its argument and the resulting mask.
    // The toggle row starts with bit 1 and toggles bits 1 and 3, so one goes off and the other on,
    // leaving 8.
    const struct
    {
        const char* what;
        int32_t start;
        void (*operation)(const CameraLayerExtensions::CameraRef&, int32_t);
        int32_t mask;
        int32_t expected;
    } cases[] = {
        {"show adds", kBit(1), &CameraLayerExtensions::ShowLayers, kBit(3), kBit(1) | kBit(3)},
        {"show of a shown layer keeps", kBit(3), &CameraLayerExtensions::ShowLayers, kBit(3), kBit(3)},
        {"hide removes", kBit(1) | kBit(3), &CameraLayerExtensions::HideLayers, kBit(3), kBit(1)},
        {"hide of a hidden layer keeps", kBit(1), &CameraLayerExtensions::HideLayers, kBit(3), kBit(1)},
        {"toggle flips on", kBit(1), &CameraLayerExtensions::ToggleLayers, kBit(3) | kBit(1), kBit(3)},
        {"toggle of bit 31", 0, &CameraLayerExtensions::ToggleLayers, kBit(31), kBit(31)},
    };
    for (const auto& c : cases)
    {
        // Set anew for each row, so no case depends on the one before it.
        m_Camera->set_cullingMask(c.start);
        c.operation(m_Camera, c.mask);
        EXPECT_EQ(c.expected, m_Camera->cullingMask()) << c.what;
    }
}

TEST_F(CameraLayerExtensionsTest, NamedLayersSwitchTheirOwnBitAndToggleTwiceRestores)
{
    // Layer 0 stays shown throughout, as proof that the named calls leave other bits alone.
    m_Camera->set_cullingMask(kBit(0));
    CameraLayerExtensions::ShowLayer(m_Camera, Name("Map"));
    EXPECT_EQ(kBit(0) | kBit(3), m_Camera->cullingMask());
    CameraLayerExtensions::SetLayerVisible(m_Camera, Name("Map"), true);
    EXPECT_EQ(kBit(0) | kBit(3), m_Camera->cullingMask()) << "already shown: the mask stays";
    // Cards starts hidden, so the first toggle shows it and the second brings back the mask from
    // before.
    CameraLayerExtensions::ToggleLayer(m_Camera, Name("Cards"));
    EXPECT_TRUE(CameraLayerExtensions::IsLayerVisible(m_Camera, Name("Cards")));
    CameraLayerExtensions::ToggleLayer(m_Camera, Name("Cards"));
    EXPECT_EQ(kBit(0) | kBit(3), m_Camera->cullingMask()) << "toggled twice";
    CameraLayerExtensions::SetLayerVisible(m_Camera, Name("Map"), false);
    EXPECT_EQ(kBit(0), m_Camera->cullingMask());
    CameraLayerExtensions::SetLayerVisible(m_Camera, Name("Map"), false);
    EXPECT_EQ(kBit(0), m_Camera->cullingMask()) << "already hidden: the mask stays";
    CameraLayerExtensions::HideLayer(m_Camera, Name("Cards"));
    EXPECT_EQ(kBit(0), m_Camera->cullingMask());
}

TEST_F(CameraLayerExtensionsTest, TheVisibilityTestIsSignedSoLayer31AloneNeverCounts)
{
    // -1 has all 32 bits set, so every layer is shown, layer 31 among them.
    m_Camera->set_cullingMask(-1);
    EXPECT_FALSE(CameraLayerExtensions::IsLayerVisible(m_Camera, kBit(31)));
    EXPECT_FALSE(CameraLayerExtensions::IsLayerVisible(m_Camera, Name("Top")));
    // The masked value is the sign bit plus 4, a negative number, so even the shown layer 2
    // doesn't count.
    EXPECT_FALSE(CameraLayerExtensions::IsLayerVisible(m_Camera, kBit(31) | kBit(2))) << "shown with bit 31 the masked value is negative";
    EXPECT_TRUE(CameraLayerExtensions::IsLayerVisible(m_Camera, kBit(2)));
    // The test reports Top as hidden, so ShowLayers does run here, and the OR finds the bit
    // already set.
    CameraLayerExtensions::SetLayerVisible(m_Camera, Name("Top"), true);
    EXPECT_EQ(-1, m_Camera->cullingMask()) << "OR with a set bit 31 changes nothing";
    m_Camera->set_cullingMask(kBit(2));
    // With bit 31 clear in the culling mask only bit 2 survives the AND, and 4 is above 0.
    EXPECT_TRUE(CameraLayerExtensions::IsLayerVisible(m_Camera, kBit(31) | kBit(2))) << "bit 31 hidden: the masked value is positive";
}

TEST_F(CameraLayerExtensionsTest, ANameNoLayerHasChangesNoMaskAndIsNotVisibleWithAWarning)
{
    // Every layer except 31. An unknown name wrongly mapped to bit 31 would show up as a changed
    // mask in the show and toggle cases.
    const int32_t all = ~kBit(31);
    const struct
    {
        const char* what;
        void (*operation)(const CameraLayerExtensions::CameraRef&, const CameraLayerExtensions::NameRef&);
    } cases[] = {
        {"show", &CameraLayerExtensions::ShowLayer},
        {"hide", &CameraLayerExtensions::HideLayer},
        {"toggle", &CameraLayerExtensions::ToggleLayer},
    };
    for (const auto& c : cases)
    {
        m_Camera->set_cullingMask(all);
        // A new capture for each operation, so the count of 1 belongs to that call alone.
        LogCapture log;
        c.operation(m_Camera, Name("Missing"));
        EXPECT_EQ(all, m_Camera->cullingMask()) << c.what << ": bit 31 is left alone";
        EXPECT_EQ(1, log.Count(std::string(CameraLayerExtensions::kUnknownLayerText) + "Missing")) << c.what;
    }
    LogCapture log;
    EXPECT_FALSE(CameraLayerExtensions::IsLayerVisible(m_Camera, Name("Missing")));
    // Mask 0 is never visible, so this goes on to ShowLayers, where OR with 0 keeps the mask.
    CameraLayerExtensions::SetLayerVisible(m_Camera, Name("Missing"), true);
    EXPECT_EQ(all, m_Camera->cullingMask());
    // One warning from the visibility test and one from the switch, which resolves the name a
    // single time although it both tests and shows.
    EXPECT_EQ(2, log.Count(std::string(CameraLayerExtensions::kUnknownLayerText) + "Missing"));
}
} // namespace

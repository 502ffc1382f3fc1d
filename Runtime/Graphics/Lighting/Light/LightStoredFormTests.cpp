// Stored lights from other machines: an old version read in a linear-space project and a
// current one written big-endian, both written straight from the stored layout.

#include "Runtime/Graphics/Lighting/Light/Light.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"

namespace
{
// Stands in the kPlayerSettings slot so that a test can choose the active colour space through one
// plain field. It starts at 1, the value the linear test expects back from GetActiveColorSpace.
class StoredFormPlayerSettings : public GlobalGameManager
{
public:
    StoredFormPlayerSettings(MemLabelId label, int creationMode) : GlobalGameManager(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    int32_t colorSpace = 1;
};

class LightStoredFormTest : public CameraTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        RegisterLightClass();
        RegisterObjectClass({&StoredFormPlayerSettings::s_Type, GlobalGameManager::GetTypeStatic(), "StoredFormPlayerSettings", "", "Core", 100941,
                             sizeof(StoredFormPlayerSettings), &ProduceObjectOfType<StoredFormPlayerSettings>});
    }
    void TearDown() override
    {
        // Both are cleared even if the test set neither. The reader casts whatever object it is
        // given to StoredFormPlayerSettings, so it must not stay installed for a test that uses
        // another settings class.
        SetManagerInContext(kPlayerSettings, nullptr);
        SetActiveColorSpaceReader(nullptr);
        CameraTest::TearDown();
    }
    Light* MakeLight()
    {
        GameObject* gameObject = MakeGameObject("light");
        Light* light = NewObject<Light>();
        light->ResetToDefaults();
        gameObject->AppendComponent(light);
        return light;
    }
    // A stored tree of the light at a version holding the named floats.
    static TypeTree FloatsTree(int version, std::initializer_list<const char*> names)
    {
        TypeTree tree;
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "Light", nullptr, 0);
        build.SetVersion(version);
        // The bytes carry no names, so a test must write its values in exactly the order of this
        // list.
        for (const char* name : names)
            build.TransferBasic(name, "float", nullptr, 4, 0);
        build.EndField();
        return tree;
    }
};

// Reverses the four bytes: 0x11223344 gives 0x11, 0x2200, 0x330000 and 0x44000000, which join to
// 0x44332211. Applying it twice restores the value.
uint32_t SwapBytes(uint32_t value) { return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24); }
} // namespace

TEST_F(LightStoredFormTest, AVersion5IntensityInALinearProjectIsDoubledInGammaSpace)
{
    StoredFormPlayerSettings* settings = MakeObject<StoredFormPlayerSettings>();
    SetManagerInContext(kPlayerSettings, settings);
    SetActiveColorSpaceReader([](const Object* object) { return int(static_cast<const StoredFormPlayerSettings*>(object)->colorSpace); });
    ASSERT_EQ(1, GetActiveColorSpace());

    // The stored 0.25 is first doubled to 0.5 and then, in a linear project, taken to gamma space.
    // Converting before doubling would give another number, so the expectation also fixes the
    // order.
    const TypeTree tree = FloatsTree(5, {"m_Intensity"});
    StreamWriteTransfer writer;
    writer.Write<float>(0.25f);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    Light* light = MakeLight();
    ASSERT_TRUE(ReadObjectChecked(*light, tree, bytes));
    EXPECT_FLOAT_EQ(LinearToGammaSpace(0.5f), light->GetSettings().intensity);

    // The same data in a gamma-space project is only doubled.
    settings->colorSpace = 0;
    Light* gamma = MakeLight();
    ASSERT_TRUE(ReadObjectChecked(*gamma, tree, bytes));
    EXPECT_EQ(0.5f, gamma->GetSettings().intensity);
}

TEST_F(LightStoredFormTest, ABigEndianLightReadsItsValuesSwapped)
{
    const TypeTree tree = FloatsTree(8, {"m_Intensity", "m_Range", "m_SpotAngle"});
    StreamWriteTransfer writer;
    for (float value : {2.5f, 7.0f, 45.0f})
    {
        // The bits are swapped as an integer and never held in a float, because a reversed pattern
        // need not be an ordinary number and could change when copied as one.
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        writer.Write<uint32_t>(SwapBytes(bits));
    }
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    Light* light = MakeLight();
    ASSERT_TRUE(ReadObjectChecked(*light, tree, bytes, kSwapEndianess));
    // Exact comparison is right here: swapping back restores the same bits, with no arithmetic to
    // round them.
    EXPECT_EQ(2.5f, light->GetSettings().intensity);
    EXPECT_EQ(7.0f, light->GetSettings().range);
    EXPECT_EQ(45.0f, light->GetSettings().spotAngle);
}

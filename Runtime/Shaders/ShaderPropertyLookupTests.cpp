/*
 * Checks how property ids resolve to values, how the time vectors are filled and how a texture is
 * matched to its sampler. The fixture gives each test a recording device, a stub provider of
 * default textures and two empty sheets. A test fills the sheets or the device's built-in block,
 * then calls the lookups, which reach that block through the current device. Expected indexes
 * follow the order of the Set calls, so moving those lines changes the numbers.
 */
#include "Runtime/Shaders/ShaderPropertyLookup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr ShaderTextureID kBlackTexture = 41;
constexpr ShaderTextureID kDefault2D = 90;

// Gives the special and the ordinary default different ids, 91 and 90, so a result shows which one
// was asked for.
TexturePropertyValue StubDefault(int dimension, bool special)
{
    TexturePropertyValue value;
    value.textureID = special ? 91 : kDefault2D;
    value.dimension = dimension;
    return value;
}

class ShaderPropertyLookupTest : public ::testing::Test
{
protected:
    // The lookups reach the device and the provider through global state, so both must be in place
    // before a test body runs.
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        SetDefaultTextureProvider(&StubDefault);
    }
    // Resets the global state while m_Device still exists, so no pointer to it outlives the
    // fixture. Cleaning the registry drops the names this test interned.
    void TearDown() override
    {
        SetDefaultTextureProvider(nullptr);
        SetGfxDevice(nullptr);
        FastPropertyName::CleanupRegistry();
    }
    BuiltinShaderParams& builtins() { return m_Device.GetBuiltinParams(); }
    // Puts a texture into the device's built-in entry of a built-in texture name.
    void SetBuiltinTexture(const char* name, ShaderTextureID id, int dimension)
    {
        // The id and dimension lead the entry. The mask below strips the two type bits of the
        // built-in id and leaves its slot in the texture table.
        const int32_t fields[6] = {int32_t(id), dimension, kShaderTexDimAny, 0, 0, -1};
        std::memcpy(&builtins().textures[GetPropertyNameID(name) & 0x3FFFFFFF], fields, sizeof(BuiltinTextureEntry));
    }

    RecordingGfxDevice m_Device;
    ShaderPropertySheet m_First{kMemShader};
    ShaderPropertySheet m_Second{kMemShader};
};

float FloatAt(const ShaderPropertyValueRef& ref)
{
    return *static_cast<const float*>(ref.value);
}

TEST_F(ShaderPropertyLookupTest, ValuesComeFromTheFirstSheetThenTheSecondThenDefaults)
{
    const int32_t both = GetPropertyNameID("_Both");
    const int32_t second = GetPropertyNameID("_SecondOnly");
    // _Other goes in first so that _Both lands at index 1 of the first sheet; _SecondOnly follows
    // _Both in the second sheet in the same way.
    m_First.SetFloat(GetPropertyNameID("_Other"), 7.0f);
    m_First.SetFloat(both, 1.0f);
    m_Second.SetFloat(both, 2.0f);
    m_Second.SetFloat(second, 3.0f);

    struct Case
    {
        int32_t name;
        float value;
        int index;
        int source;
    } cases[] = {
        {both, 1.0f, 1, kPropertyFromFirstSheet},
        {second, 3.0f, 1, kPropertyFromSecondSheet},
        {GetPropertyNameID("_Missing"), 0.0f, -1, kPropertyNotFound},
        {-1, 0.0f, -1, kPropertyNoName},
    };
    for (const Case& c : cases)
    {
        const ShaderPropertyValueRef ref = LookupFloatProperty(&m_First, &m_Second, c.name);
        EXPECT_EQ(c.value, FloatAt(ref)) << c.name;
        EXPECT_EQ(c.index, ref.index) << c.name;
        EXPECT_EQ(c.source, ref.source) << c.name;
        EXPECT_EQ(1, ref.arraySize) << c.name;
    }

    // Each type searches its own range, and matrices default to the identity.
    EXPECT_EQ(kPropertyNotFound, LookupVectorProperty(&m_First, &m_Second, both).source);
    // Both sheets may be null. Elements 0 and 1 are one diagonal and one off-diagonal value,
    // enough to tell the identity from zeros.
    const ShaderPropertyValueRef matrix = LookupMatrixProperty(nullptr, nullptr, both);
    EXPECT_EQ(1.0f, static_cast<const float*>(matrix.value)[0]);
    EXPECT_EQ(0.0f, static_cast<const float*>(matrix.value)[1]);
    m_Second.SetBuffer(GetPropertyNameID("_Buffer"), 12);
    EXPECT_EQ(12u, *static_cast<const uint32_t*>(LookupBufferProperty(&m_First, &m_Second, GetPropertyNameID("_Buffer")).value));
}

TEST_F(ShaderPropertyLookupTest, BuiltinIdsReadTheDeviceValues)
{
    builtins().vectors[75][0] = 4.5f;
    builtins().vectors[16][2] = 3.0f;
    m_First.SetFloat(GetPropertyNameID("_Time"), 99.0f); // a sheet never shadows a built-in

    // _Time is a built-in vector; read as a float it yields its x component, 4.5.
    const ShaderPropertyValueRef time = LookupFloatProperty(&m_First, nullptr, GetPropertyNameID("_Time"));
    EXPECT_EQ(4.5f, FloatAt(time));
    EXPECT_EQ(kPropertyFromBuiltin, time.source);
    EXPECT_EQ(75, time.index);

    // An array name resolves to the slot of its first element, here 16, with the element count
    // beside it.
    const ShaderPropertyValueRef spots = LookupVectorProperty(nullptr, nullptr, GetPropertyNameID("nuvro_SpotDirection"));
    EXPECT_EQ(3.0f, static_cast<const float*>(spots.value)[2]);
    EXPECT_EQ(8, spots.arraySize);

    const ShaderPropertyValueRef shadow = LookupMatrixProperty(nullptr, nullptr, GetPropertyNameID("_World2Shadow2"));
    // Compares addresses: the reference points into the device's block, not at a copy.
    EXPECT_EQ(&builtins().matrices[8], shadow.value);
    EXPECT_EQ(kPropertyFromBuiltin, shadow.source);
}

TEST_F(ShaderPropertyLookupTest, TexturesFallBackToTheirDefaultNameThenTheDimensionDefault)
{
    SetBuiltinTexture("black", kBlackTexture, kShaderTexDim2D);
    const int32_t mainTex = GetPropertyNameID("_MainTex");
    const int32_t bumpMap = GetPropertyNameID("_BumpMap");

    SerializedTextureProperty property;
    property.m_DefaultName = "black";
    property.m_TexDim = kShaderTexDim2D;
    const TexturePropertyValue unset = InitTexturePropertyDefault(property);
    EXPECT_EQ(0u, unset.textureID);
    // The extra field carries the id of the default texture's name, which is what leads an unset
    // record to the built-in black texture.
    EXPECT_EQ(GetPropertyNameID("black"), unset.extra);
    m_First.SetTextureRecord(mainTex, unset);

    const ShaderTextureValueRef black = LookupTextureProperty(&m_First, nullptr, mainTex, kShaderTexDim2D, false);
    EXPECT_EQ(kBlackTexture, black.value.textureID);
    EXPECT_EQ(kPropertyFromBuiltin, black.source);
    TexturePropertyValue found;
    ASSERT_TRUE(FindTexturePropertyValue(m_First, mainTex, kShaderTexDim2D, found));
    EXPECT_EQ(kBlackTexture, found.textureID);

    // A set texture of the wrong dimension is passed over; a fitting one is taken.
    m_Second.SetTextureWithID(bumpMap, 7, kShaderTexDimCube, 0);
    // The first sheet lacks _BumpMap and the second holds a cube texture, so a 2D request passes
    // both and ends at the stub's 2D default.
    const ShaderTextureValueRef missing = LookupTextureProperty(&m_First, &m_Second, bumpMap, kShaderTexDim2D, false);
    EXPECT_EQ(kDefault2D, missing.value.textureID);
    EXPECT_EQ(kPropertyNotFound, missing.source);
    EXPECT_EQ(91u, LookupTextureProperty(nullptr, nullptr, bumpMap, kShaderTexDim2D, true).value.textureID);
    const ShaderTextureValueRef anyDimension = LookupTextureProperty(&m_First, &m_Second, bumpMap, kShaderTexDimAny, false);
    EXPECT_EQ(7u, anyDimension.value.textureID);
    EXPECT_EQ(kPropertyFromSecondSheet, anyDimension.source);

    // False because _BumpMap was put into the second sheet alone; a missing id differs from an
    // unset texture, which still yields a value.
    EXPECT_FALSE(FindTexturePropertyValue(m_First, bumpMap, kShaderTexDim2D, found));
}

TEST_F(ShaderPropertyLookupTest, TimeValuesClampTheirDeltas)
{
    // A delta of 0 becomes 0.005 with reciprocal 200, and a delta of 1 becomes 0.2 with reciprocal
    // 5. The previous time still subtracts the raw delta: 10 - 1 = 9.
    struct Case
    {
        float delta;
        float clamped;
    } cases[] = {{0.0f, 0.005f}, {0.05f, 0.05f}, {1.0f, 0.2f}};
    for (const Case& c : cases)
    {
        BuiltinShaderParams params;
        SetShaderTimeValues(params, -1.0f, 10.0f, c.delta, c.delta);
        EXPECT_TRUE(params.changed);
        EXPECT_FLOAT_EQ(c.clamped, params.vectors[80][0]) << c.delta;
        EXPECT_FLOAT_EQ(1.0f / c.clamped, params.vectors[80][1]) << c.delta;
        EXPECT_FLOAT_EQ(10.0f - c.delta, params.vectors[76][1]) << c.delta; // unclamped
    }
    // A non-finite delta or smooth delta takes the lower bound.
    for (float delta : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
    {
        BuiltinShaderParams params;
        SetShaderTimeValues(params, -1.0f, 10.0f, delta, delta);
        // Both delta pairs are checked: the value and its reciprocal, then the same for the smooth
        // delta.
        const float expected[4] = {0.005f, 200.0f, 0.005f, 200.0f};
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(expected[k], params.vectors[80][k]) << delta << " component " << k;
    }
    BuiltinShaderParams params;
    // The override of 2 wins over the time of 10: 2 / 20 = 0.1, 2 * 3 = 6, the sine takes 2 / 8 =
    // 0.25, and the last vector wraps 2 * 4 = 8 by pi.
    SetShaderTimeValues(params, 2.0f, 10.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(0.1f, params.vectors[75][0]);
    EXPECT_FLOAT_EQ(6.0f, params.vectors[75][3]);
    EXPECT_FLOAT_EQ(std::sin(0.25f), params.vectors[77][0]);
    EXPECT_FLOAT_EQ(std::fmod(8.0f, 3.1415927f), params.vectors[79][3]);
    EXPECT_EQ(200.0f, params.vectors[80][1]);
}

TEST_F(ShaderPropertyLookupTest, MultisampleMismatchBindsTheDefaultTexture)
{
    // In the mismatch rows the bound id becomes the default, while boundMultiSampled still follows
    // the texture's own flag. A texture id of 0 takes the default without an error.
    struct Case
    {
        bool textureMultiSampled;
        bool samplerMultiSampled;
        ShaderTextureID textureID;
        ShaderTextureID bound;
        bool boundMultiSampled;
        const char* error;
    } cases[] = {
        {false, false, 5, 5, false, nullptr},
        {true, true, 5, 5, true, nullptr},
        {false, false, 0, kDefault2D, false, nullptr},
        {true, false, 5, kDefault2D, true, "A multisampled texture being bound to a non-multisampled sampler. Disabling in order to avoid undefined behavior. Please use Texture2DMS in the shader."},
        {false, true, 5, kDefault2D, false, "A non-multisampled texture being bound to a multisampled sampler. Disabling in order to avoid undefined behavior. Please enable the bindMS flag on the texture."},
    };
    for (const Case& c : cases)
    {
        TexturePropertyValue texture;
        texture.textureID = c.textureID;
        texture.dimension = kShaderTexDim2D;
        texture.flag = c.textureMultiSampled ? 1 : 0;
        // A new capture for each case keeps one case's messages out of the next case's count.
        LogCapture log;
        TextureBinding binding;
        ResolveTextureBinding(texture, 3, 2, c.samplerMultiSampled, binding);
        EXPECT_EQ(3, binding.textureRegister);
        EXPECT_EQ(2, binding.samplerIndex);
        EXPECT_EQ(c.bound, binding.textureID);
        EXPECT_EQ(c.boundMultiSampled, binding.multiSampled);
        if (c.error != nullptr)
            EXPECT_EQ(1, log.Count(c.error));
        else
            EXPECT_TRUE(log.Records().empty());
    }
}
} // namespace

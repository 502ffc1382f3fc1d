/*
 * Exercises the property sheet through its public interface and checks the stored bytes, offsets,
 * descriptors and log messages that its setters leave. A fixture gives each test an empty sheet.
 * The first tests cover layout, colour conversion, arrays, textures, hashing, flat copies and
 * appended or pending properties. The later ones pack the sheets through a program's parameter set
 * twice, once through a view with a values stamp and once through a wrapper without it, and
 * require equal bytes. Those comparisons rest on two things the sheet maintains: the stamp, which
 * follows layout and storage, and the change log, which follows values written in place.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheetGpuValues.h"
#include "Runtime/Shaders/ShaderColorSpace.h"
#include "Runtime/Utilities/XXHash.h"

namespace
{
// Plain functions, because the colour space query is installed as a function pointer. The answer 1
// means a linear project and 0 a gamma one; with no query installed the answer is -1 and nothing
// is converted.
int LinearColorSpace() { return 1; }
int GammaColorSpace() { return 0; }

// A texture whose getters give distinguishable answers, so a stored value shows which getter a
// setter asked: id 7 is the stored one and 8 the resolved one, 64x32 is the data size and 128x64
// the GL size, and the HDR values start with 2 in a linear project and 4 otherwise. The public
// fields let a test change one answer between two calls.
class FakeTexture : public ShaderTextureSource
{
public:
    bool unavailable = false;
    ShaderTextureID stored = 7u;
    ShaderTextureID resolved = 8u;
    ShaderTextureID secondary = 0u;
    int dimension = kShaderTexDim2D;
    bool IsUnavailableForBinding() const override { return unavailable; }
    ShaderTextureID GetStoredTextureID() const override { return stored; }
    ShaderTextureID GetTextureID() const override { return resolved; }
    ShaderTextureID GetSecondaryTextureID() const override { return secondary; }
    int GetDimension() const override { return dimension; }
    int GetBindingValue() const override { return 3; }
    int GetBindingFlag() const override { return 1; }
    int GetDataWidth() const override { return 64; }
    int GetDataHeight() const override { return 32; }
    int GetGLWidth() const override { return 128; }
    int GetGLHeight() const override { return 64; }
    float GetTexelSizeX() const override { return 1.0f / 64; }
    float GetTexelSizeY() const override { return 1.0f / 32; }
    Vector4f GetHDRDecodeValues(bool linear) const override { return linear ? Vector4f(2, 2, 0, 1) : Vector4f(4, 4, 0, 1); }
};

// An absent name is reported with its text and then answered with -99s, so the caller's comparison
// fails too instead of reading at index -1. ASSERT_GE cannot be used here, since it returns
// without a value. The result comes from GetVector, so a gamma colour arrives converted back to
// sRGB.
Vector4f VectorOf(const ShaderPropertySheet& sheet, const char* name)
{
    int index = sheet.FindVectorIndex(GetPropertyNameID(name));
    EXPECT_GE(index, 0) << name;
    return index >= 0 ? sheet.GetVector(index) : Vector4f(-99, -99, -99, -99);
}

// Compares exactly, without tolerance. It suits values stored as given or fractions such as 1/64
// that a float holds exactly; converted colours are compared with EXPECT_NEAR instead.
void ExpectVector(const Vector4f& actual, const Vector4f& expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
    EXPECT_EQ(actual.w, expected.w);
}

class ShaderPropertySheetTest : public ::testing::Test
{
protected:
    // The colour space query and the name registry are shared by the whole process. A query left
    // on linear would make the next test store its gamma colours converted. The sheet itself is
    // destroyed after this runs, together with the fixture.
    void TearDown() override
    {
        SetShaderActiveColorSpaceQuery(nullptr);
        FastPropertyName::CleanupRegistry();
    }
    ShaderPropertySheet sheet{kMemShader};
};

TEST_F(ShaderPropertySheetTest, PropertiesAreSortedByTypeWhileValuesAppend)
{
    // The translation 5, 6, 7 sits in elements 12 to 14, which is why element 12 is read back as 5
    // below.
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    // The properties are created in an order unlike the type order (matrix, vector, float,
    // buffer), so that property indices and value offsets disagree and a mix-up of the two would
    // show.
    sheet.SetMatrix(GetPropertyNameID("_M"), matrix);
    sheet.SetVector(GetPropertyNameID("_V"), Vector4f(1, 2, 3, 4));
    sheet.SetFloat(GetPropertyNameID("_F"), 0.25f);
    sheet.SetBuffer(GetPropertyNameID("_B"), 0xABCDu);
    sheet.SetFloat(GetPropertyNameID("_F"), 0.5f); // found, not added

    EXPECT_EQ(sheet.GetPropertyCount(), 4);
    // One property each of float, vector, matrix and buffer takes index 0, 1, 2 and 3. The texture
    // range is empty, so its begin and its end are both 3, and the last entry is the total count.
    const int expectedBegin[] = {0, 1, 2, 3, 3, 4};
    for (int t = 0; t <= kShaderPropTypeCount; ++t)
        EXPECT_EQ(sheet.GetRangeBegin(t), expectedBegin[t]) << t;
    // Offsets follow creation order, whatever the index: the matrix takes bytes 0 to 63, the
    // vector 64 to 79, the float 80 to 83 and the buffer handle 84 to 87, which makes 88 bytes in
    // all. The second SetFloat added none.
    EXPECT_EQ(ShaderPropertyDescriptor::Offset(sheet.GetDescriptor(2)), 0u); // the matrix came first
    EXPECT_EQ(ShaderPropertyDescriptor::Offset(sheet.GetDescriptor(1)), 64u);
    EXPECT_EQ(ShaderPropertyDescriptor::Offset(sheet.GetDescriptor(0)), 80u);
    EXPECT_EQ(sheet.GetValueBufferSize(), 88u);
    EXPECT_EQ(sheet.GetFloat(0), 0.5f);
    ExpectVector(sheet.GetVector(1), Vector4f(1, 2, 3, 4));
    EXPECT_EQ(sheet.GetValueFloats(2)[12], 5.0f);
    EXPECT_EQ(sheet.GetBuffer(3), 0xABCDu);
    EXPECT_EQ(sheet.FindPropertyIndex(GetPropertyNameID("_V"), kShaderPropVector), 1);
    EXPECT_EQ(sheet.FindPropertyIndex(GetPropertyNameID("_V"), kShaderPropFloat), -1);
    EXPECT_EQ(sheet.FindBufferValueOffset(GetPropertyNameID("_B")), 84);
    EXPECT_TRUE(sheet.HasProperty(GetPropertyNameID("_M")));
    EXPECT_FALSE(sheet.HasProperty(GetPropertyNameID("_Missing")));

    // With this flag no search is made, so a second property of the same name and type appears and
    // the float range grows from one entry to two. Callers that use it must know the name is new
    // or accept a duplicate.
    sheet.SetFloat(GetPropertyNameID("_F"), 1.0f, kShaderPropertyAlwaysAdd);
    EXPECT_EQ(sheet.GetRangeEnd(kShaderPropFloat), 2);

    // Even when the storage is kept, the ranges are emptied, so a search has nothing to look
    // through and cannot find a name left over in memory.
    sheet.Clear(true);
    EXPECT_TRUE(sheet.IsEmpty());
    EXPECT_EQ(sheet.FindPropertyIndex(GetPropertyNameID("_F"), kShaderPropFloat), -1);
}

TEST_F(ShaderPropertySheetTest, TheTextureAndBufferRangeLookupsGiveOnlyTheValueOffset)
{
    // An empty range must give -1 and not 0, because 0 is the valid offset of the first value
    // block.
    ShaderPropertySheet empty(kMemShader);
    EXPECT_EQ(-1, empty.FindTextureValueOffset(GetPropertyNameID("_T")));
    EXPECT_EQ(-1, empty.FindBufferValueOffset(GetPropertyNameID("_B")));

    sheet.SetFloat(GetPropertyNameID("_F"), 1.0f);
    sheet.SetTextureWithID(GetPropertyNameID("_T"), 5u, kShaderTexDim2D, 0);
    sheet.SetBuffer(GetPropertyNameID("_B"), 9u);
    const int texture = sheet.FindPropertyIndex(GetPropertyNameID("_T"), kShaderPropTexture);
    const int buffer = sheet.FindPropertyIndex(GetPropertyNameID("_B"), kShaderPropBuffer);
    ASSERT_GE(texture, 0);
    ASSERT_GE(buffer, 0);
    // The flag bits above the offset are not part of the answer.
    sheet.SetDescriptorBits(texture, ShaderPropertyDescriptor::kCompanionBit | ShaderPropertyDescriptor::kGammaBit);
    // Bit 31 makes a descriptor negative when read as an int, so a lookup that returned it
    // unmasked would look like a miss to a caller testing for less than 0.
    sheet.SetDescriptorBits(buffer, ShaderPropertyDescriptor::kCompanionBit);
    EXPECT_EQ(int(ShaderPropertyDescriptor::Offset(sheet.GetDescriptor(texture))), sheet.FindTextureValueOffset(GetPropertyNameID("_T")));
    EXPECT_EQ(int(ShaderPropertyDescriptor::Offset(sheet.GetDescriptor(buffer))), sheet.FindBufferValueOffset(GetPropertyNameID("_B")));
    // Offsets have 20 bits, so an answer at or above 1 << 20 would contain part of the array size
    // or a flag.
    EXPECT_LT(sheet.FindBufferValueOffset(GetPropertyNameID("_B")), 1 << 20);
    EXPECT_EQ(-1, sheet.FindTextureValueOffset(GetPropertyNameID("_F"))) << "a float is outside the texture range";
    EXPECT_EQ(-1, sheet.FindBufferValueOffset(GetPropertyNameID("_T")));
}

TEST_F(ShaderPropertySheetTest, GammaColoursInLinearAndGammaProjects)
{
    // The query must be installed before the setters run, because the conversion happens when a
    // value is stored and again, in reverse, when it is read.
    SetShaderActiveColorSpaceQuery(LinearColorSpace);
    int32_t name = GetPropertyNameID("_Glow");
    sheet.SetFloat(name, 0.5f, kShaderPropertyGammaColor);
    // The sRGB curve for 0.5 is ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214. GetValueFloats shows
    // this stored linear number, while GetFloat converts it back to 0.5.
    EXPECT_NEAR(*sheet.GetValueFloats(0), std::pow(0.555f / 1.055f, 2.4f), 1e-6f);
    EXPECT_NEAR(*sheet.GetValueFloats(0), 0.214f, 1e-3f);
    EXPECT_NEAR(sheet.GetFloat(0), 0.5f, 1e-6f);
    // The gamma bit stays: a later plain set converts too.
    sheet.SetFloat(name, 1.0f);
    EXPECT_EQ(*sheet.GetValueFloats(0), 1.0f);
    sheet.SetFloat(name, 2.0f);
    // Above 1 the plain power 2.2 is used in place of the sRGB curve: 2 is stored as about 4.59.
    EXPECT_EQ(*sheet.GetValueFloats(0), std::pow(2.0f, 2.2f));

    int32_t color = GetPropertyNameID("_Color");
    sheet.SetVector(color, Vector4f(0.5f, 0.02f, 0.5f, 0.5f), kShaderPropertyGammaColor);
    const float* stored = sheet.GetValueFloats(sheet.FindVectorIndex(color));
    EXPECT_NEAR(stored[0], 0.214f, 1e-3f);
    // Small values lie on the straight part of the sRGB curve, which divides by 12.92: 0.02
    // becomes about 0.00155.
    EXPECT_EQ(stored[1], 0.02f / 12.92f);
    EXPECT_EQ(stored[3], 0.5f); // w is never converted
    Vector4f back = sheet.GetVector(sheet.FindVectorIndex(color));
    EXPECT_NEAR(back.x, 0.5f, 1e-6f);
    EXPECT_EQ(back.w, 0.5f);

    // Without player settings the engine-wide query answers -1: no conversion.
    SetShaderActiveColorSpaceQuery(nullptr);
    EXPECT_EQ(GetShaderActiveColorSpace(), -1);
    SetShaderActiveColorSpaceQuery(GammaColorSpace);
    // A gamma project stores the colour as given, yet the gamma bit is still recorded in the
    // descriptor. The bit therefore says what the value is, not whether it was converted.
    ShaderPropertySheet gamma(kMemShader);
    gamma.SetFloat(name, 0.5f, kShaderPropertyGammaColor);
    EXPECT_EQ(*gamma.GetValueFloats(0), 0.5f);
    EXPECT_EQ(gamma.GetFloat(0), 0.5f);
    EXPECT_NE(gamma.GetDescriptor(0) & ShaderPropertyDescriptor::kGammaBit, 0u);
}

TEST_F(ShaderPropertySheetTest, VectorComponent)
{
    SetShaderActiveColorSpaceQuery(LinearColorSpace);
    int32_t name = GetPropertyNameID("_Tint");
    // The vector is absent, so it is created from the default and then component 3 is overwritten
    // with 0.25. Since w is not a colour channel, this value is stored unconverted although the
    // property is marked as a gamma colour.
    sheet.SetVectorComponent(name, 3, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), kShaderPropertyGammaColor, 0.25f);
    // Component 3 leaves the default unconverted.
    ExpectVector(Vector4f(sheet.GetValueFloats(0)[0], sheet.GetValueFloats(0)[1], sheet.GetValueFloats(0)[2], sheet.GetValueFloats(0)[3]),
                 Vector4f(0.5f, 0.5f, 0.5f, 0.25f));
    // The vector exists now, so the default of zeroes is ignored and y keeps its 0.5. Passing no
    // flags does not remove the gamma mark either, so the new x of 0.5 is stored as about 0.214.
    sheet.SetVectorComponent(name, 0, Vector4f(0, 0, 0, 0), 0, 0.5f);
    EXPECT_NEAR(sheet.GetValueFloats(0)[0], 0.214f, 1e-3f); // the gamma bit from the first call
    EXPECT_EQ(sheet.GetValueFloats(0)[1], 0.5f);

    int32_t fresh = GetPropertyNameID("_Fresh");
    // When a colour channel is set on a new gamma colour, the default is converted first: x goes
    // from 0.5 to about 0.214, while w stays 1. The written y of 1 is a fixed point of the curve.
    sheet.SetVectorComponent(fresh, 1, Vector4f(0.5f, 0.5f, 0.5f, 1), kShaderPropertyGammaColor, 1.0f);
    const float* value = sheet.GetValueFloats(sheet.FindVectorIndex(fresh));
    EXPECT_NEAR(value[0], 0.214f, 1e-3f);
    EXPECT_EQ(value[1], 1.0f);
    EXPECT_EQ(value[3], 1.0f);
}

TEST_F(ShaderPropertySheetTest, ArraysAreCapped)
{
    int32_t name = GetPropertyNameID("_Weights");
    std::vector<float> source(1500);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = float(i);
    LogCapture capture;
    // A count of 0 adds no property and logs nothing; the -1 it returns must not be used as an
    // index.
    EXPECT_EQ(sheet.SetArray(name, kShaderPropFloat, source.data(), 0), -1);
    EXPECT_TRUE(sheet.IsEmpty());

    // The array size has 10 bits in the descriptor (20 to 29), hence the cap of 1023. An uncapped
    // 1500 is 1024 + 476, and its top bit would land on bit 30 and mark the array as a gamma
    // colour.
    int index = sheet.SetArray(name, kShaderPropFloat, source.data(), 1500);
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].message, "Property (_Weights) exceeds maximum allowed array size (1500). Cap to (1023).");
    EXPECT_EQ(capture.Records()[0].type, kLogTypeWarning);
    EXPECT_EQ(ShaderPropertyDescriptor::ArraySize(sheet.GetDescriptor(index)), 1023);
    EXPECT_EQ(sheet.GetValueBufferSize(), 1023u * 4);
    EXPECT_EQ(sheet.GetValueFloats(index)[1022], 1022.0f);

    int32_t vectors = GetPropertyNameID("_Points");
    const float first[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    sheet.SetArray(vectors, kShaderPropVector, first, 2);
    capture.Clear();
    std::vector<float> more(12, 9.0f);
    // A value block never moves or grows, so an array keeps the size it was created with. Of the
    // 12 floats offered, the first 8 are taken, which fills the two existing vectors; float 7 is
    // the last one written.
    index = sheet.SetArray(vectors, kShaderPropVector, more.data(), 3);
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].message, "Property (_Points) exceeds previous array size (3 vs 2). Cap to previous size.");
    EXPECT_EQ(sheet.GetValueFloats(index)[7], 9.0f);
    // The vectors start at byte 4092, right after the 1023 floats, so blocks follow each other
    // without padding to 16 bytes. Code that reads a vector from the value buffer cannot count on
    // 16-byte alignment.
    EXPECT_EQ(sheet.GetValueBufferSize(), 1023u * 4 + 32);

    // Fewer elements keep the ones past the count; a null source zeroes.
    capture.Clear();
    // One element of two is written: floats 0 to 3 become 0 and floats 4 to 7 keep the 9 from the
    // call before. A smaller count does not shrink the array, and index stays valid because no
    // property is added.
    sheet.SetArray(vectors, kShaderPropVector, nullptr, 1);
    EXPECT_TRUE(capture.Records().empty());
    EXPECT_EQ(sheet.GetValueFloats(index)[3], 0.0f);
    EXPECT_EQ(sheet.GetValueFloats(index)[4], 9.0f);
}

TEST_F(ShaderPropertySheetTest, NullTextureCreatesDefaultCompanions)
{
    TexturePropertyName name(GetPropertyNameID("_MainTex"));
    // Setting a null texture is not a no-op: it creates the texture property and its three
    // companion vectors, so later readers find usable defaults.
    sheet.SetTexture(name, nullptr);
    EXPECT_EQ(sheet.GetPropertyCount(), 4);
    EXPECT_EQ(sheet.GetRangeEnd(kShaderPropVector) - sheet.GetRangeBegin(kShaderPropVector), 3);
    for (int index = sheet.GetRangeBegin(kShaderPropVector); index < sheet.GetRangeEnd(kShaderPropVector); ++index)
        EXPECT_NE(sheet.GetDescriptor(index) & ShaderPropertyDescriptor::kCompanionBit, 0u);
    // Scale 1 and offset 0 leave texture coordinates unchanged; the texel size and the HDR decode
    // values get neutral defaults in the same way.
    ExpectVector(VectorOf(sheet, "_MainTex_ST"), Vector4f(1, 1, 0, 0));
    ExpectVector(VectorOf(sheet, "_MainTex_TexelSize"), Vector4f(1, 1, 1, 1));
    ExpectVector(VectorOf(sheet, "_MainTex_HDR"), Vector4f(1, 1, 0, 0));
    const TexturePropertyValue* record = sheet.GetTextureValue(sheet.GetRangeBegin(kShaderPropTexture));
    EXPECT_EQ(record->textureID, 0u);
    EXPECT_EQ(record->dimension, 0);
    EXPECT_EQ(record->declaredDimension, 1);
    EXPECT_EQ(record->extra, -1);
    // The record keeps where each companion is, in the order scale and offset, texel size, HDR.
    // This spares the setters a search by name.
    EXPECT_EQ(record->scaleOffsetIndex, 0);
    EXPECT_EQ(record->texelSizeIndex, 1);
    EXPECT_EQ(record->hdrIndex, 2);
}

TEST_F(ShaderPropertySheetTest, TexturesFromObjects)
{
    SetShaderActiveColorSpaceQuery(LinearColorSpace);
    FakeTexture texture;
    TexturePropertyName name(GetPropertyNameID("_BumpMap"));
    // The plain setter takes the stored id 7. The texel size vector is built as (texel x, texel y,
    // width, height), here from the data size 64x32, and the HDR values are those for a linear
    // project because the query answers 1.
    sheet.SetTextureWithScaleOffset(name, &texture, Vector2f(2, 3), Vector2f(0.5f, 0));
    int textureIndex = sheet.GetRangeBegin(kShaderPropTexture);
    const TexturePropertyValue* record = sheet.GetTextureValue(textureIndex);
    EXPECT_EQ(record->textureID, 7u);
    EXPECT_EQ(record->dimension, kShaderTexDim2D);
    EXPECT_EQ(record->value, 3);
    EXPECT_EQ(record->flag, 1);
    ExpectVector(VectorOf(sheet, "_BumpMap_TexelSize"), Vector4f(1.0f / 64, 1.0f / 32, 64, 32));
    ExpectVector(VectorOf(sheet, "_BumpMap_HDR"), Vector4f(2, 2, 0, 1));
    ExpectVector(VectorOf(sheet, "_BumpMap_ST"), Vector4f(2, 3, 0.5f, 0));

    // The resolved setter takes id 8 and the GL size 128x64, while the first two components still
    // come from the texel size getters. This setter leaves the scale and offset alone.
    sheet.SetTextureResolved(name, &texture);
    EXPECT_EQ(sheet.GetTextureValue(textureIndex)->textureID, 8u);
    ExpectVector(VectorOf(sheet, "_BumpMap_TexelSize"), Vector4f(1.0f / 64, 1.0f / 32, 128, 64));
    ExpectVector(VectorOf(sheet, "_BumpMap_ST"), Vector4f(2, 3, 0.5f, 0)); // untouched

    sheet.SetTextureSecondary(name, &texture); // no secondary id: cleared
    EXPECT_EQ(sheet.GetTextureValue(textureIndex)->textureID, 0u);
    texture.secondary = 12u;
    sheet.SetTextureSecondary(name, &texture);
    EXPECT_EQ(sheet.GetTextureValue(textureIndex)->textureID, 12u);

    // An unavailable texture is handled like a null one: the id and the flag go to 0 and both size
    // and HDR companions return to their defaults, so no dimensions of the earlier texture linger.
    texture.unavailable = true;
    sheet.SetTexture(name, &texture);
    EXPECT_EQ(sheet.GetTextureValue(textureIndex)->textureID, 0u);
    EXPECT_EQ(sheet.GetTextureValue(textureIndex)->flag, 0);
    ExpectVector(VectorOf(sheet, "_BumpMap_TexelSize"), Vector4f(1, 1, 1, 1));
    ExpectVector(VectorOf(sheet, "_BumpMap_HDR"), Vector4f(1, 1, 0, 0));
    // After all these setters there is still one texture and three companions. That also keeps
    // textureIndex valid throughout the test.
    EXPECT_EQ(sheet.GetPropertyCount(), 4);
}

TEST_F(ShaderPropertySheetTest, DimensionMismatchIsReportedAndStored)
{
    int32_t name = GetPropertyNameID("_Cube");
    // The expected dimension is given through the initial record when the property is added; later
    // assignments are compared with it.
    TexturePropertyValue declared;
    declared.declaredDimension = kShaderTexDimCube;
    sheet.AddTextureProperty(name, &declared);
    LogCapture capture;
    // The mismatch is only reported. The id and the dimension are stored as given, so a reader of
    // the record must be ready to meet a dimension other than the declared one.
    const TexturePropertyValue* record = sheet.SetTextureWithID(name, 5u, kShaderTexDim2D, 0);
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].message, "Error assigning 2D texture to cubemap texture property '_Cube': Dimensions must match");
    EXPECT_EQ(record->textureID, 5u);
    EXPECT_EQ(record->dimension, kShaderTexDim2D);
    EXPECT_EQ(sheet.GetPropertyCount(), 1); // no companions from this setter
}

TEST_F(ShaderPropertySheetTest, CompanionIndexSurvivesAddedFloats)
{
    TexturePropertyName name(GetPropertyNameID("_MainTex"));
    sheet.SetVector(GetPropertyNameID("_Before"), Vector4f(9, 9, 9, 9));
    sheet.SetTexture(name, nullptr);
    // Each float is inserted ahead of the vector range and raises the property index of the
    // vectors by one. A scale and offset write that used an old absolute index would hit another
    // property, which is why _Before is checked as well.
    sheet.SetFloat(GetPropertyNameID("_A"), 1);
    sheet.SetFloat(GetPropertyNameID("_B"), 2);
    sheet.SetTextureScaleOffset(name, Vector2f(4, 4), Vector2f(1, 1));
    ExpectVector(VectorOf(sheet, "_MainTex_ST"), Vector4f(4, 4, 1, 1));
    ExpectVector(VectorOf(sheet, "_Before"), Vector4f(9, 9, 9, 9));
    // The count is two floats, _Before, three companions and the texture. An eighth property would
    // mean the companion had not been found again and was added twice.
    EXPECT_EQ(sheet.GetPropertyCount(), 7);
}

TEST_F(ShaderPropertySheetTest, ScaleOffsetSnapping)
{
    struct Case { Vector2f scale; Vector2f offset; Vector4f stored; };
    // Snapping to (1, 1, 0, 0) applies to the vector as a whole. In the first case each component
    // is within 0.0000005 of that value and all are snapped. In the second, y is 2 and the last
    // component 0.5, so even the x of 1.0000005 is stored unchanged.
    const Case cases[] = {
        {{1.0000005f, 0.9999995f}, {0.0000005f, -0.0000005f}, {1, 1, 0, 0}},
        {{1.0000005f, 2}, {0.0000005f, 0.5f}, {1.0000005f, 2, 0.0000005f, 0.5f}},
        {{1.1f, 1}, {0, 0}, {1.1f, 1, 0, 0}},
    };
    TexturePropertyName name(GetPropertyNameID("_Detail"));
    for (const Case& c : cases)
    {
        sheet.SetTextureScaleOffset(name, c.scale, c.offset);
        ExpectVector(VectorOf(sheet, "_Detail_ST"), c.stored);
    }
    // Components 0 and 1 are the scale and 2 and 3 the offset. Only the offset's x changes here;
    // the rest is what the last case of the loop left.
    sheet.SetTextureScaleOffsetComponent(name, 2, 0.25f);
    ExpectVector(VectorOf(sheet, "_Detail_ST"), Vector4f(1.1f, 1, 0.25f, 0));

    // Given companion ids are used instead of made-up names.
    TexturePropertyName explicitName(GetPropertyNameID("_Other"));
    explicitName.companions[kTextureCompanionScaleOffset] = GetPropertyNameID("_OtherScale");
    // The companion does not exist yet, so it is created as (1, 1, 0, 0) before x is replaced by
    // 3. It carries the id given in the name, and no _Other_ST is added.
    sheet.SetTextureScaleOffsetComponent(explicitName, 0, 3);
    ExpectVector(VectorOf(sheet, "_OtherScale"), Vector4f(3, 1, 0, 0));
    EXPECT_EQ(sheet.FindVectorIndex(GetPropertyNameID("_Other_ST")), -1);
}

TEST_F(ShaderPropertySheetTest, IdWithSizeRecordAndClearing)
{
    TexturePropertyName name(GetPropertyNameID("_RT"));
    // There is no texture object to ask here: the caller gives the id, the size and the texel
    // size, and the dimension is recorded as 2D.
    sheet.SetTextureIDWithSize(name, 40u, 256, 128, 1.0f / 256, 1.0f / 128);
    int textureIndex = sheet.GetRangeBegin(kShaderPropTexture);
    EXPECT_EQ(sheet.GetTextureValue(textureIndex)->dimension, kShaderTexDim2D);
    ExpectVector(VectorOf(sheet, "_RT_TexelSize"), Vector4f(1.0f / 256, 1.0f / 128, 256, 128));

    ShaderTextureDescription description;
    description.textureID = 41u;
    description.dimension = kShaderTexDim3D;
    description.flag = 1;
    description.texelSize = Vector4f(0.5f, 0.5f, 2, 2);
    description.hdrDecode = Vector4f(3, 3, 0, 0);
    // A description brings its own texel size and HDR values, which are stored as they stand. A
    // null description resets the record and these companions, as a null texture does.
    sheet.SetTextureFromRecord(name, &description);
    EXPECT_EQ(sheet.GetTextureValue(textureIndex)->textureID, 41u);
    EXPECT_EQ(sheet.GetTextureValue(textureIndex)->flag, 1);
    ExpectVector(VectorOf(sheet, "_RT_HDR"), Vector4f(3, 3, 0, 0));
    sheet.SetTextureFromRecord(name, nullptr);
    EXPECT_EQ(sheet.GetTextureValue(textureIndex)->textureID, 0u);
    ExpectVector(VectorOf(sheet, "_RT_TexelSize"), Vector4f(1, 1, 1, 1));

    sheet.SetTextureWithID(name.name, 50u, kShaderTexDim2D, 0);
    TexturePropertyName other(GetPropertyNameID("_Other"));
    sheet.SetTextureWithID(other.name, 50u, kShaderTexDim2D, 0);
    // The search does not stop at the first match: both properties hold id 50 and both are
    // cleared. The properties themselves stay in the sheet with id 0.
    sheet.ClearTextureID(50u);
    EXPECT_EQ(sheet.GetTextureValue(textureIndex)->textureID, 0u);
    EXPECT_EQ(sheet.GetTextureValue(sheet.FindPropertyIndex(other.name, kShaderPropTexture))->textureID, 0u);
}

TEST_F(ShaderPropertySheetTest, CopyTextureAndVectorProperties)
{
    SetShaderActiveColorSpaceQuery(LinearColorSpace);
    ShaderPropertySheet source(kMemShader);
    FakeTexture texture;
    TexturePropertyName name(GetPropertyNameID("_MainTex"));
    source.SetTextureWithScaleOffset(name, &texture, Vector2f(2, 2), Vector2f(0, 0));
    source.SetVector(GetPropertyNameID("_Color"), Vector4f(0.5f, 0.5f, 0.5f, 1), kShaderPropertyGammaColor);

    // This float makes the vector positions of the two sheets differ, so a copy that relied on the
    // source's property indices would go wrong.
    sheet.SetFloat(GetPropertyNameID("_Shift"), 1);
    sheet.CopyTextureProperty(source, name);
    // Copying a texture the source does not hold adds nothing, neither the texture nor default
    // companions. The count below stays at five: the float, the texture and its three vectors.
    sheet.CopyTextureProperty(source, TexturePropertyName(GetPropertyNameID("_Absent")));
    EXPECT_EQ(sheet.GetPropertyCount(), 5);
    const TexturePropertyValue* record = sheet.GetTextureValue(sheet.GetRangeBegin(kShaderPropTexture));
    EXPECT_EQ(record->textureID, 7u);
    // The companion positions of the source mean nothing in this sheet, so the copied record holds
    // -1. The companions are copied as ordinary vectors and found by name.
    EXPECT_EQ(record->scaleOffsetIndex, -1);
    ExpectVector(VectorOf(sheet, "_MainTex_ST"), Vector4f(2, 2, 0, 0));
    ExpectVector(VectorOf(sheet, "_MainTex_TexelSize"), Vector4f(1.0f / 64, 1.0f / 32, 64, 32));

    int colorIndex = source.FindVectorIndex(GetPropertyNameID("_Color"));
    // The stored linear number is copied together with the gamma bit, without another conversion.
    // Converting it a second time would turn 0.214 into about 0.038.
    sheet.CopyVectorProperty(source, colorIndex);
    int copied = sheet.FindVectorIndex(GetPropertyNameID("_Color"));
    EXPECT_EQ(sheet.GetValueFloats(copied)[0], source.GetValueFloats(colorIndex)[0]);
    EXPECT_NE(sheet.GetDescriptor(copied) & ShaderPropertyDescriptor::kGammaBit, 0u);
}

TEST_F(ShaderPropertySheetTest, HashesFollowNamesDescriptorsAndValues)
{
    sheet.ComputeHash();
    // An empty sheet hashes to 0 for both values rather than to the hash of zero bytes.
    EXPECT_EQ(sheet.GetHash(), 0u);
    EXPECT_EQ(sheet.GetLayoutHash(), 0u);

    sheet.SetFloat(GetPropertyNameID("_A"), 1);
    sheet.SetVector(GetPropertyNameID("_V"), Vector4f(1, 2, 3, 4));
    sheet.ComputeHash();
    // The hashes are chained, each one seeding the next: 8 bytes of names, then 8 bytes of
    // descriptors, which gives the layout hash, then 20 bytes of values (a float and a vector). A
    // changed value therefore alters only the last result, and a changed layout alters both.
    uint32_t names = ComputeXXHash32(sheet.GetNames(), 8, 0x8f37154b);
    uint32_t layout = ComputeXXHash32(sheet.GetDescriptors(), 8, names);
    EXPECT_EQ(sheet.GetLayoutHash(), layout);
    EXPECT_EQ(sheet.GetHash(), ComputeXXHash32(sheet.GetValueBuffer(), 20, layout));

    uint32_t hash = sheet.GetHash();
    sheet.SetFloat(GetPropertyNameID("_A"), 2);
    // Setters do not update the hashes; they hold what the last ComputeHash found, so it must run
    // again before they are compared.
    sheet.ComputeHash();
    EXPECT_EQ(sheet.GetLayoutHash(), layout);
    EXPECT_NE(sheet.GetHash(), hash);
}

TEST_F(ShaderPropertySheetTest, FlatCopyRoundTripBorrows)
{
    sheet.SetFloat(GetPropertyNameID("_A"), 1);
    sheet.SetTexture(TexturePropertyName(GetPropertyNameID("_MainTex")), nullptr);
    const float matrix[16] = {2};
    sheet.SetMatrix(GetPropertyNameID("_M"), matrix);
    sheet.SetBuffer(GetPropertyNameID("_B"), 77);
    sheet.SetFlag(1);
    sheet.ComputeHash();

    size_t size = sheet.GetFlatSize();
    // Seven properties: the float, three companions, the texture, the matrix and the buffer. Each
    // takes 4 bytes of name and 4 of descriptor, and the 32 fixed bytes are six range begins and
    // two hashes.
    EXPECT_EQ(size, sheet.GetValueBufferSize() + 8 * 7 + 32);
    // A vector of 32-bit words gives the 4-byte alignment that the names, descriptors and floats
    // need when they are read in place. The size is rounded up to whole words.
    std::vector<uint32_t> storage((size + 3) / 4);
    sheet.WriteFlat(storage.data());
    // The flat form starts with the range begins.
    const int32_t expectedBegin[] = {0, 1, 4, 5, 6, 7};
    EXPECT_EQ(std::memcmp(storage.data(), expectedBegin, sizeof(expectedBegin)), 0);

    {
        // The sheet is created on the heap because Release deletes it when the count reaches 0; a
        // sheet on the stack must not be released that way.
        ShaderPropertySheet* read = NuvroNew<ShaderPropertySheet>(kMemShader, kMemShader);
        ASSERT_TRUE(read->ReadFlat(storage.data(), size));
        EXPECT_FALSE(read->OwnsStorage());
        // The names pointer lies inside the storage, six words in, right after the range begins.
        // This shows that the reader points into the buffer and copies nothing, so the storage has
        // to outlive the sheet.
        EXPECT_EQ(read->GetNames(), reinterpret_cast<const int32_t*>(storage.data()) + 6);
        for (int t = 0; t <= kShaderPropTypeCount; ++t)
            EXPECT_EQ(read->GetRangeBegin(t), sheet.GetRangeBegin(t));
        EXPECT_EQ(std::memcmp(read->GetNames(), sheet.GetNames(), 28), 0);
        EXPECT_EQ(std::memcmp(read->GetDescriptors(), sheet.GetDescriptors(), 28), 0);
        ASSERT_EQ(read->GetValueBufferSize(), sheet.GetValueBufferSize());
        EXPECT_EQ(std::memcmp(read->GetValueBuffer(), sheet.GetValueBuffer(), sheet.GetValueBufferSize()), 0);
        EXPECT_EQ(read->GetHash(), sheet.GetHash());
        EXPECT_EQ(read->GetLayoutHash(), sheet.GetLayoutHash());

        std::vector<uint32_t> again((size + 3) / 4);
        // A borrowing sheet can be written out again, and the result matches byte for byte,
        // including the hashes it took from the buffer.
        read->WriteFlat(again.data());
        EXPECT_EQ(std::memcmp(again.data(), storage.data(), size), 0);
        read->Release(); // frees nothing it borrowed
    }

    // A copy owns its storage.
    ShaderPropertySheet copy(kMemShader, sheet);
    EXPECT_TRUE(copy.OwnsStorage());
    EXPECT_EQ(copy.GetHash(), sheet.GetHash());
    // The copy constructor carries the flag over, whereas the flat layout has no field for it. The
    // reference count is not copied: a copy starts at 1.
    EXPECT_EQ(copy.GetFlag(), 1);
    EXPECT_EQ(copy.GetRefCount(), 1);
}

TEST_F(ShaderPropertySheetTest, EmptySheetFlatCopyRoundTrips)
{
    sheet.ComputeHash();
    const size_t size = sheet.GetFlatSize();
    EXPECT_EQ(size, 32u);
    // The storage is prefilled with set bits, so a word that WriteFlat left unwritten would show
    // up as a range begin of -1 or as a wrong hash.
    std::vector<uint32_t> storage(size / 4, 0xFFFFFFFFu);
    sheet.WriteFlat(storage.data());
    ShaderPropertySheet* read = NuvroNew<ShaderPropertySheet>(kMemShader, kMemShader);
    ASSERT_TRUE(read->ReadFlat(storage.data(), size));
    EXPECT_EQ(read->GetPropertyCount(), 0);
    EXPECT_EQ(read->GetValueBufferSize(), 0u);
    EXPECT_EQ(read->GetHash(), sheet.GetHash());
    read->Release();
}

TEST_F(ShaderPropertySheetTest, FlatCopyRejectsInconsistentData)
{
    // With one vector the flat copy is 56 bytes: words 0 to 5 hold the begins 0, 0, 1, 1, 1, 1,
    // word 6 the name, word 7 the descriptor, 8 to 11 the value and the last two the hashes. The
    // cases below address these words.
    sheet.SetVector(GetPropertyNameID("_V"), Vector4f(1, 2, 3, 4));
    size_t size = sheet.GetFlatSize();
    std::vector<uint32_t> storage((size + 3) / 4);
    sheet.WriteFlat(storage.data());

    struct Case { const char* what; size_t wordIndex; uint32_t value; size_t length; };
    // Length 31 is below the 32 fixed bytes. A count of 100 would need at least 832 bytes. Setting
    // word 1 to 2 makes the next begin, 1, smaller than the one before. The last descriptor asks
    // for bytes 12 to 27 of a 16-byte value buffer.
    const Case cases[] = {
        {"too short", 0, 0, 31},
        {"count beyond the data", 5, 100, size},
        {"decreasing ranges", 1, 2, size},
        {"value block beyond the buffer", 7, 12u | (1u << 20), size}, // offset 12 + 16 > 16
    };
    for (const Case& c : cases)
    {
        std::vector<uint32_t> broken = storage;
        // The case with a shorter length leaves the bytes as they are and only passes a smaller
        // size, so just one thing is wrong in each case.
        if (c.length == size)
            broken[c.wordIndex] = c.value;
        LogCapture capture;
        ShaderPropertySheet read(kMemShader);
        EXPECT_FALSE(read.ReadFlat(broken.data(), c.length)) << c.what;
        EXPECT_TRUE(read.IsEmpty());
        EXPECT_EQ(capture.CountOfType(kLogTypeError), 1) << c.what;
    }
}

TEST_F(ShaderPropertySheetTest, ReferenceCountDeletesAtZero)
{
    ShaderPropertySheet* shared = NuvroNew<ShaderPropertySheet>(kMemShader, kMemShader);
    shared->SetFloat(GetPropertyNameID("_A"), 1);
    shared->AddRef();
    EXPECT_EQ(shared->GetRefCount(), 2);
    shared->Release();
    EXPECT_EQ(shared->GetRefCount(), 1);
    // This call brings the count from 1 to 0 and deletes the sheet, so the pointer must not be
    // used after it.
    shared->Release();
}

// Render loops append per-draw vectors beyond the sheet's layout; values follow the
// values already there, 16 bytes each.
TEST_F(ShaderPropertySheetTest, AppendedPropertiesFollowTheValuesAlreadyThere)
{
    DynamicPropertySheet dynamic(kMemShader);
    // HasDynamicProperties is asked through the base type, as code that only knows a plain sheet
    // would do, so the virtual override has to answer.
    const ShaderPropertySheet& base = dynamic;
    dynamic.SetFloat(GetPropertyNameID("_Own"), 1);
    dynamic.SetVector(GetPropertyNameID("_OwnVector"), Vector4f(1, 2, 3, 4));
    EXPECT_FALSE(base.HasDynamicProperties());
    EXPECT_FALSE(ShaderPropertySheet(kMemShader).HasDynamicProperties());

    // The float and the vector occupy 20 bytes, so the first appended vector goes to offset 20,
    // the second to 36 and the float at the end of the test to 52.
    const size_t end = dynamic.GetValueBufferSize();
    const float first[4] = {1, 2, 3, 4};
    const float second[4] = {5, 6, 7, 8};
    const int32_t perDraw = GetPropertyNameID("_PerDraw");
    // Two appends under one name stay two entries because the flag skips the search. A per-draw
    // value can thus be added repeatedly, and each call's returned offset identifies its own
    // value.
    const DynamicPropertySheet::PropertyPlace a = dynamic.SetVector(perDraw, first, kShaderPropertyAlwaysAdd);
    const DynamicPropertySheet::PropertyPlace b = dynamic.SetVector(perDraw, second, kShaderPropertyAlwaysAdd);
    EXPECT_TRUE(base.HasDynamicProperties());
    EXPECT_EQ(int(end), a.offset);
    EXPECT_EQ(int(end) + 16, b.offset);
    EXPECT_EQ(-1, a.index);
    ASSERT_EQ(2u, dynamic.GetAppendedProperties().size());
    EXPECT_EQ(kShaderPropVector, dynamic.GetAppendedProperties()[1].type);
    EXPECT_EQ(perDraw, dynamic.GetAppendedProperties()[1].name);
    EXPECT_EQ((end + 16) | DynamicPropertySheet::kAppendedBit, dynamic.GetAppendedProperties()[1].descriptor);
    const float* values = reinterpret_cast<const float*>(dynamic.GetValueBuffer() + b.offset);
    EXPECT_EQ(std::vector<float>(second, second + 4), std::vector<float>(values, values + 4));
    EXPECT_EQ(2, dynamic.GetPropertyCount()) << "appended properties stay out of the own arrays";

    // Searching finds the sheet's own property first, then the first appended one.
    const DynamicPropertySheet::PropertyPlace own = dynamic.FindOrAddProperty(GetPropertyNameID("_OwnVector"), kShaderPropVector, 16, 0);
    EXPECT_EQ(dynamic.FindPropertyIndex(GetPropertyNameID("_OwnVector"), kShaderPropVector), own.index);
    EXPECT_EQ(int(ShaderPropertyDescriptor::Offset(dynamic.GetDescriptor(own.index))), own.offset);
    // Without the flag a search takes the first entry that matches, so the second vector of this
    // name can only be reached through the offset returned when it was appended.
    EXPECT_EQ(a.offset, dynamic.FindOrAddProperty(perDraw, kShaderPropVector, 16, 0).offset);
    EXPECT_EQ(2u, dynamic.GetAppendedProperties().size());
    const DynamicPropertySheet::PropertyPlace asFloat = dynamic.FindOrAddProperty(perDraw, kShaderPropFloat, 4, 0);
    EXPECT_EQ(int(end) + 32, asFloat.offset) << "another type is another property";
}

TEST_F(ShaderPropertySheetTest, AppendedGammaColoursAreStoredLinearInALinearProject)
{
    const struct
    {
        ActiveColorSpaceQuery colorSpace;
        float expected;
    } cases[] = {{LinearColorSpace, 0.21404f}, {GammaColorSpace, 0.5f}};
    const float colour[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    for (const auto& c : cases)
    {
        SetShaderActiveColorSpaceQuery(c.colorSpace);
        DynamicPropertySheet dynamic(kMemShader);
        const DynamicPropertySheet::PropertyPlace place = dynamic.SetVector(GetPropertyNameID("_Tint"), colour, kShaderPropertyGammaColor | kShaderPropertyAlwaysAdd);
        // This pointer goes into the value buffer and is used again after the second SetVector.
        // That works because the second call finds the vector and rewrites it in place; an append
        // could move the buffer.
        const float* stored = reinterpret_cast<const float*>(dynamic.GetValueBuffer() + place.offset);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.expected, stored[i], 1e-4f) << i;
        EXPECT_EQ(0.5f, stored[3]) << "alpha stays";
        EXPECT_NE(0u, dynamic.GetAppendedProperties()[0].descriptor & ShaderPropertyDescriptor::kGammaBit);
        // A later plain set of the marked colour converts it too.
        dynamic.SetVector(GetPropertyNameID("_Tint"), colour, 0);
        EXPECT_NEAR(c.expected, stored[0], 1e-4f);
    }
    SetShaderActiveColorSpaceQuery(nullptr);
}

TEST_F(ShaderPropertySheetTest, AnAppendBeyondTheOffsetRangeIsRefused)
{
    DynamicPropertySheet dynamic(kMemShader);
    LogCapture capture;
    // The size is one byte more than 20-bit offsets can address. The request is refused before
    // anything changes: no entry, no value bytes, one error and an offset of -1, which callers
    // must check before they write.
    EXPECT_EQ(-1, dynamic.FindOrAddProperty(GetPropertyNameID("_Huge"), kShaderPropVector, kShaderPropertyMaxValueBytes + 1, 0).offset);
    EXPECT_FALSE(dynamic.HasDynamicProperties());
    EXPECT_EQ(0u, dynamic.GetValueBufferSize());
    EXPECT_EQ(1, capture.CountOfType(kLogTypeError));
}

TEST_F(ShaderPropertySheetTest, PendingPropertiesMergeInOnePass)
{
    DynamicPropertySheet dynamic(kMemShader);
    dynamic.SetFloat(GetPropertyNameID("_F0"), 1);
    dynamic.SetVector(GetPropertyNameID("_V0"), Vector4f(1, 1, 1, 1));
    dynamic.SetTextureWithID(GetPropertyNameID("_T0"), 3u, kShaderTexDim2D, 0);
    EXPECT_FALSE(dynamic.HasPendingProperties());

    const float matrix[16] = {4};
    const Vector4f vector(2, 2, 2, 2);
    const float value = 5;
    // The pending properties arrive in mixed type order. Their value blocks go into the buffer at
    // once, and only the names and descriptors wait for MergePending.
    dynamic.AddPendingProperty(GetPropertyNameID("_M1"), kShaderPropMatrix, 1, matrix);
    dynamic.AddPendingProperty(GetPropertyNameID("_V1"), kShaderPropVector, 1, &vector);
    dynamic.AddPendingProperty(GetPropertyNameID("_F1"), kShaderPropFloat, 1, &value);
    // A null value leaves the block zeroed, so the vector is defined even if nobody writes it
    // before the merge.
    dynamic.AddPendingProperty(GetPropertyNameID("_V2"), kShaderPropVector, 1, nullptr);
    EXPECT_TRUE(dynamic.HasPendingProperties());
    // The result is the position in the pending list, where _V1 was added second. The type has to
    // match as well as the name.
    EXPECT_EQ(dynamic.FindPending(GetPropertyNameID("_V1"), kShaderPropVector), 1);
    EXPECT_EQ(dynamic.FindPending(GetPropertyNameID("_V1"), kShaderPropFloat), -1);

    // Until this call the pending names are not part of the sorted arrays. Merging them together
    // moves the existing entries once, instead of once for each added property.
    dynamic.MergePending();
    EXPECT_FALSE(dynamic.HasPendingProperties());
    // Within each type the sheet's own properties come first, followed by the pending ones in the
    // order they were added: _V0, then _V1 and _V2. The texture moves from index 2 to 6, so
    // indices taken before a merge are no longer valid.
    const char* expectedOrder[] = {"_F0", "_F1", "_V0", "_V1", "_V2", "_M1", "_T0"};
    ASSERT_EQ(dynamic.GetPropertyCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(dynamic.GetName(i), GetPropertyNameID(expectedOrder[i])) << i;
    const int expectedBegin[] = {0, 2, 5, 6, 7, 7};
    for (int t = 0; t <= kShaderPropTypeCount; ++t)
        EXPECT_EQ(dynamic.GetRangeBegin(t), expectedBegin[t]) << t;
    EXPECT_EQ(dynamic.GetFloat(1), 5.0f);
    ExpectVector(dynamic.GetVector(3), vector);
    ExpectVector(dynamic.GetVector(4), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(dynamic.GetValueFloats(5)[0], 4.0f);
    EXPECT_EQ(dynamic.GetTextureValue(6)->textureID, 3u);
}

TEST_F(ShaderPropertySheetTest, SphericalHarmonicsReadThroughTheVectorView)
{
    ShaderVectorPropertiesView view;
    sheet.SetFloat(GetPropertyNameID("_Shift"), 1);
    sheet.SetVector(GetPropertyNameID("_V"), Vector4f(1, 2, 3, 4));
    sheet.GetVectorPropertiesView(view);
    // The range is given in property indices of the whole sheet. The float takes index 0, so the
    // vectors run from 1 to 2, and the view's name and descriptor arrays are indexed from the
    // sheet's start, not from the range's.
    EXPECT_EQ(view.first, 1);
    EXPECT_EQ(view.end, 2);
    EXPECT_EQ(view.valueCount, 5u);
    // Descriptor offsets are in bytes while the view's values are floats, hence the division by 4:
    // the vector starts at byte 4, which is float 1, and its w is float 4 of the 5.
    EXPECT_EQ(view.values[ShaderPropertyDescriptor::Offset(view.descriptors[1]) / 4 + 3], 4.0f);
    EXPECT_EQ(view.nameIds[1], GetPropertyNameID("_V"));
}
}

namespace
{
// The sheet's answers without its stamp, so packing asks it by name at every call.
class SheetByName : public GpuPropertyValues
{
public:
    // GetValuesStamp is deliberately not forwarded; the base class answers it. Forwarding it would
    // let the packer reuse kept places here too, and the comparisons below would then check the
    // kept path against itself.
    explicit SheetByName(const ShaderPropertySheet& sheet) : m_Values(&sheet) {}
    bool FindValues(int nameId, int shape, const void*& elements, int& count) const override { return m_Values.FindValues(nameId, shape, elements, count); }
    bool FindTexture(int nameId, TextureID& texture, int& dimension) const override { return m_Values.FindTexture(nameId, texture, dimension); }
    bool FindBuffer(int nameId, uint32_t& handle) const override { return m_Values.FindBuffer(nameId, handle); }
    void ForEachProperty(PropertyVisitor visit, void* userData) const override { m_Values.ForEachProperty(visit, userData); }

private:
    PropertySheetGpuValues m_Values;
};

// Packs with a single source of values and copies the bytes into a std::vector, which EXPECT_EQ
// can compare and print.
std::vector<uint8_t> Packed(const GpuProgramParamSet& set, const GpuPropertyValues& values)
{
    dynamic_array<uint8_t> out;
    set.WriteAllValues(&values, nullptr, nullptr, out);
    return std::vector<uint8_t>(out.begin(), out.end());
}
}

// Packing keeps where a sheet's values are while its stamp stays: the stamp must change
// with every change of layout or storage, and values rewritten in place must be packed
// as they are now.
TEST_F(ShaderPropertySheetTest, TheValuesStampFollowsLayoutAndStorageNotValues)
{
    // Parameter names must resolve to the same ids the sheets use, so the device services are
    // pointed at the same name lookup. The reset at the end of the test undoes this for the tests
    // that follow.
    GetGfxDeviceServices().getPropertyNameID = &GetPropertyNameID;
    GpuProgramParamSet set;
    set.AddVectorParam("_F", 0, 0, 0, 1, -1, -1, nullptr);
    set.AddVectorParam("_V", 1, 2, 0, 4, -1, -1, nullptr);
    set.AddMatrixParam("_M", 2, 0, 0, 4, 4, -1, -1, 1, nullptr);
    set.MakeReady();
    const int f = GetPropertyNameID("_F"), v = GetPropertyNameID("_V"), m = GetPropertyNameID("_M");
    sheet.SetFloat(f, 1);

    struct Step
    {
        const char* change;
        bool stampChanges;
        // A plain function pointer, so the lambdas cannot capture anything; the sheet and the
        // three ids are passed to them instead.
        void (*apply)(ShaderPropertySheet& sheet, int f, int v, int m);
    };
    // The steps build on one another and their order matters: the vector must have been added
    // before it can be rewritten, and the array counts as added only because the sheet was just
    // cleared. Reserving value bytes renews the stamp although no value changes, because the
    // buffer may move; reserving names does not touch the buffer.
    const Step steps[] = {
        {"a float rewritten", false, [](ShaderPropertySheet& s, int f, int, int) { s.SetFloat(f, 2); }},
        {"a vector added", true, [](ShaderPropertySheet& s, int, int v, int) { s.SetVector(v, Vector4f(1, 2, 3, 4)); }},
        {"the vector rewritten", false, [](ShaderPropertySheet& s, int, int v, int) { s.SetVector(v, Vector4f(5, 6, 7, 8)); }},
        {"a matrix added", true, [](ShaderPropertySheet& s, int, int, int m) { const float matrix[16] = {3, 0, 0, 0, 0, 3}; s.SetMatrix(m, matrix); }},
        {"value bytes reserved", true, [](ShaderPropertySheet& s, int, int, int) { s.ReserveValueBytes(s.GetValueBufferSize() + 4096); }},
        {"names reserved", false, [](ShaderPropertySheet& s, int, int, int) { s.Reserve(64); }},
        {"cleared, storage kept", true, [](ShaderPropertySheet& s, int, int, int) { s.Clear(true); }},
        {"refilled with an array", true, [](ShaderPropertySheet& s, int, int v, int) { const float values[8] = {1, 1, 1, 1, 2, 2, 2, 2}; s.SetArray(v, kShaderPropVector, values, 2); }},
        {"assigned another", true, [](ShaderPropertySheet& s, int f, int, int) { ShaderPropertySheet other(kMemShader); other.SetFloat(f, 9); s = other; }},
        {"read from a flat copy", true, [](ShaderPropertySheet& s, int, int, int) {
             // The sheet goes on borrowing these bytes after the lambda returns, until the next
             // step clears it. A local vector would be gone by then, so this one is static.
             static std::vector<uint32_t> storage;
             storage.assign((s.GetFlatSize() + 3) / 4, 0);
             s.WriteFlat(storage.data());
             s.ReadFlat(storage.data(), s.GetFlatSize());
         }},
        {"cleared, storage freed", true, [](ShaderPropertySheet& s, int, int, int) { s.Clear(false); }},
    };
    const PropertySheetGpuValues values(&sheet);
    // Copies and assignments of the wrapper (as a batcher keeps one) follow the same sheet.
    const PropertySheetGpuValues copied(values);
    // Starts on a null sheet and is then assigned, so the test covers an assignment that has to
    // replace both the sheet followed and the source of its stamp.
    PropertySheetGpuValues assigned(nullptr);
    assigned = values;
    EXPECT_NE(values.GetValuesStamp(), 0u);
    EXPECT_EQ(Packed(set, values), Packed(set, SheetByName(sheet)));
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.change);
        const uint64_t before = values.GetValuesStamp();
        step.apply(sheet, f, v, m);
        EXPECT_EQ(values.GetValuesStamp() != before, step.stampChanges);
        EXPECT_EQ(values.GetValuesStamp(), sheet.GetValuesStamp());
        // The views live through all the steps, so the packer may reuse what it remembered under
        // an unchanged stamp. Asking by name gives the expected bytes; a difference means that a
        // stale place or value was used.
        EXPECT_EQ(Packed(set, values), Packed(set, SheetByName(sheet)));
        EXPECT_EQ(copied.GetValuesStamp(), values.GetValuesStamp()) << "the copy";
        EXPECT_EQ(Packed(set, copied), Packed(set, SheetByName(sheet))) << "the copy";
        EXPECT_EQ(assigned.GetValuesStamp(), values.GetValuesStamp()) << "the assigned";
        EXPECT_EQ(Packed(set, assigned), Packed(set, SheetByName(sheet))) << "the assigned";
    }
    // The copy has the same contents but its own buffer. With an equal stamp, places remembered
    // for one sheet would be used for the other.
    const ShaderPropertySheet copy(kMemShader, sheet);
    EXPECT_NE(PropertySheetGpuValues(&copy).GetValuesStamp(), values.GetValuesStamp()) << "a copy holds other storage";
    EXPECT_NE(PropertySheetGpuValues(nullptr).GetValuesStamp(), 0u) << "a null sheet never answers";
    ResetGfxDeviceServices();
}

// Packing keeps where a sheet's textures are while its stamp stays: textures added,
// rewritten in place, unset and set again are packed as asking by name packs them.
TEST_F(ShaderPropertySheetTest, PackedTexturesFollowTheSheetWhileItsStampStays)
{
    GetGfxDeviceServices().getPropertyNameID = &GetPropertyNameID;
    GpuProgramParamSet set;
    set.AddVectorParam("_F", 0, 0, 0, 1, -1, -1, nullptr);
    set.AddTextureParam("_MainTex", 0, 0, false, 2, nullptr);
    set.AddTextureParam("_Mask", 1, -1, false, 2, nullptr);
    set.MakeReady();
    const int main = GetPropertyNameID("_MainTex"), mask = GetPropertyNameID("_Mask");
    sheet.SetFloat(GetPropertyNameID("_F"), 1);

    struct Step
    {
        const char* change;
        void (*apply)(ShaderPropertySheet& sheet, int main, int mask);
    };
    // Each step depends on the ids left by the one before: the id cleared from the sheet is the 8
    // just set. An id of 0 keeps the property in the sheet but unset, whereas the clear removes
    // the properties, after which only the second texture comes back.
    const Step steps[] = {
        {"a texture added", [](ShaderPropertySheet& s, int main, int) { s.SetTextureWithID(main, 5, 2, 0); }},
        {"its id rewritten", [](ShaderPropertySheet& s, int main, int) { s.SetTextureWithID(main, 6, 2, 0); }},
        {"another added", [](ShaderPropertySheet& s, int, int mask) { s.SetTextureWithID(mask, 7, 2, 0); }},
        {"the first unset", [](ShaderPropertySheet& s, int main, int) { s.SetTextureWithID(main, 0, 2, 0); }},
        {"the first set again", [](ShaderPropertySheet& s, int main, int) { s.SetTextureWithID(main, 8, 2, 0); }},
        {"its id cleared from the sheet", [](ShaderPropertySheet& s, int, int) { s.ClearTextureID(8); }},
        {"cleared, storage kept", [](ShaderPropertySheet& s, int, int) { s.Clear(true); }},
        {"the second added again", [](ShaderPropertySheet& s, int, int mask) { s.SetTextureWithID(mask, 9, 2, 0); }},
    };
    const PropertySheetGpuValues values(&sheet);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.change);
        step.apply(sheet, main, mask);
        EXPECT_EQ(Packed(set, values), Packed(set, SheetByName(sheet)));
    }
    ResetGfxDeviceServices();
}

namespace
{
// Packs from two sources as a draw does: the first stands for the material or the block, the
// second for the global values, which serve names the first does not provide.
std::vector<uint8_t> PackedPair(const GpuProgramParamSet& set, const GpuPropertyValues& first, const GpuPropertyValues& second)
{
    dynamic_array<uint8_t> out;
    set.WriteAllValues(&first, &second, nullptr, out);
    return std::vector<uint8_t>(out.begin(), out.end());
}

// The sheets a draw packs from: the material's, a renderer's property block (a sheet that
// takes appended values) in the material's place, and the global values.
struct DrawSheets
{
    ShaderPropertySheet material{kMemShader};
    DynamicPropertySheet block{kMemShader};
    ShaderPropertySheet global{kMemShader};
};
}

// Packing keeps the packed image of each program and pair of sheets and copies into it
// only what the sheets noted as written since: every in-place write, of each kind of
// value and on each sheet, reaches the next pack, also after another program packed from
// the same sheets in between and when more writes came than the note holds.
TEST_F(ShaderPropertySheetTest, EveryInPlaceWriteReachesTheNextPack)
{
    GetGfxDeviceServices().getPropertyNameID = &GetPropertyNameID;
    // Two programs read the same sheets. The small one shares _V and _MainTex with the full one,
    // so the test can show that packing one does not use up the notes the other still needs.
    GpuProgramParamSet full, small;
    full.AddVectorParam("_F", 0, 0, 0, 1, -1, -1, nullptr);
    full.AddVectorParam("_Fs", 1, 2, 0, 1, -1, -1, nullptr);
    full.AddVectorParam("_V", 2, 0, 0, 4, -1, -1, nullptr);
    full.AddVectorParam("_Vs", 3, 2, 0, 4, -1, -1, nullptr);
    full.AddVectorParam("_MainTex_ST", 4, 0, 0, 4, -1, -1, nullptr);
    full.AddVectorParam("_Time", 5, 0, 0, 4, -1, -1, nullptr);
    full.AddMatrixParam("_M", 6, 0, 0, 4, 4, -1, -1, 1, nullptr);
    full.AddTextureParam("_MainTex", 0, 0, false, 2, nullptr);
    full.AddTextureParam("_Mask", 1, -1, false, 2, nullptr);
    small.AddVectorParam("_V", 0, 0, 0, 4, -1, -1, nullptr);
    small.AddTextureParam("_MainTex", 0, 0, false, 2, nullptr);
    full.MakeReady();
    small.MakeReady();

    DrawSheets sheets;
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    // Every property of these two sheets that a later step writes is added here, since the steps
    // must not change a stamp. The cast gives the list one element type, and through the base
    // pointer the block's values go into its own layout, not among the appended ones.
    for (ShaderPropertySheet* s : {&sheets.material, static_cast<ShaderPropertySheet*>(&sheets.block)})
    {
        s->SetFloat(GetPropertyNameID("_F"), 1);
        s->SetArray(GetPropertyNameID("_Fs"), kShaderPropFloat, values, 2);
        s->SetVector(GetPropertyNameID("_V"), Vector4f(1, 2, 3, 4));
        s->SetArray(GetPropertyNameID("_Vs"), kShaderPropVector, values, 2);
        s->SetMatrix(GetPropertyNameID("_M"), matrix);
        s->SetTextureWithID(GetPropertyNameID("_MainTex"), 5, 2, 0);
        s->SetTextureScaleOffset(TexturePropertyName(GetPropertyNameID("_MainTex")), Vector2f(1, 1), Vector2f(0, 0));
    }
    sheets.global.SetVector(GetPropertyNameID("_Time"), Vector4f(0, 1, 2, 3));
    sheets.global.SetTextureWithID(GetPropertyNameID("_Mask"), 6, 2, 0);
    // What a draw packs while the material's own texture is unset.
    sheets.global.SetTextureWithID(GetPropertyNameID("_MainTex"), 7, 2, 0);
    // The material and the block have a float of this name too, so this one must stay hidden. A
    // later step rewrites it to check that a noted global write does not overwrite the material's
    // value in the packed image.
    sheets.global.SetFloat(GetPropertyNameID("_F"), -1);

    struct Step
    {
        const char* write;
        void (*apply)(DrawSheets& sheets);
    };
    // The texture steps form a chain: the id goes from 15 to 0 to 16, is cleared by that id and is
    // then replaced by a whole record. While it is unset the global texture 7 takes its place, so
    // the packer has to switch between sources although no stamp changes.
    const Step steps[] = {
        {"the material's float", [](DrawSheets& d) { d.material.SetFloat(GetPropertyNameID("_F"), 2); }},
        {"the material's float array", [](DrawSheets& d) { const float v[2] = {9, 10}; d.material.SetArray(GetPropertyNameID("_Fs"), kShaderPropFloat, v, 2); }},
        {"the material's vector", [](DrawSheets& d) { d.material.SetVector(GetPropertyNameID("_V"), Vector4f(5, 6, 7, 8)); }},
        {"one component of the material's vector", [](DrawSheets& d) { d.material.SetVectorComponent(GetPropertyNameID("_V"), 2, Vector4f(), 0, -7); }},
        {"the material's vector array", [](DrawSheets& d) { const float v[8] = {8, 7, 6, 5, 4, 3, 2, 1}; d.material.SetArray(GetPropertyNameID("_Vs"), kShaderPropVector, v, 2); }},
        {"the material's matrix", [](DrawSheets& d) { const float m[16] = {2, 0, 0, 0, 0, 2}; d.material.SetMatrix(GetPropertyNameID("_M"), m); }},
        {"the material's texture id", [](DrawSheets& d) { d.material.SetTextureWithID(GetPropertyNameID("_MainTex"), 15, 2, 0); }},
        {"the material's texture scale and offset", [](DrawSheets& d) {
             d.material.SetTextureScaleOffset(TexturePropertyName(GetPropertyNameID("_MainTex")), Vector2f(2, 3), Vector2f(0.5f, 0.25f));
         }},
        {"the material's texture unset", [](DrawSheets& d) { d.material.SetTextureWithID(GetPropertyNameID("_MainTex"), 0, 2, 0); }},
        {"the material's texture set again", [](DrawSheets& d) { d.material.SetTextureWithID(GetPropertyNameID("_MainTex"), 16, 2, 0); }},
        {"the material's texture id cleared", [](DrawSheets& d) { d.material.ClearTextureID(16); }},
        {"the material's texture record", [](DrawSheets& d) {
             TexturePropertyValue record;
             record.textureID = 17;
             record.dimension = 2;
             d.material.SetTextureRecord(GetPropertyNameID("_MainTex"), record);
         }},
        {"one value of the material many times over", [](DrawSheets& d) {
             // Twenty writes to a single value; the next pack must hold the last one, 19.
             for (int i = 0; i < 20; ++i)
                 d.material.SetFloat(GetPropertyNameID("_F"), float(i));
         }},
        {"many values of the material", [](DrawSheets& d) {
             // The writes alternate between two vectors, so neighbouring notes name different
             // values, unlike in the step before. _V ends with x = 10 and _MainTex_ST with x = 11,
             // and the texture written last must arrive as well.
             for (int i = 0; i < 12; ++i)
                 d.material.SetVector(GetPropertyNameID(i % 2 == 0 ? "_V" : "_MainTex_ST"), Vector4f(float(i), 0, 0, 1));
             d.material.SetTextureWithID(GetPropertyNameID("_MainTex"), 18, 2, 0);
         }},
        {"the block's vector", [](DrawSheets& d) { d.block.SetVector(GetPropertyNameID("_V"), Vector4f(-1, -2, -3, -4)); }},
        {"the block's vector through its own setter", [](DrawSheets& d) { const float v[4] = {0.25f, 0, 0, 1}; d.block.SetVector(GetPropertyNameID("_V"), v, 0); }},
        {"the block's matrix", [](DrawSheets& d) { const float m[16] = {0, 1, 0, 0, 1}; d.block.SetMatrix(GetPropertyNameID("_M"), m); }},
        {"the block's texture id", [](DrawSheets& d) { d.block.SetTextureWithID(GetPropertyNameID("_MainTex"), 25, 2, 0); }},
        {"the global vector", [](DrawSheets& d) { d.global.SetVector(GetPropertyNameID("_Time"), Vector4f(1, 2, 3, 4)); }},
        {"the global texture id", [](DrawSheets& d) { d.global.SetTextureWithID(GetPropertyNameID("_Mask"), 26, 2, 0); }},
        {"the global float the material hides", [](DrawSheets& d) { d.global.SetFloat(GetPropertyNameID("_F"), -2); }},
        {"the material and the global values", [](DrawSheets& d) {
             d.material.SetVector(GetPropertyNameID("_V"), Vector4f(3, 3, 3, 3));
             d.global.SetVector(GetPropertyNameID("_Time"), Vector4f(5, 5, 5, 5));
         }},
    };
    // These views are kept for the whole test. Images that the packer holds for them are thus
    // updated step by step from the notes, while the wrappers without a stamp supply the expected
    // bytes.
    const PropertySheetGpuValues material(&sheets.material), block(&sheets.block), global(&sheets.global);
    const SheetByName materialByName(sheets.material), blockByName(sheets.block), globalByName(sheets.global);
    // Each pair packed before the first write, so each keeps an image from then on.
    PackedPair(full, material, global);
    PackedPair(full, block, global);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.write);
        const uint64_t stamps[3] = {sheets.material.GetValuesStamp(), sheets.block.GetValuesStamp(), sheets.global.GetValuesStamp()};
        step.apply(sheets);
        // An unchanged stamp is the condition this test depends on. If a step renewed it, the
        // packer would have to start afresh and the change log would not be exercised.
        EXPECT_EQ(stamps[0], sheets.material.GetValuesStamp()) << "written in place";
        EXPECT_EQ(stamps[1], sheets.block.GetValuesStamp()) << "written in place";
        EXPECT_EQ(stamps[2], sheets.global.GetValuesStamp()) << "written in place";
        // Another program takes the writes from the material's and the global notes first.
        EXPECT_EQ(PackedPair(small, material, global), PackedPair(small, materialByName, globalByName)) << "the other program";
        EXPECT_EQ(PackedPair(full, material, global), PackedPair(full, materialByName, globalByName)) << "the material";
        EXPECT_EQ(PackedPair(full, block, global), PackedPair(full, blockByName, globalByName)) << "the block";
        // The block was packed with the same program in between. Packing the material again must
        // bring back its own values and none of the block's.
        EXPECT_EQ(PackedPair(full, material, global), PackedPair(full, materialByName, globalByName)) << "the material again";
    }
    // A copy of the material takes its values and stamp of its own: writes to either
    // reach only its own packs.
    ShaderPropertySheet copy(kMemShader, sheets.material);
    const PropertySheetGpuValues copied(&copy);
    const SheetByName copiedByName(copy);
    EXPECT_EQ(PackedPair(full, copied, global), PackedPair(full, copiedByName, globalByName)) << "the copy";
    // Each sheet gets a different write between two packs: the vector in the copy, the float in
    // the material. Mixed-up notes would leave one of them stale or carry a value over to the
    // other.
    copy.SetVector(GetPropertyNameID("_V"), Vector4f(11, 12, 13, 14));
    sheets.material.SetFloat(GetPropertyNameID("_F"), 42);
    EXPECT_EQ(PackedPair(full, copied, global), PackedPair(full, copiedByName, globalByName)) << "the copy after a write";
    EXPECT_EQ(PackedPair(full, material, global), PackedPair(full, materialByName, globalByName)) << "the material after a write to it";
    // Guards against comparisons that hold only because both sheets pack alike: the copy has its
    // new vector and the float 19, the material (3, 3, 3, 3) and 42.
    EXPECT_NE(PackedPair(full, copied, global), PackedPair(full, material, global));
    ResetGfxDeviceServices();
}

// A sheet read from a flat copy borrows the bytes, and their owner may rewrite a value
// or a texture's id there without the sheet noting it: packs from such a sheet take them
// as they are now, through a view taken after the read and through one taken while the
// same sheet still owned its values.
TEST_F(ShaderPropertySheetTest, PacksFromABorrowedSheetTakeUnnotedRewrites)
{
    GetGfxDeviceServices().getPropertyNameID = &GetPropertyNameID;
    GpuProgramParamSet set;
    set.AddVectorParam("_V", 0, 0, 0, 4, -1, -1, nullptr);
    set.AddMatrixParam("_M", 1, 0, 0, 4, 4, -1, -1, 1, nullptr);
    set.AddTextureParam("_MainTex", 0, 0, false, 2, nullptr);
    set.MakeReady();
    sheet.SetVector(GetPropertyNameID("_V"), Vector4f(1, 2, 3, 4));
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    sheet.SetMatrix(GetPropertyNameID("_M"), matrix);
    sheet.SetTextureWithID(GetPropertyNameID("_MainTex"), 5, 2, 0);

    for (const bool viewBeforeRead : {false, true})
    {
        SCOPED_TRACE(viewBeforeRead ? "view taken before the read" : "view taken after the read");
        // Declared before the borrowing sheet, so it is destroyed after it. No hashes were
        // computed for the source; the reader accepts the flat copy all the same.
        std::vector<uint32_t> storage((sheet.GetFlatSize() + 3) / 4);
        sheet.WriteFlat(storage.data());
        ShaderPropertySheet borrowed(kMemShader);
        // Gives the sheet values and storage of its own first, so that the read has to replace an
        // owned layout that differs from the one in the flat copy.
        borrowed.SetVector(GetPropertyNameID("_V"), Vector4f(0, 0, 0, 0));
        std::optional<PropertySheetGpuValues> values;
        if (viewBeforeRead)
        {
            // Packing once while the sheet still owns its values lets the packer start keeping
            // them under the old stamp. The read must then end that, since later writes to the
            // borrowed bytes are not noted.
            values.emplace(&borrowed);
            EXPECT_EQ(Packed(set, *values), Packed(set, SheetByName(borrowed))) << "owned";
        }
        ASSERT_TRUE(borrowed.ReadFlat(storage.data(), sheet.GetFlatSize()));
        if (!viewBeforeRead)
            values.emplace(&borrowed);
        EXPECT_EQ(Packed(set, *values), Packed(set, SheetByName(borrowed))) << "just borrowed";

        // The vector's first float, rewritten in the borrowed bytes.
        float* vector = const_cast<float*>(borrowed.GetValueFloats(borrowed.FindVectorIndex(GetPropertyNameID("_V"))));
        ASSERT_GE(reinterpret_cast<const uint8_t*>(vector), reinterpret_cast<const uint8_t*>(storage.data()));
        *vector = 9;
        EXPECT_EQ(Packed(set, *values), Packed(set, SheetByName(borrowed))) << "the vector rewritten";
        // The sheet reads the borrowed bytes directly, so the new number is visible at once. The
        // vector is not marked as a gamma colour and comes back unconverted.
        EXPECT_EQ(borrowed.GetVector(borrowed.FindVectorIndex(GetPropertyNameID("_V"))).x, 9.0f);
        // The texture's id, rewritten in the borrowed bytes.
        const_cast<TexturePropertyValue*>(borrowed.GetTextureValue(borrowed.FindPropertyIndex(GetPropertyNameID("_MainTex"), kShaderPropTexture)))->textureID = 6;
        EXPECT_EQ(Packed(set, *values), Packed(set, SheetByName(borrowed))) << "the texture id rewritten";
    }
    ResetGfxDeviceServices();
}

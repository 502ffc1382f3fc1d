/*
 * Checks how a property sheet is rebuilt from an asset, exchanged with a property table and stored
 * as bytes. The fixture builds an asset with four exposed properties, one of a type that no sheet
 * array holds, and the tests change its exposed list to see which entries survive. The table
 * checks compare raw value words, so they depend on where MakeAsset places each value.
 */
#include "Modules/VFX/Public/VFXPropertySheet.h"

#include <gtest/gtest.h>

#include "Modules/VFX/Public/VFXExposedPropertyTable.h"
#include "Modules/VFX/VFXTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
class VFXPropertySheetTest : public VFXObjectTest
{
protected:
    // Exposed: "Size" a Float (expression 0, default 2), "Color" a Vector3f (expression 1),
    // "Tex" a texture (expression 2) and "Odd" of value type 16 (expression 3).
    VisualEffectAsset* MakeAsset()
    {
        VisualEffectAsset* asset = NewObject<VisualEffectAsset>();
        VisualEffectInfo& infos = asset->GetInfos();
        dynamic_array<VFXExpression>& expressions = infos.m_Expressions.m_Expressions;
        // The second argument is the word where the value starts: Size has word 0, Color words 1
        // to 3, Tex starts at 4 and Odd at 6. The table test indexes the word array by these
        // positions, so moving a value here changes what it reads.
        expressions.push_back(MakeVFXExpression(1, 0, 0, 0, 0, VFXValueType::kFloat));
        expressions.push_back(MakeVFXExpression(1, 1, 0, 0, 0, VFXValueType::kVector3f));
        expressions.push_back(MakeVFXExpression(1, 4, 0, 0, 0, VFXValueType::kTexture2D));
        expressions.push_back(MakeVFXExpression(1, 6, 0, 0, 0, 16));
        // Each default is a value followed by the index of its expression. Tex gets none, so a
        // sync finds nothing to copy for it.
        infos.m_PropertySheet.m_Float.push_back({2.0f, 0});
        infos.m_PropertySheet.m_Vector3f.push_back({Vector3f(1, 2, 3), 1});
        Expose(*asset, {{"Size", 0}, {"Color", 1}, {"Tex", 2}, {"Odd", 3}});
        return asset;
    }
    // Replaces the whole exposed list, so a call also withdraws the properties it does not name.
    static void Expose(VisualEffectAsset& asset, std::initializer_list<std::pair<const char*, int32_t>> names)
    {
        asset.GetInfos().m_ExposedExpressions.clear();
        for (const auto& [name, index] : names)
            asset.GetInfos().m_ExposedExpressions.push_back(MakeVFXMapping(name, index));
    }
    static VFXEntryExposed<float> FloatEntry(const char* name, float value, bool overridden)
    {
        VFXEntryExposed<float> entry;
        entry.m_Value = value;
        entry.m_Name = GetPropertyNameID(name);
        entry.m_Overridden = overridden;
        return entry;
    }
};

TEST_F(VFXPropertySheetTest, SyncListsExactlyTheExposedProperties)
{
    VisualEffectAsset* asset = MakeAsset();
    VFXPropertySheetSerializedBase sheet;
    // Only the first of these entries should survive: Gone is not exposed by the asset, and no
    // exposed property is a bool.
    sheet.m_Float.push_back(FloatEntry("Size", 9.0f, true));
    sheet.m_Float.push_back(FloatEntry("Gone", 1.0f, true));
    sheet.m_Bool.emplace_back();
    sheet.SyncWithAsset(asset->GetInstanceID());

    ASSERT_EQ(1u, sheet.m_Float.size());
    EXPECT_EQ(9.0f, sheet.m_Float[0].m_Value); // same name and kind: kept with its override
    EXPECT_TRUE(sheet.m_Float[0].m_Overridden);
    ASSERT_EQ(1u, sheet.m_Vector3f.size());
    EXPECT_EQ(Vector3f(1, 2, 3), sheet.m_Vector3f[0].m_Value); // the asset's default
    EXPECT_FALSE(sheet.m_Vector3f[0].m_Overridden);
    EXPECT_EQ(1u, sheet.m_NamedObject.size()); // textures land with objects
    EXPECT_TRUE(sheet.m_Bool.empty());
    size_t total = 0;
    sheet.ForEachKind([&](int32_t, const auto& array) { total += array.size(); });
    EXPECT_EQ(3u, total); // value type 16 has no kind

    // A renamed property starts from the default; one that changed kind loses its override.
    Expose(*asset, {{"Scale", 0}});
    // Scale reads expression 0 just as Size did, but entries are matched by name, so the 9 is not
    // carried over and the stored default 2 comes in.
    sheet.SyncWithAsset(asset->GetInstanceID());
    ASSERT_EQ(1u, sheet.m_Float.size());
    EXPECT_EQ(2.0f, sheet.m_Float[0].m_Value);
    EXPECT_FALSE(sheet.m_Float[0].m_Overridden);
    // The name fits but the kind does not: expression 1 is a Vector3f, so the search runs over the
    // old vectors and never meets this float.
    sheet.m_Float[0] = FloatEntry("Color", 5.0f, true);
    Expose(*asset, {{"Color", 1}});
    sheet.SyncWithAsset(asset->GetInstanceID());
    EXPECT_TRUE(sheet.m_Float.empty());
    ASSERT_EQ(1u, sheet.m_Vector3f.size());
    EXPECT_FALSE(sheet.m_Vector3f[0].m_Overridden);

    Expose(*asset, {});
    sheet.SyncWithAsset(asset->GetInstanceID());
    total = 0;
    sheet.ForEachKind([&](int32_t, const auto& array) { total += array.size(); });
    EXPECT_EQ(0u, total);
    // An asset that does not resolve leaves the sheet alone.
    sheet.m_Float.push_back(FloatEntry("Size", 1.0f, false));
    // The lookup fails before the sheet is cleared, so the entry just added must still be there.
    sheet.SyncWithAsset(12345);
    EXPECT_EQ(1u, sheet.m_Float.size());
}

TEST_F(VFXPropertySheetTest, ApplyAndReadBackThroughTheTable)
{
    VisualEffectAsset* asset = MakeAsset();
    VFXExposedPropertyTable table;
    table.Build(*asset);
    // The table counts Odd too, although the sheet has no entry for it.
    ASSERT_EQ(4u, table.GetCount());

    VFXPropertySheetSerializedBase sheet;
    sheet.SyncWithAsset(asset->GetInstanceID());
    sheet.m_Float[0].m_Value = 7.0f; // not overridden: the asset's value stays
    // Setting the flag first makes the next check meaningful: the apply has to clear it again, and
    // the 7 must not reach word 0.
    table.SetOverridden(0, true);
    table.ApplyPropertySheet(sheet);
    EXPECT_FALSE(table.IsOverridden(0));
    EXPECT_EQ(VFXFloatBits(2.0f), table.GetValues().GetWordArray()[0]);

    sheet.m_Float[0].m_Overridden = true;
    table.ApplyPropertySheet(sheet);
    EXPECT_TRUE(table.IsOverridden(0));
    EXPECT_EQ(VFXFloatBits(7.0f), table.GetValues().GetWordArray()[0]);

    // A run-time change of an overridden value is what the sheet writes back.
    table.GetValues().GetWordArray()[0] = VFXFloatBits(3.5f);
    // The sheet's Color entry was not overridden so far, so its flag has to come from the table.
    // Word 3 is the z of Color, hence the vector (1, 2, -1) below.
    table.SetOverridden(1, true);
    table.GetValues().GetWordArray()[3] = VFXFloatBits(-1.0f);
    sheet.ReadBackOverrides(table);
    EXPECT_EQ(3.5f, sheet.m_Float[0].m_Value);
    EXPECT_TRUE(sheet.m_Vector3f[0].m_Overridden);
    EXPECT_EQ(Vector3f(1, 2, -1), sheet.m_Vector3f[0].m_Value);

    // An entry whose kind does not hold the property's type writes nothing.
    VFXPropertySheetSerializedBase wrong;
    // Size takes one word, a matrix sixteen. Word 0 must keep 3.5, and word 1, the x of Color,
    // must keep 1, so nothing may spill past Size either.
    VFXEntryExposed<Matrix4x4f>& matrix = wrong.m_Matrix4x4f.emplace_back();
    matrix.m_Name = GetPropertyNameID("Size");
    matrix.m_Overridden = true;
    LogCapture log;
    table.ApplyPropertySheet(wrong);
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_EQ(VFXFloatBits(3.5f), table.GetValues().GetWordArray()[0]);
    EXPECT_EQ(VFXFloatBits(1.0f), table.GetValues().GetWordArray()[1]);
}

TEST_F(VFXPropertySheetTest, StoredBoolEntryIsPaddedBeforeItsName)
{
    VFXPropertySheetSerializedBase sheet;
    VFXEntryExposed<bool>& entry = sheet.m_Bool.emplace_back();
    entry.m_Value = true;
    entry.m_Name = GetPropertyNameID("On");
    entry.m_Overridden = true;
    StreamWriteTransfer writer;
    StreamWriteFields fields(writer);
    sheet.TransferFields(fields);
    const std::vector<unsigned char>& bytes = writer.GetData();
    // Five groups of four bytes: the element count, the bool with its padding, the name length 2,
    // the two letters with their padding, and the override flag with its padding.
    const unsigned char expected[] = {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 'O', 'n', 0, 0, 1, 0, 0, 0};
    // Ten empty arrays come before m_Bool and store a four-byte count each, so its data starts at
    // byte 40 and the total is 60 bytes.
    ASSERT_EQ(10u * 4 + sizeof(expected), bytes.size());
    EXPECT_EQ(0, std::memcmp(bytes.data() + 40, expected, sizeof(expected)));

    VFXPropertySheetSerializedBase read;
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields readFields(reader);
    read.TransferFields(readFields);
    ASSERT_EQ(1u, read.m_Bool.size());
    EXPECT_TRUE(read.m_Bool[0].m_Value);
    EXPECT_STREQ("On", FastPropertyName::GetName(read.m_Bool[0].m_Name));
}
} // namespace

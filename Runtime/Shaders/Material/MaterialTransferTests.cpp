/*
 * Checks the stored form of materials by writing them to bytes, reading them back and comparing.
 * StoredMaterial builds such bytes by hand, independently of the code under test, so a change of
 * layout shows up even when writer and reader change together. BuildVersionTwoSheetTree supplies a
 * matching type tree with the older sheet, through which the checked read interprets those same
 * bytes. The tests cover defaults, byte order, empty tag values, older versions and the undoing of
 * damaged reads.
 */
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"

namespace
{
typedef material_test::MaterialTest MaterialTransferTest;

// The stored bytes of a material without shader or saved values, straight from the
// layout: name, shader reference, keywords, flags, queue, the tag pairs, no disabled
// passes and three empty maps.
dynamic_array<uint8_t> StoredMaterial(const char* keywords, const std::vector<std::pair<std::string, std::string>>& tags,
                                     const std::vector<std::pair<std::string, float>>& floats = {})
{
    // Each write below mirrors one step of Material::TransferFields, in the same order, after the
    // name.
    StreamWriteTransfer writer;
    writer.WriteString(std::string("Stored"));
    // The shader reference is an int32 followed by an int64; both are zero for no shader.
    writer.Write<int32_t>(0);
    writer.Write<int64_t>(0);
    writer.WriteString(std::string(keywords));
    writer.Write<uint32_t>(4);
    writer.Write<uint8_t>(1);
    writer.Write<uint8_t>(0);
    writer.Align();
    // Differs from the -1 used as the default for a queue, so a test can tell that the value was
    // really read.
    writer.Write<int32_t>(2001);
    writer.WriteCount(int32_t(tags.size()));
    for (const auto& tag : tags)
    {
        writer.WriteString(tag.first);
        writer.WriteString(tag.second);
    }
    // No disabled passes: just the count, followed by the align that belongs to the field even
    // when the list is empty.
    writer.WriteCount(0);
    writer.Align();
    // The three saved maps follow in the order textures, floats, colors. Only the floats can have
    // entries here.
    writer.WriteCount(0);
    writer.WriteCount(int32_t(floats.size()));
    for (const auto& entry : floats)
    {
        writer.WriteString(entry.first);
        writer.Write<float>(entry.second);
    }
    writer.WriteCount(0);
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}

// The type tree of the stored layout above as older data describes it: the saved
// property sheet at version 2, its map keys records of type "FastPropertyName" holding
// "name".
void BuildVersionTwoSheetTree(TypeTree& tree)
{
    // Opens the root node by hand, because no object is involved: the fields are described with
    // throwaway locals whose values do not matter. The EndField at the bottom closes it.
    TypeTreeTransfer transfer(tree, 0);
    transfer.BeginField("Base", "Material", nullptr, 0);
    TypeTreeFields fields(transfer);
    // The material itself is at version 6, so its keywords are read; only the sheet further down
    // is marked as old.
    fields.Version(6);
    core::string text;
    PPtr<Shader> shader;
    uint32_t flags = 0;
    bool flag = false;
    int32_t queue = 0;
    fields.String("m_Name", text);
    fields.Reference("m_Shader", shader);
    fields.String("m_ShaderKeywords", text);
    fields.Basic("m_LightmapFlags", flags);
    fields.Basic("m_EnableInstancingVariants", flag);
    fields.Basic("m_DoubleSidedGI", flag);
    fields.Align();
    fields.Basic("m_CustomRenderQueue", queue);
    std::multimap<core::string, core::string> tags;
    fields.Map("stringTagMap", tags, [&](std::pair<core::string, core::string>& entry) {
        fields.Record("data", "pair", &entry, [&] {
            fields.String("first", entry.first);
            fields.String("second", entry.second);
        });
    });
    dynamic_array<core::string> passes(kMemTempAlloc);
    TransferStringArray(fields, "disabledShaderPasses", passes);
    fields.Align();
    // No object stands behind this record, as only its shape goes into the tree.
    fields.Record("m_SavedProperties", "NuvroPropertySheet", nullptr, [&] {
        fields.Version(2);
        // The old key form: a record around the string, which TransferPropertyName expects when
        // the sheet's version is at most 2.
        auto key = [&](core::string& name) { fields.Record("first", "FastPropertyName", &name, [&] { fields.String("name", name); }); };
        std::vector<std::pair<core::string, float>> floats;
        std::vector<std::pair<core::string, ColorRGBAf>> colors;
        // The float list stands in for the textures and the entries describe only their key. That
        // is enough because StoredMaterial writes a texture count of zero, so no entry is read
        // through this node.
        fields.Array("m_TexEnvs", floats, [&](std::pair<core::string, float>& entry) { fields.Record("data", "pair", &entry, [&] { key(entry.first); }); }, "map");
        fields.Array(
            "m_Floats", floats,
            [&](std::pair<core::string, float>& entry) {
                fields.Record("data", "pair", &entry, [&] {
                    key(entry.first);
                    fields.Basic("second", entry.second);
                });
            },
            "map");
        fields.Array(
            "m_Colors", colors,
            [&](std::pair<core::string, ColorRGBAf>& entry) {
                fields.Record("data", "pair", &entry, [&] {
                    key(entry.first);
                    fields.Value("second", entry.second);
                });
            },
            "map");
    });
    transfer.EndField();
}

bool Contains(const dynamic_array<uint8_t>& bytes, const char* text)
{
    // Built from both ends of the array, so zero bytes in the data do not cut the text short.
    const std::string haystack(bytes.begin(), bytes.end());
    return haystack.find(text) != std::string::npos;
}

// Gives the offset of the first occurrence, or npos when the text is absent.
size_t PositionOf(const dynamic_array<uint8_t>& bytes, const char* text)
{
    return std::string(bytes.begin(), bytes.end()).find(text);
}

TEST_F(MaterialTransferTest, ANeverBuiltMaterialWritesEveryPropertyWithItsDefault)
{
    Shader* shader = MakeShader("Test/Defaults", {{"_Glossiness", material_test::kFloat, 0.5f}, {"_Color", material_test::kColor, 0.25f}, {"_MainTex", material_test::kTexture, 0.0f}});
    // Created without CreateMaterial and never built, so the defaults can only get into the bytes
    // through the filling step in WriteToStream.
    Material* material = NewObject<Material>();
    material->SetShaderReference(PPtr<Shader>(shader));
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*material, bytes, 0);

    Material* back = NewObject<Material>();
    ReadObjectFromBytes(*back, bytes, 0);
    const NuvroPropertySheet& saved = back->GetSavedProperties();
    ASSERT_EQ(1u, saved.m_Floats.count(ID("_Glossiness")));
    EXPECT_EQ(0.5f, saved.m_Floats.at(ID("_Glossiness")));
    ASSERT_EQ(1u, saved.m_Colors.count(ID("_Color")));
    // The single number given to MakeShader for a color shows up in its green channel.
    EXPECT_EQ(0.25f, saved.m_Colors.at(ID("_Color")).g);
    ASSERT_EQ(1u, saved.m_TexEnvs.count(ID("_MainTex")));
    EXPECT_EQ(Vector2f(1, 1), saved.m_TexEnvs.at(ID("_MainTex")).m_Scale);
}

TEST_F(MaterialTransferTest, EqualValuesGiveEqualBytesWhateverTheOrderOfSetting)
{
    // "_Zeta" is interned first, so name-id order and name order differ.
    Shader* shader = MakeShader("Test/Order", {{"_Zeta", material_test::kFloat, 0.0f}, {"_Alpha", material_test::kFloat, 0.0f}});
    // Both materials get the same values in opposite order, so any dependence on the order of
    // setting would make the bytes differ.
    Material* first = Material::CreateMaterial(shader, 0);
    Material* second = Material::CreateMaterial(shader, 0);
    first->SetFloat(ID("_Zeta"), 1.0f);
    first->SetFloat(ID("_Alpha"), 2.0f);
    second->SetFloat(ID("_Alpha"), 2.0f);
    second->SetFloat(ID("_Zeta"), 1.0f);
    for (Material* material : {first, second})
    {
        material->SetTagOverride(ShaderTag::GetTagID("Zulu"), ShaderTag::GetTagID("One"));
        material->SetTagOverride(ShaderTag::GetTagID("Alpha"), ShaderTag::GetTagID("Two"));
    }
    dynamic_array<uint8_t> a, b;
    WriteObjectToBytes(*first, a, 0);
    WriteObjectToBytes(*second, b, 0);
    EXPECT_EQ(a, b);
    EXPECT_LT(PositionOf(a, "_Alpha"), PositionOf(a, "_Zeta"));
    // The tag map is stored before the saved properties, so the first "Alpha" found is the tag and
    // not the end of "_Alpha".
    EXPECT_LT(PositionOf(a, "Alpha"), PositionOf(a, "Zulu"));
}

TEST_F(MaterialTransferTest, AStoredTagWithAnEmptyValueIsKeptAsValueZero)
{
    Material* material = NewObject<Material>();
    ReadObjectFromBytes(*material, StoredMaterial("_FOG", {{"RenderType", ""}, {"Queue2", "Geometry"}}), 0);
    const SharedMaterialData* data = material->PeekSharedData();
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(2u, data->tagOverrides.size());
    // The list is sorted by tag id, not by name: "Queue2" comes first in the stored map's text
    // order, yet RenderType has the lower id and stands at index 0.
    EXPECT_EQ(kShaderTagRenderType, data->tagOverrides[0].first);
    EXPECT_EQ(0, data->tagOverrides[0].second);
    EXPECT_EQ("_FOG", std::string(material->GetShaderKeywordString().c_str()));
    EXPECT_EQ(2001, material->GetCustomRenderQueue());
    EXPECT_TRUE(material->GetEnableInstancingVariants());

    // Written back, the pair is still there with its empty value.
    dynamic_array<uint8_t> written;
    WriteObjectToBytes(*material, written, 0);
    EXPECT_TRUE(Contains(written, "RenderType"));
    Material* again = NewObject<Material>();
    // The second round trip shows that the writer does not drop the pair whose value is empty.
    ReadObjectFromBytes(*again, written, 0);
    EXPECT_EQ(2u, again->PeekSharedData()->tagOverrides.size());
}

TEST_F(MaterialTransferTest, VersionThreeDataLoadsWithoutKeywords)
{
    Material* material = NewObject<Material>();
    TypeTree tree;
    // The tree describes the current layout, which is also the layout of the handmade bytes, so
    // both reads below can use it.
    BuildTypeTreeForObject(*material, tree, 0);
    ASSERT_EQ(6, tree.Nodes()[0].m_Version);
    const dynamic_array<uint8_t> bytes = StoredMaterial("_OLD_A _OLD_B", {});
    ASSERT_TRUE(ReadObjectChecked(*material, tree, bytes));
    EXPECT_EQ("_OLD_A _OLD_B", std::string(material->GetShaderKeywordString().c_str())) << "version 6 reads them";

    // Only the version number changes. The tree still lists the keywords and the bytes still
    // contain them, so an empty result can come only from the version test in TransferFields.
    tree.GetNode(tree.Root()).m_Version = 3;
    Material* old = NewObject<Material>();
    ASSERT_TRUE(ReadObjectChecked(*old, tree, bytes));
    // Loading is completed so that the keyword set in the shared data can be checked as well as
    // the string.
    old->OnLoaded(0);
    EXPECT_TRUE(old->GetShaderKeywordString().empty());
    EXPECT_TRUE(old->PeekSharedData()->keywords.IsEmpty());
    // The queue lies behind the skipped keywords, so its correct value shows that skipping them
    // did not shift the later fields.
    EXPECT_EQ(2001, old->GetCustomRenderQueue());
}

TEST_F(MaterialTransferTest, OlderSheetsKeyTheirMapsByANameRecord)
{
    TypeTree tree;
    BuildVersionTwoSheetTree(tree);
    Material* material = NewObject<Material>();
    // "_Gloss" is stored twice, so three entries become two: 0.3 is kept, 0.9 is ignored, and
    // "_Metal" follows with 0.1.
    ASSERT_TRUE(ReadObjectChecked(*material, tree, StoredMaterial("", {}, {{"_Gloss", 0.3f}, {"_Gloss", 0.9f}, {"_Metal", 0.1f}})));
    const NuvroPropertySheet& saved = material->GetSavedProperties();
    ASSERT_EQ(2u, saved.m_Floats.size());
    EXPECT_EQ(0.3f, saved.m_Floats.at(ID("_Gloss"))) << "the first of a name wins";
    EXPECT_EQ(0.1f, saved.m_Floats.at(ID("_Metal")));
}

TEST_F(MaterialTransferTest, AShortReadIsAnErrorAndLeavesTheMaterialAsItWas)
{
    Material* material = Material::CreateMaterial(MakeShader("Test/Kept", {{"_Glossiness", material_test::kFloat, 0.5f}}), 0);
    // Each value set here differs from the one in the bytes or from the shader's default, so a
    // restore that misses a field is noticed.
    material->SetFloat(ID("_Glossiness"), 0.75f);
    material->EnableKeyword("_KEPT");
    material->SetRenderQueue(1234);
    dynamic_array<uint8_t> full = StoredMaterial("_NEW", {{"RenderType", "Opaque"}});
    // Cut inside the tag pairs, and a pair count far beyond the bytes.
    dynamic_array<uint8_t> cut(full.begin(), full.begin() + ptrdiff_t(full.size() - 20));
    // The length stays right in this copy; only the number of pairs is made absurd.
    dynamic_array<uint8_t> huge = full;
    // In front of the text lie its own 4-byte length and, before that, the 4-byte pair count,
    // hence 8 bytes back. Setting the count's highest byte turns 1 into 0x7F000001, about 2.1
    // billion pairs.
    const size_t countAt = PositionOf(full, "RenderType") - 8;
    huge[countAt + 3] = 0x7F;
    // The same material goes through both reads, so the second round also depends on the first
    // having restored it fully.
    for (const dynamic_array<uint8_t>* bytes : {&cut, &huge})
    {
        LogCapture capture;
        ReadObjectFromBytes(*material, *bytes, 0);
        EXPECT_EQ(1, capture.Count("has damaged data"));
        EXPECT_EQ("_KEPT", std::string(material->GetShaderKeywordString().c_str()));
        EXPECT_EQ(1234, material->GetCustomRenderQueue());
        EXPECT_EQ(0.75f, material->GetSavedProperties().m_Floats.at(ID("_Glossiness")));
        // The material had no overrides before, so the "RenderType" pair must not remain, even if
        // it was read before the failure.
        EXPECT_TRUE(material->PeekSharedData()->tagOverrides.empty());
    }
}
} // namespace

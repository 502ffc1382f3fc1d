// GUI texts with the fixed-metric test font (letters 10 points wide at size 10): where
// their screen rectangle lies, pixel correct and scaled, and what a camera's draw sends.

#include "Modules/IMGUI/GUIText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Modules/IMGUI/IMGUITestSupport.h"
#include "Modules/TextRendering/FontEngine.h"
#include "Modules/TextRendering/TextGenerationCache.h"
#include "Modules/TextRendering/TextLayoutTestSupport.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/TestScreenManager.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
using imgui_test::LegacyGUITest;
using TextRenderingPrivate::GUIText;

// Fixes all that a text's layout depends on: a screen of 200 by 100 pixels, a font of known
// metrics, a material with two passes and a frame counter that stands still. The exact numbers in
// the tests hold only with these.
class GUITextTest : public LegacyGUITest
{
protected:
    // The base's types come first, then those the tests add; Font and GUIText are made with
    // NewObject below.
    void RegisterTestClasses() override
    {
        LegacyGUITest::RegisterTestClasses();
        RegisterTexture2DClass();
        TextRendering::RegisterFontClass();
        RegisterGUITextClass();
    }
    // The font engine and the text module are started before the font is made and filled, and the
    // font exists before its default material is set on it.
    void SetUp() override
    {
        LegacyGUITest::SetUp();
        ASSERT_EQ(0, TextRendering::StartFontEngine());
        // A constant frame number means that no frame passes between layout requests within a
        // test, however many are made.
        TextRendering::SetTextCacheFrameSource([] { return 0; });
        TextRendering::StartTextRenderingModule();
        SetScreenManager(&m_Screen);
        m_Font = NewObject<TextRendering::Font>();
        TextRendering::FillFixedTestFont(*m_Font);
        // The object and its ID go into the two lists as a pair, as for each object the tests make
        // outside a game object.
        m_Objects.push_back(m_Font);
        m_ObjectIDs.push_back(m_Font->GetInstanceID());
        // The pass count of 2 matters to the draw test, which expects the first pass through the
        // shared buffer and the second through the layout's own buffers.
        m_Material = Material::CreateMaterial(MakeShader("GUI/Text Shader", {{"_MainTex", material_test::kTexture, 0.0f}}, 2), 0);
        // Texts made by MakeText have no material of their own, so they fall back on this one.
        // Without it they would have an empty rectangle.
        m_Font->m_DefaultMaterial = PPtr<Material>(m_Material);
    }
    // Undoes the state that outlives a test: the screen manager points to a fixture member, and
    // the built-in font and the missing-font reports are global. The font engine stops last, so it
    // still runs while the base tears its part down.
    void TearDown() override
    {
        SetScreenManager(nullptr);
        TextRendering::SetBuiltinDefaultFont(nullptr);
        ResetGUITextDefaultFontReports();
        TextRendering::StopTextRenderingModule();
        TextRendering::SetTextCacheFrameSource(nullptr);
        LegacyGUITest::TearDown();
        TextRendering::StopFontEngine();
    }
    // Builds an active game object with a text on it. The position is in viewport units, so 0.5,
    // 0.5 is pixel 100, 50 on the test screen. Defaults are set before the text and font, and the
    // object is activated only once the component is complete.
    GUIText* MakeText(const char* text, const Vector3f& position, const Vector3f& scale = Vector3f(1.0f, 1.0f, 1.0f))
    {
        GameObject* gameObject = MakeGameObject("text");
        Transform* transform = gameObject->QueryComponent<Transform>();
        transform->SetLocalPosition(position);
        transform->SetLocalScale(scale);
        GUIText* element = NewObject<GUIText>();
        element->ResetToDefaults();
        element->SetText(core::string(text));
        element->SetFont(m_Font);
        gameObject->AppendComponent(element);
        gameObject->SetActive(true);
        return element;
    }

    TestScreenManager m_Screen{200, 100};
    TextRendering::Font* m_Font = nullptr;
    Material* m_Material = nullptr;
};

TEST_F(GUITextTest, APixelCorrectTextSitsOnWholePixelsAndIgnoresTheAlignmentCorrection)
{
    GUIText* text = MakeText("AB", Vector3f(0.5f, 0.5f, 0.0f));
    // Anchor 4 centres the text on its point. Two letters of 10 give a width of 20, so the left
    // edge lies at 0.5 * 200 - 10 = 90.
    text->SetAnchor(4);
    const Rectf centred = text->GetScreenRect(Rectf());
    EXPECT_EQ(20.0f, centred.width);
    EXPECT_EQ(90.0f, centred.x) << "centred on the screen's middle column";
    EXPECT_GT(centred.height, 0.0f);

    // The anchor stays at 4, so any move of the rectangle would come from the alignment alone.
    text->SetAlignment(1);
    const Rectf aligned = text->GetScreenRect(Rectf());
    EXPECT_EQ(centred.x, aligned.x) << "the screen rect uses the anchor offset alone";
    EXPECT_EQ(centred.y, aligned.y);

    text->SetPixelOffset(Vector2f(3.4f, -2.0f));
    const Rectf offset = text->GetScreenRect(Rectf());
    // 90 + 3.4 = 93.4, which rounds to 93. The vertical offset is a whole number, so it moves the
    // rectangle by exactly 2.
    EXPECT_EQ(93.0f, offset.x) << "offset and position rounded together";
    EXPECT_EQ(centred.y - 2.0f, offset.y);
}

TEST_F(GUITextTest, AScaledTextFollowsTheTransformAndTheFontsPixelScale)
{
    GUIText* pixel = MakeText("AB", Vector3f(0.25f, 0.5f, 0.0f));
    // The line height is taken from a pixel correct text instead of being written as a number, so
    // the scaled check needs only the ratio between the two modes.
    const float height = pixel->GetScreenRect(Rectf()).height;
    // Only the horizontal scale is doubled, so a mix-up of the axes would show in the width or in
    // the height.
    GUIText* scaled = MakeText("AB", Vector3f(0.25f, 0.5f, 0.0f), Vector3f(2.0f, 1.0f, 1.0f));
    scaled->SetPixelCorrect(false);
    const Rectf rect = scaled->GetScreenRect(Rectf());
    // 0.1 pixel scale x 0.05 = 0.005 viewport units per point, times the scale.
    EXPECT_FLOAT_EQ(20.0f * 2.0f * 0.005f * 200.0f, rect.width);
    // 0.005 * 100 is 0.5, so at vertical scale 1 the scaled text is half as high as the pixel
    // correct one. The width comes to 20 * 2 * 0.005 * 200 = 40.
    EXPECT_FLOAT_EQ(height * 0.005f * 100.0f, rect.height);
    // The anchor is still the default 0, so no part of the width is taken off: 0.25 * 200 = 50.
    EXPECT_FLOAT_EQ(50.0f, rect.x) << "anchor upper left starts at the position";
}

TEST_F(GUITextTest, NothingIsMeasuredOrDrawnWithoutTextOrAnyFont)
{
    // This text has a font, so the missing characters alone must give the zero rectangle.
    GUIText* empty = MakeText("", Vector3f(0.5f, 0.5f, 0.0f));
    const Rectf none = empty->GetScreenRect(Rectf());
    EXPECT_EQ(0.0f, none.width);
    EXPECT_EQ(0.0f, none.height);

    GUIText* fontless = MakeText("AB", Vector3f(0.5f, 0.5f, 0.0f));
    // MakeText assigns the test font, so it has to be taken away again to reach the built-in
    // fallback.
    fontless->SetFont(nullptr);
    // Built-in resources without a default font.
    ResetBuiltinResourceRegistryForTests();
    // The capture has to begin before the first call that looks for a font, since the message
    // comes only once.
    LogCapture log;
    Camera* camera = MakeCamera();
    fontless->RenderGUIElement(Rectf(0.0f, 0.0f, 200.0f, 100.0f), *camera);
    EXPECT_EQ(0.0f, fontless->GetScreenRect(Rectf()).width);
    // Drawing and measuring both look for the default font, yet the count stays at 1. The memory
    // of that report outlasts the element, which is why TearDown clears it.
    EXPECT_EQ(1, log.Count("Couldn't load default font!")) << "reported once";
}

TEST_F(GUITextTest, TheBuiltInFontFillsAMissingFontOrMaterial)
{
    // The test font now plays the built-in one, so the known width of 20 shows that the fallback
    // was used for the layout.
    TextRendering::SetBuiltinDefaultFont(m_Font);
    GUIText* text = MakeText("AB", Vector3f(0.5f, 0.5f, 0.0f));
    text->SetFont(nullptr);
    EXPECT_EQ(20.0f, text->GetScreenRect(Rectf()).width);

    // The text has no material and now the built-in font has none either. Measuring then gives an
    // empty rectangle, although the font alone could lay the text out.
    m_Font->m_DefaultMaterial = PPtr<Material>();
    LogCapture log;
    EXPECT_EQ(0.0f, text->GetScreenRect(Rectf()).width);
    EXPECT_EQ(1, log.Count("Couldn't load default font material!"));
}

TEST_F(GUITextTest, ACameraDrawSendsTheFirstMaterialsQuadsOncePerPassAndRestoresTheMatrices)
{
    GUIText* text = MakeText("AB", Vector3f(0.5f, 0.5f, 0.0f));
    Camera* camera = MakeCamera();
    // A copy taken before the draw, so it can't follow changes the draw makes to the device's
    // matrix.
    const Matrix4x4f world = m_Device.GetWorldMatrix();
    text->RenderGUIElement(Rectf(0.0f, 0.0f, 200.0f, 100.0f), *camera);
    // One draw for each of the material's two passes: the first through the shared
    // buffer, the second through the layout's own buffers.
    EXPECT_EQ(1, Buffer().draws);
    // Two letters of four vertices each.
    EXPECT_EQ(8, Buffer().releasedVertices) << "two quads";
    EXPECT_EQ(1u, m_Device.GetDrawnRanges().size());
    // Compared element by element and exactly: the old matrix must be put back, not computed
    // again.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(world.m_Data[i], m_Device.GetWorldMatrix().m_Data[i]);

    text->SetText(core::string(""));
    text->RenderGUIElement(Rectf(0.0f, 0.0f, 200.0f, 100.0f), *camera);
    // The counters run on from the first draw, so unchanged values mean that the second call added
    // nothing.
    EXPECT_EQ(1, Buffer().draws);
    EXPECT_EQ(1u, m_Device.GetDrawnRanges().size()) << "an empty text draws nothing";
}

TEST_F(GUITextTest, TheStoredFormKeepsEveryFieldInOrderWithOnlyTheTextPadded)
{
    // Five letters leave the text's end off a four-byte boundary, so the padding is visible in the
    // bytes. The other fields get values unlike their defaults where the order or the copy is
    // checked.
    GUIText* source = MakeText("hello", Vector3f(0.5f, 0.5f, 0.0f));
    source->SetAnchor(4);
    source->SetAlignment(1);
    source->SetPixelOffset(Vector2f(1.5f, -2.0f));
    source->SetLineSpacing(1.25f);
    source->SetTabSize(8.0f);
    source->SetMaterial(m_Material);
    source->SetFontSize(14);
    source->SetFontStyle(3);
    source->SetColor(ColorRGBA32(1, 2, 3, 4));
    source->SetPixelCorrect(false);
    source->SetRichText(true);
    StreamWriteTransfer writer;
    source->WriteToStream(writer);
    const std::vector<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());

    // Length 5 as four little-endian bytes, five letters and three zeros make 12 bytes; anchor 4
    // and alignment 1 follow as two bytes each, 16 in all.
    const uint8_t text[] = {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0, 4, 0, 1, 0};
    // The pattern is searched for because the Behaviour part comes first and its length is not
    // assumed here.
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(text), std::end(text));
    ASSERT_NE(bytes.end(), at) << "the text padded to four bytes, then anchor and alignment as two bytes each";
    float offsetX = 0.0f;
    // The offset follows directly after the two short values. It is copied out bytewise because
    // its place in the buffer need not suit a float.
    std::memcpy(&offsetX, &*(at + sizeof(text)), 4);
    EXPECT_EQ(1.5f, offsetX);
    ASSERT_GE(bytes.size(), 2u);
    // False and true were chosen for the two switches so that their order can be told from the
    // last two bytes.
    EXPECT_EQ(0, bytes[bytes.size() - 2]) << "pixel correct, then rich text, last and unpadded";
    EXPECT_EQ(1, bytes[bytes.size() - 1]);

    GUIText* copy = NewObject<GUIText>();
    m_Objects.push_back(copy);
    m_ObjectIDs.push_back(copy->GetInstanceID());
    StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
    copy->ReadFromStream(reader);
    EXPECT_EQ(core::string("hello"), copy->GetText());
    // The references were stored as well, and resolve to the same live objects as in the source.
    EXPECT_EQ(m_Font, copy->GetFont());
    EXPECT_EQ(m_Material, copy->GetMaterial());
    copy->ResetToDefaults();
    EXPECT_EQ(m_Font, copy->GetFont()) << "a reset keeps the font and text";
    EXPECT_EQ(core::string("hello"), copy->GetText());
}

TEST_F(GUITextTest, TheTypeTreeDescribesEveryFieldAfterTheBehaviourPart)
{
    GUIText* text = MakeText("hello", Vector3f(0.5f, 0.5f, 0.0f));
    TypeTree tree;
    BuildTypeTreeForObject(*text, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("Base", root.GetName());
    EXPECT_STREQ("GUIText", root.GetTypeName());
    EXPECT_EQ(3, root.GetNode().m_Version);

    // One expected child of the root. A size of -1 stands for a field of variable length, here the
    // string.
    struct Field
    {
        const char* name;
        const char* type;
        int32_t bytes;
        uint32_t metaFlags;  // 0x4000: aligned after
    } const expected[] = {
        // The behaviour part: the owner as a hierarchy reference, the switch aligned.
        {"m_GameObject", "PPtr<GameObject>", 12, 0x41},
        {"m_Enabled", "UInt8", 1, 0x4101},
        {"m_Text", "string", -1, 0x4000},
        {"m_Anchor", "SInt16", 2, 0},
        {"m_Alignment", "SInt16", 2, 0},
        {"m_PixelOffset", "Vector2f", 8, 0x200000},
        {"m_LineSpacing", "float", 4, 0},
        {"m_TabSize", "float", 4, 0},
        {"m_Font", "PPtr<Font>", 12, 0},
        {"m_Material", "PPtr<Material>", 12, 0},
        {"m_FontSize", "int", 4, 0},
        {"m_FontStyle", "int", 4, 0x800000},
        {"m_Color", "ColorRGBA", 4, 0},
        {"m_PixelCorrect", "bool", 1, 0},
        {"m_RichText", "bool", 1, 0},
    };
    // The count is checked before the walk, so an extra field at the end can't go unnoticed.
    ASSERT_EQ(int(std::size(expected)), root.GetChildCount());
    TypeTreeIterator child = root.FirstChild();
    for (const Field& field : expected)
    {
        // Stops the test before a missing node is read.
        ASSERT_TRUE(child.IsValid()) << field.name;
        EXPECT_STREQ(field.name, child.GetName());
        EXPECT_STREQ(field.type, child.GetTypeName()) << field.name;
        EXPECT_EQ(field.bytes, child.GetNode().m_ByteSize) << field.name;
        // The flags a field's children pass up (0x8000) are not the field's own.
        EXPECT_EQ(field.metaFlags, child.GetNode().m_MetaFlag & ~0x8000u) << field.name;
        child = child.NextSibling();
    }
    // The colour carries its own version, apart from the root's 3, and its channels lie in a
    // packed child.
    const TypeTreeIterator color = root.FindChildByPath("m_Color");
    EXPECT_EQ(2, color.GetNode().m_Version);
    EXPECT_STREQ("rgba", color.FirstChild().GetName());
    EXPECT_EQ(1u, color.FirstChild().GetNode().m_MetaFlag & 1u);
}

// Records the references a walk hands over, and maps one ID to another.
class RecordingRemapper : public GenerateIDFunctor
{
public:
    // With both IDs left at 0 this is the identity. The incoming ID is recorded, not the mapped
    // one, so the list shows what the object held.
    int32_t GenerateID(int32_t instanceID, uint32_t) override
    {
        seen.push_back(instanceID);
        return instanceID == from ? to : instanceID;
    }
    std::vector<int32_t> seen;
    int32_t from = 0;
    int32_t to = 0;
};

TEST_F(GUITextTest, TheReferenceWalkVisitsTheFontThenTheMaterial)
{
    GUIText* text = MakeText("hello", Vector3f(0.5f, 0.5f, 0.0f));
    text->SetMaterial(m_Material);
    RecordingRemapper remapper;
    remapper.from = m_Material->GetInstanceID();
    // The material's ID is mapped to an object that exists but has another type, which the last
    // check relies on.
    remapper.to = m_Font->GetInstanceID();
    {
        RemapTransfer collect(0, false);
        collect.SetGenerateIDFunctor(&remapper);
        text->RemapReferences(collect);
    }
    // The owner reference of the component part may come first.
    ASSERT_GE(remapper.seen.size(), 2u);
    // Taking the last two entries leaves out whatever the base classes reported before the text's
    // own references.
    const std::vector<int32_t> own(remapper.seen.end() - 2, remapper.seen.end());
    EXPECT_EQ((std::vector<int32_t>{m_Font->GetInstanceID(), m_Material->GetInstanceID()}), own);
    EXPECT_EQ(m_Material, text->GetMaterial()) << "nothing is stored back without write-back";

    RemapTransfer write(0, true);
    write.SetGenerateIDFunctor(&remapper);
    text->RemapReferences(write);
    // The stored ID now leads to a Font, and a material reference to an object of the wrong type
    // reads as null.
    EXPECT_EQ(nullptr, text->GetMaterial()) << "the material reference now names the font";
    text->SetMaterial(m_Material);
}

TEST_F(GUITextTest, ACheckedReadOfDataWithoutSomeFieldsKeepsTheirValues)
{
    // The stored tree is the object's own with the style, colour and switches renamed
    // away: the reader finds them absent and keeps what the object holds.
    GUIText* source = MakeText("stored", Vector3f(0.5f, 0.5f, 0.0f));
    source->SetFontSize(20);
    source->SetFontStyle(2);
    source->SetColor(ColorRGBA32(9, 8, 7, 6));
    source->SetTabSize(2.0f);
    TypeTree tree;
    BuildTypeTreeForObject(*source, tree, 0);
    // Only names in the tree change; the stream written next still holds both values. The reader
    // must step over their bytes to find the fields behind them.
    for (const char* absent : {"m_FontStyle", "m_PixelCorrect"})
        tree.SetName(tree.Root().FindChildByPath(absent), "m_Former");
    StreamWriteTransfer writer;
    source->WriteToStream(writer);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());

    GUIText* copy = NewObject<GUIText>();
    m_Objects.push_back(copy);
    m_ObjectIDs.push_back(copy->GetInstanceID());
    copy->ResetToDefaults();
    // The copy gets style 1 and false where the stream holds 2 and true. Neither equals the reset
    // value, so a kept value differs from both a read and a reset one.
    copy->SetFontStyle(1);
    copy->SetPixelCorrect(false);
    ASSERT_TRUE(ReadObjectChecked(*copy, tree, bytes));
    EXPECT_EQ(core::string("stored"), copy->GetText());
    EXPECT_EQ(20, copy->GetFontSize());
    EXPECT_EQ(1, copy->GetFontStyle()) << "absent: kept";
    EXPECT_FALSE(copy->GetPixelCorrect()) << "absent: kept";
    EXPECT_EQ(2.0f, copy->GetTabSize());
    // The colour is stored right after the renamed style, so its correct value shows that the
    // style's four bytes were skipped.
    EXPECT_EQ(ColorRGBA32(9, 8, 7, 6), copy->GetColor());
    EXPECT_EQ(m_Font, copy->GetFont());
}

TEST_F(GUITextTest, ANewTextAndAResetHoldTheDefaults)
{
    GUIText* text = NewObject<GUIText>();
    m_Objects.push_back(text);
    m_ObjectIDs.push_back(text->GetInstanceID());
    // Each field that the reset should restore is first moved off its default, or the checks would
    // pass without a reset.
    text->SetAnchor(3);
    text->SetAlignment(2);
    text->SetLineSpacing(3.0f);
    text->SetTabSize(9.0f);
    text->SetPixelCorrect(false);
    text->SetPixelOffset(Vector2f(4.0f, 5.0f));
    text->SetColor(ColorRGBA32(1, 2, 3, 4));
    text->ResetToDefaults();
    EXPECT_EQ(0, text->GetAnchor());
    EXPECT_EQ(0, text->GetAlignment());
    EXPECT_EQ(1.0f, text->GetLineSpacing());
    EXPECT_EQ(4.0f, text->GetTabSize());
    EXPECT_TRUE(text->GetPixelCorrect());
    EXPECT_EQ(Vector2f(0.0f, 0.0f), text->GetPixelOffset());
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), text->GetColor()) << "the colour is set only at construction";

    // This object never sees ResetToDefaults, so the values below come from construction alone.
    GUIText* fresh = NewObject<GUIText>();
    m_Objects.push_back(fresh);
    m_ObjectIDs.push_back(fresh->GetInstanceID());
    EXPECT_TRUE(fresh->GetText().empty());
    EXPECT_EQ(nullptr, fresh->GetMaterial());
    EXPECT_TRUE(fresh->GetRichText());
    EXPECT_EQ(0, fresh->GetFontSize());
    EXPECT_EQ(0, fresh->GetFontStyle());
    EXPECT_EQ(ColorRGBA32(0xFF, 0xFF, 0xFF, 0xFF), fresh->GetColor());
}
} // namespace

// The text component's settings: defaults, what each setter raises and marks, linking,
// the hooks setters go through; the bounds of a layout; the settings' defaults and the
// line glyphs; the saved wrap states and the line records.

#include "ScriptApi/RichText/RichTextBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/RichText/TestRichTextComponent.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
namespace
{
// Each test gets one fresh component, held in text, and reads what a setter did to it through
// Flags(), the marks string and the hooks list. Tests that need more components make them in the
// same world.
class RichTextBaseTest : public RichAssetTest
{
protected:
    void SetUp() override
    {
        RichAssetTest::SetUp();
        text = World().Make<TestRichTextComponent>("Text");
    }
    void TearDown() override
    {
        // The reference goes before the base fixture tears down, the reverse of the order in
        // SetUp, so the component is not held past the world it was made in.
        text = nullptr;
        RichAssetTest::TearDown();
    }

    // "PSI" letters of the raised change flags.
    std::string Flags() const
    {
        // The letters are appended in a fixed order, so a test compares one string. "PS", for
        // instance, means that the properties changed and the size must be recalculated while the
        // input needs no new parsing.
        std::string flags;
        if (text->propertiesChanged())
            flags += 'P';
        if (text->sizeRecalculationRequired())
            flags += 'S';
        if (text->inputParsingRequired())
            flags += 'I';
        return flags;
    }

    static ScriptRuntime::Ref<System::String> Str(const char* value) { return System::String::New(value); }

    ScriptRuntime::Ref<TestRichTextComponent> text;
};

// The setter table below leans on these values: a row called "equal" passes one of them and
// expects the setter to see no difference, or to go ahead all the same.
TEST_F(RichTextBaseTest, DefaultsOfANewComponent)
{
    EXPECT_EQ(36.0f, text->fontSize());
    EXPECT_EQ(36.0f, text->fontSizeBase());
    EXPECT_EQ(400, text->fontWeight());
    EXPECT_EQ(257, text->alignment());
    EXPECT_FLOAT_EQ(0.4f, text->wordWrappingRatios());
    EXPECT_EQ(255, text->renderMode());
    EXPECT_EQ(99999, text->maxVisibleCharacters());
    EXPECT_EQ(99999, text->maxVisibleWords());
    EXPECT_EQ(99999, text->maxVisibleLines());
    EXPECT_EQ(1, text->pageToDisplay());
    EXPECT_EQ(-32767.0f, text->lineHeight);
    EXPECT_TRUE(text->richText());
    EXPECT_TRUE(text->parseCtrlCharacters());
    EXPECT_TRUE(text->ignoreVisibility());
    EXPECT_TRUE(text->vertexBufferAutoSizeReduction());
    EXPECT_TRUE(text->useMaxVisibleDescender());
    // The index is -1 while nothing overflows, which agrees with isTextOverflowing being false on
    // the next line.
    EXPECT_EQ(-1, text->firstOverflowCharacterIndex());
    EXPECT_FALSE(text->isTextOverflowing());
    EXPECT_EQ(TextInputSource::TextField, text->inputSource());
    EXPECT_EQ(255, text->faceColor().r);
    EXPECT_EQ(0, text->outlineColor().r);
    EXPECT_EQ(255, text->outlineColor().a);
    EXPECT_EQ(256, text->m_formattedChars->Length());
    EXPECT_EQ(32, text->materialReferences->Length());
    // Construction itself raises no flag. The setter tests depend on this, since they read the
    // flags without clearing them first.
    EXPECT_EQ("", Flags());
    EXPECT_EQ(-1.0f, text->flexibleWidth());
    EXPECT_EQ(0, text->layoutPriority());
}

// One row of the setter table. The function is run on a new component, then flags is compared with
// Flags() and marks with the letters the test component recorded, in the order it recorded them.
struct SetterCase
{
    const char* name;
    std::function<void(TestRichTextComponent&)> set;
    const char* flags;
    const char* marks;
};

TEST_F(RichTextBaseTest, SettersRaiseTheirFlagsAndMarksInOrder)
{
    ScriptRuntime::Ref<RichFontAsset> font = StaticFont("Font", {{'a', 1}});
    ScriptRuntime::Ref<RichSpriteAsset> sprites = World().Make<RichSpriteAsset>("Sprites");
    // Not every setter returns early on an equal value. color, faceColor and fontSize do, and
    // expect two empty strings, but colorGradient, spriteAsset, isLinkedTextComponent and
    // geometrySortingOrder raise and mark even when nothing differs. An equality test added to one
    // of those fails its row. The auto-size setters do the opposite of the culling ones: they mark
    // without raising a flag, while enableCulling raises "P" and marks nothing.
    const SetterCase cases[] = {
        {"text new", [](TestRichTextComponent& t) { t.set_text(System::String::New("new")); }, "PSI", "VL"},
        {"isRightToLeftText", [](TestRichTextComponent& t) { t.set_isRightToLeftText(true); }, "PSI", "VL"},
        {"font", [&](TestRichTextComponent& t) { t.set_font(font); }, "PSI", "VL"},
        {"color", [](TestRichTextComponent& t) { t.set_color({1, 0, 0, 1}); }, "P", "V"},
        {"color equal", [](TestRichTextComponent& t) { t.set_color({1, 1, 1, 1}); }, "", ""},
        {"alpha", [](TestRichTextComponent& t) { t.set_alpha(0.5f); }, "P", "V"},
        {"colorGradient equal", [](TestRichTextComponent& t) { t.set_colorGradient(t.colorGradient()); }, "P", "V"},
        {"colorGradientPreset equal", [](TestRichTextComponent& t) { t.set_colorGradientPreset(nullptr); }, "P", "V"},
        {"spriteAsset equal", [](TestRichTextComponent& t) { t.set_spriteAsset(nullptr); }, "PSI", "VL"},
        {"spriteAsset", [&](TestRichTextComponent& t) { t.set_spriteAsset(sprites); }, "PSI", "VL"},
        {"faceColor", [](TestRichTextComponent& t) { t.set_faceColor({1, 2, 3, 4}); }, "P", "VM"},
        {"faceColor equal", [](TestRichTextComponent& t) { t.set_faceColor({255, 255, 255, 255}); }, "", ""},
        {"outlineWidth", [](TestRichTextComponent& t) { t.set_outlineWidth(0.2f); }, "P", "V"},
        {"fontSize", [](TestRichTextComponent& t) { t.set_fontSize(20); }, "PS", "VL"},
        {"fontSize equal", [](TestRichTextComponent& t) { t.set_fontSize(36); }, "", ""},
        {"fontWeight", [](TestRichTextComponent& t) { t.set_fontWeight(700); }, "PSI", "VL"},
        {"enableAutoSizing", [](TestRichTextComponent& t) { t.set_enableAutoSizing(true); }, "", "VL"},
        {"fontSizeMin", [](TestRichTextComponent& t) { t.set_fontSizeMin(10); }, "", "VL"},
        {"fontSizeMax", [](TestRichTextComponent& t) { t.set_fontSizeMax(40); }, "", "VL"},
        {"fontStyle", [](TestRichTextComponent& t) { t.set_fontStyle(1); }, "PSI", "VL"},
        {"alignment", [](TestRichTextComponent& t) { t.set_alignment(514); }, "P", "V"},
        {"characterSpacing", [](TestRichTextComponent& t) { t.set_characterSpacing(2); }, "PS", "VL"},
        {"characterWidthAdjustment", [](TestRichTextComponent& t) { t.set_characterWidthAdjustment(20); }, "PS", "VL"},
        {"enableWordWrapping", [](TestRichTextComponent& t) { t.set_enableWordWrapping(true); }, "PSI", "VL"},
        {"overflowMode", [](TestRichTextComponent& t) { t.set_overflowMode(1); }, "PS", "VL"},
        {"isLinkedTextComponent equal", [](TestRichTextComponent& t) { t.set_isLinkedTextComponent(false); }, "PS", "VL"},
        {"richText", [](TestRichTextComponent& t) { t.set_richText(false); }, "PSI", "VL"},
        {"parseCtrlCharacters", [](TestRichTextComponent& t) { t.set_parseCtrlCharacters(false); }, "PSI", "VL"},
        {"isOrthographic", [](TestRichTextComponent& t) { t.set_isOrthographic(true); }, "P", "V"},
        {"enableCulling", [](TestRichTextComponent& t) { t.set_enableCulling(true); }, "P", ""},
        {"ignoreRectMaskCulling", [](TestRichTextComponent& t) { t.set_ignoreRectMaskCulling(true); }, "P", ""},
        {"ignoreVisibility", [](TestRichTextComponent& t) { t.set_ignoreVisibility(false); }, "P", ""},
        {"renderMode", [](TestRichTextComponent& t) { t.set_renderMode(0); }, "P", ""},
        {"geometrySortingOrder equal", [](TestRichTextComponent& t) { t.set_geometrySortingOrder(0); }, "P", "V"},
        {"vertexBufferAutoSizeReduction equal", [](TestRichTextComponent& t) { t.set_vertexBufferAutoSizeReduction(true); }, "P", "V"},
        {"maxVisibleCharacters", [](TestRichTextComponent& t) { t.set_maxVisibleCharacters(3); }, "P", "V"},
        {"maxVisibleLines", [](TestRichTextComponent& t) { t.set_maxVisibleLines(3); }, "PI", "V"},
        {"useMaxVisibleDescender", [](TestRichTextComponent& t) { t.set_useMaxVisibleDescender(false); }, "PI", "V"},
        {"margin", [](TestRichTextComponent& t) { t.set_margin({1, 0, 0, 0}); }, "P", "V"},
        {"margin within tolerance", [](TestRichTextComponent& t) { t.set_margin({1e-6f, 0, 0, 0}); }, "", ""},
        {"isVolumetricText", [](TestRichTextComponent& t) { t.set_isVolumetricText(true); }, "PI", "VL"},
        {"fontSharedMaterial null", [](TestRichTextComponent& t) { t.set_fontSharedMaterial(nullptr); }, "", ""},
    };
    // Each case on a new component, so that "equal" compares with the default.
    for (const SetterCase& c : cases)
    {
        text = World().Make<TestRichTextComponent>(c.name);
        c.set(*text);
        // The row's name is streamed into the message because all rows share these two lines, and
        // the line number alone would not tell which setter failed.
        EXPECT_EQ(c.flags, Flags()) << c.name;
        EXPECT_EQ(c.marks, text->marks) << c.name;
    }
}

// The two "Score" strings come from separate Str calls, so the setter has to compare contents and
// not just references. Null counts as a value of its own: null over a text is a change, null over
// null is not.
TEST_F(RichTextBaseTest, TextEqualByValueChangesNothing)
{
    text->set_text(Str("Score"));
    EXPECT_EQ(TextInputSource::TextProperty, text->inputSource());
    // Both sides are raw pointers, so this asks for the same string object in both places, not
    // merely for equal text.
    EXPECT_EQ(text->m_lastAssignedText.Get(), text->text().Get());
    // Forget drops the flags and marks of the first assignment; without it the empty strings
    // expected below could not be told from leftovers.
    text->Forget();
    text->set_text(Str("Score"));
    EXPECT_EQ("", Flags());
    EXPECT_EQ("", text->marks);
    text->set_text(nullptr);
    EXPECT_EQ("PSI", Flags());
    text->Forget();
    text->set_text(nullptr);
    EXPECT_EQ("", Flags());
}

// With auto-sizing off, 20 goes to both the size and its base. Once auto-sizing is on, 30 reaches
// fontSize alone and the base stays at 20.
TEST_F(RichTextBaseTest, FontSizeSetsTheBaseOnlyWithoutAutoSizing)
{
    text->set_fontSize(20);
    EXPECT_EQ(20.0f, text->fontSizeBase());
    text->set_enableAutoSizing(true);
    text->set_fontSize(30);
    EXPECT_EQ(30.0f, text->fontSize());
    EXPECT_EQ(20.0f, text->fontSizeBase());
}

// The hook list shows that each of these setters passes through one overridable method, in the
// order of the four calls. A setter that called its hook twice, or skipped it, would change the
// list.
TEST_F(RichTextBaseTest, HooksGoBeforeStoringOrAfterIt)
{
    text->set_font(StaticFont("Font", {{'a', 1}}));
    text->set_faceColor({10, 20, 30, 40});
    text->set_enableCulling(true);
    text->set_margin({1, 2, 3, 4});
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas in the list would otherwise split the macro's arguments.
    EXPECT_EQ((std::vector<std::string>{"PrepareFontAsset", "PushFaceColor", "SetCulling", "MeasureMargins"}), text->hooks);
    // The hook is handed the new colour as its argument, so an override can use it before the
    // component's own field has changed.
    EXPECT_EQ(10, text->pushedFaceColor.r);
    EXPECT_EQ(40, text->faceColor().a);
}

// Once a material is assigned, the getter answers with the material's face colour and not with the
// last value passed to the setter.
TEST_F(RichTextBaseTest, FaceColorIsReadFromTheMaterialAndPushedBeforeItIsStored)
{
    ScriptRuntime::Ref<NuvroEngine::Material> material = World().Make<NuvroEngine::Material>("Face");
    // The property ids have to be looked up first, because faceColorId is part of the key under
    // which the next line files the material's colour.
    RichShaderUtilities::GetShaderPropertyIDs();
    World().colors[{material.Get(), RichShaderUtilities::faceColorId}] = NuvroEngine::Color{1.0f, 0.0f, 0.0f, 1.0f};
    text->set_fontSharedMaterial(material);
    // The material holds red as floats and the component answers in bytes, so 1.0 reads back as
    // 255 and 0.0 as 0.
    EXPECT_EQ(255, text->faceColor().r);
    EXPECT_EQ(0, text->faceColor().g);
    text->set_faceColor({0, 255, 0, 255});
    EXPECT_EQ(255, text->pushedFaceColor.g);
    // This component does not write the pushed colour to the material, so the material's
    // colour is what reads back.
    EXPECT_EQ(255, text->faceColor().r);
    EXPECT_EQ(0, text->faceColor().g);
}

// Builds the chain text, B, D and then links C in B's place. B gets a nonzero overflow mode and
// first visible character beforehand, so that the reset to 0 can be seen.
TEST_F(RichTextBaseTest, LinkingAnotherComponentUnlinksTheFirst)
{
    ScriptRuntime::Ref<TestRichTextComponent> b = World().Make<TestRichTextComponent>("B");
    ScriptRuntime::Ref<TestRichTextComponent> c = World().Make<TestRichTextComponent>("C");
    ScriptRuntime::Ref<TestRichTextComponent> d = World().Make<TestRichTextComponent>("D");
    text->set_linkedTextComponent(b);
    b->set_linkedTextComponent(d);
    b->set_overflowMode(5);
    b->set_firstVisibleCharacter(12);
    EXPECT_TRUE(b->isLinkedTextComponent());

    // Replacing the link has to clean up the component that drops out: its overflow mode, its own
    // link, its linked state and its first visible character all return to their defaults.
    text->set_linkedTextComponent(c);
    EXPECT_EQ(0, b->overflowMode());
    EXPECT_EQ(nullptr, b->linkedTextComponent());
    EXPECT_FALSE(b->isLinkedTextComponent());
    EXPECT_EQ(0, b->firstVisibleCharacter());
    // The chain below B unlinks too.
    EXPECT_FALSE(d->isLinkedTextComponent());
    EXPECT_TRUE(c->isLinkedTextComponent());
    EXPECT_EQ(c.Get(), text->linkedTextComponent());

    // Linking the component that is already linked is not a shortcut: the setter raises its flags
    // and marks again.
    text->Forget();
    text->set_linkedTextComponent(c);
    EXPECT_EQ("PS", Flags());
    EXPECT_EQ("VL", text->marks);
    // The first null unlinks C; the second finds nothing linked. There is no expectation here
    // beyond both calls returning.
    text->set_linkedTextComponent(nullptr);
    text->set_linkedTextComponent(nullptr);
}

// Null is refused with an exception before anything is stored, raised or marked, so a caller that
// catches it still has a component in its former state. This differs from set_fontSharedMaterial,
// where null on a component without a material does nothing.
TEST_F(RichTextBaseTest, FontMaterialNullOverAnAssignedMaterialRaisesAndChangesNothing)
{
    ScriptRuntime::Ref<NuvroEngine::Material> material = World().Make<NuvroEngine::Material>("Face");
    text->set_fontSharedMaterial(material);
    EXPECT_EQ(material.Get(), text->fontSharedMaterial().Get());
    // Clears what assigning the first material left behind, so the empty flags and marks after the
    // exception belong to the failed call.
    text->Forget();
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { text->set_fontMaterial(nullptr); }));
    EXPECT_EQ(material.Get(), text->fontSharedMaterial().Get());
    EXPECT_EQ("", Flags());
    EXPECT_EQ("", text->marks);
    // The same material by instance id returns; another is stored.
    text->set_fontMaterial(material);
    EXPECT_EQ("", Flags());
    ScriptRuntime::Ref<NuvroEngine::Material> other = World().Make<NuvroEngine::Material>("Other");
    text->set_fontMaterial(other);
    EXPECT_EQ(other.Get(), text->fontSharedMaterial().Get());
    // Compared with a change of font, which gives "PSI" and "VL", a new material asks for no size
    // recalculation and marks the material instead of the layout.
    EXPECT_EQ("PI", Flags());
    EXPECT_EQ("VM", text->marks);
}

// Two ways of changing the component that bypass the ordinary setters, and what each leaves out:
// the preset marks without raising a flag, and measuring stores the text without recording it as
// assigned.
TEST_F(RichTextBaseTest, PresetGradientAndMeasuringWithoutRendering)
{
    ScriptRuntime::Ref<RichColorGradient> preset = World().Make<RichColorGradient>("Preset");
    // The four colours differ so that a mixed-up corner shows. The first, red, must read back as
    // topLeft and the third, blue, as bottomLeft.
    preset->ctor(NuvroEngine::Color{1, 0, 0, 1}, NuvroEngine::Color{0, 1, 0, 1}, NuvroEngine::Color{0, 0, 1, 1}, NuvroEngine::Color{0, 0, 0, 1});
    text->SetColorGradientFromPreset(nullptr);
    EXPECT_EQ("", text->marks);
    text->SetColorGradientFromPreset(preset);
    EXPECT_EQ(1.0f, text->colorGradient().topLeft.r);
    EXPECT_EQ(1.0f, text->colorGradient().bottomLeft.b);
    EXPECT_EQ("V", text->marks);
    EXPECT_EQ("", Flags());

    text->UpdateWithoutRendering(Str("measure me"));
    EXPECT_EQ("measure me", text->text()->ToUtf8());
    // set_text keeps the assigned string here as well; this path does not, so the field is still
    // null although text() already answers with the new string.
    EXPECT_EQ(nullptr, text->m_lastAssignedText.Get());
    // The render mode is 0 just for the rebuild and is put back afterwards: the component saw 0
    // while rebuilding, and the getter answers 255 again once the call is over.
    EXPECT_EQ(0, text->renderModeAtRebuild);
    EXPECT_EQ(255, text->renderMode());
    EXPECT_TRUE(text->inputParsingRequired());
}

// A text info with characters (visible, line, origin, bottom-left x, advance, ascender, descender).
struct CharacterRow
{
    bool visible;
    int32_t line;
    // Origin and left are separate because the two forms of ComputeTextBounds disagree on the left
    // edge: the one without an argument uses left, the one taking a bool uses origin.
    float origin;
    float left;
    float advance;
    float ascender;
    float descender;
};

// Writes character records straight into the text info, so the bounds are computed from exact
// numbers without a font or a layout pass.
class RichTextBoundsTest : public RichTextBaseTest
{
protected:
    void Lay(std::initializer_list<CharacterRow> rows)
    {
        ScriptRuntime::Ref<RichTextInfo> info = ScriptRuntime::New<RichTextInfo>();
        info->ctor();
        // The array must have room for every row before the loop below stores records by index.
        RichTextInfo::Resize(info->characterInfo, static_cast<int32_t>(rows.size()), true);
        int32_t i = 0;
        for (const CharacterRow& row : rows)
        {
            RichCharacterInfo& c = (*info->characterInfo)[i++];
            c.isVisible = row.visible;
            c.lineNumber = row.line;
            c.origin = row.origin;
            c.bottomLeft.x = row.left;
            c.xAdvance = row.advance;
            c.ascender = row.ascender;
            c.descender = row.descender;
        }
        // The counter has ended at the number of rows. The bounds go by this count, not by the
        // length of the array, which may be larger.
        info->characterCount = i;
        text->m_textInfo = info;
    }
};

// With nothing to measure the result is not an empty box at zero but an inverted one. A size of
// -4294967296 around the centre 0 puts min at 2147483648 and max at -2147483648, values that the
// first measured character would replace. Callers must expect a negative size here. The numbers
// are powers of two, so a float holds them exactly and EXPECT_EQ is enough.
TEST_F(RichTextBoundsTest, NoVisibleCharacterKeepsTheStartValues)
{
    Lay({{false, 0, 0, 0, 10, 8, -2}});
    const NuvroEngine::Bounds bounds = text->ComputeTextBounds();
    EXPECT_EQ(-4294967296.0f, bounds.size().x);
    EXPECT_EQ(-4294967296.0f, bounds.size().y);
    EXPECT_EQ(0.0f, bounds.size().z);
    EXPECT_EQ(0.0f, bounds.center.x);
    EXPECT_EQ(0.0f, bounds.center.y);
    EXPECT_EQ(-4294967296.0f, text->MeasureRenderedSize().x);
    EXPECT_EQ(-4294967296.0f, text->renderedHeight());
}

// Three characters on two lines, with the tall one hidden. Its ascender of 12 shows in the top
// edge just when hidden characters count, and the first character's origin 0 against left 1 tells
// which left edge was used.
TEST_F(RichTextBoundsTest, TheTwoFormsDifferInTheLeftEdgeAndTheHiddenCharacters)
{
    Lay({{true, 0, 0, 1, 10, 8, -2}, {false, 0, 10, 11, 20, 12, -2}, {true, 1, 20, 21, 30, 8, -6}});
    // Without an argument the hidden character is skipped: left edge 1, right edge 30 from the
    // last advance, top 8, and bottom -6 from the second line.
    const NuvroEngine::Bounds visible = text->ComputeTextBounds();
    EXPECT_EQ(1.0f, visible.min().x);
    EXPECT_EQ(30.0f, visible.max().x);
    EXPECT_EQ(8.0f, visible.max().y);
    EXPECT_EQ(-6.0f, visible.min().y);
    // With false the hidden character counts, which lifts the top from 8 to 12, and the left edge
    // comes from the origin.
    const NuvroEngine::Bounds all = text->ComputeTextBounds(false);
    EXPECT_EQ(0.0f, all.min().x);
    EXPECT_EQ(12.0f, all.max().y);
    const NuvroEngine::Bounds limited = text->ComputeTextBounds(true);
    EXPECT_EQ(0.0f, limited.min().x);
    EXPECT_EQ(8.0f, limited.max().y);

    // The limits let character maxVisibleCharacters through; -1 stops at the first.
    const struct
    {
        int32_t maxCharacters;
        int32_t maxLines;
        float right;
    } limits[] = {{0, 99999, 10.0f}, {1, 99999, 10.0f}, {2, 99999, 30.0f}, {99999, 0, 10.0f}};
    for (const auto& limit : limits)
    {
        text->m_maxVisibleCharacters = limit.maxCharacters;
        text->m_maxVisibleLines = limit.maxLines;
        EXPECT_EQ(limit.right, text->ComputeTextBounds(true).max().x) << limit.maxCharacters << " " << limit.maxLines;
    }
    // Index 0 is already greater than -1, so no character is measured and the inverted start size
    // comes back.
    text->m_maxVisibleCharacters = -1;
    EXPECT_EQ(-4294967296.0f, text->MeasureRenderedSize(true).x);
}

// Here the answer is a true zero size, unlike the inverted box of a layout that has no visible
// character.
TEST_F(RichTextBoundsTest, WithoutMeshOrTextInfoTheBoundsAreZero)
{
    text->set_text(Str("Shown"));
    EXPECT_EQ(0.0f, text->bounds().size().x);
    EXPECT_EQ(0.0f, text->textBounds().size().x);
    Lay({{true, 0, 0, 1, 10, 8, -2}});
    // The count now claims five characters where one was laid out. Such a mismatch also has to
    // give zero bounds.
    text->m_textInfo->characterCount = 5;
    EXPECT_EQ(0.0f, text->ComputeTextBounds().size().x);
}

// ApplySettingsDefaults treats a component that already has text as configured by its user and
// leaves it alone; one without text takes over the settings.
TEST_F(RichTextBaseTest, SettingsDefaultsGoOnlyToAComponentWithoutText)
{
    ScriptRuntime::Ref<RichTextSettings> settings = InstallSettings();
    // The size limits are factors of this size: 36 times 0.5 gives the minimum of 18, and 36 times
    // 1.0 the maximum of 36.
    settings->m_initialFontSize = 36.0f;
    settings->m_autoSizeMinFactor = 0.5f;
    settings->m_autoSizeMaxFactor = 1.0f;
    settings->m_secondContainerSize = NuvroEngine::Vector2{200, 50};
    settings->m_wrapWordsByDefault = true;
    settings->m_kerningByDefault = true;
    settings->m_parseEscapesByDefault = false;
    settings->m_raycastTargetByDefault = false;

    ScriptRuntime::Ref<TestRichTextComponent> written = World().Make<TestRichTextComponent>("Written");
    // The fields are written directly, so the component has a text without any setter having run.
    written->m_text = Str("kept");
    written->m_fontSize = 12.0f;
    written->ApplySettingsDefaults();
    EXPECT_EQ(12.0f, written->fontSize());
    EXPECT_FALSE(written->enableWordWrapping());
    EXPECT_TRUE(written->raycastTarget());

    // 36 is also the default of a new component. Starting from 12 makes sure that the 36 read
    // below was put there by the settings.
    text->m_fontSize = 12.0f;
    text->ApplySettingsDefaults();
    EXPECT_EQ(36.0f, text->fontSize());
    EXPECT_EQ(36.0f, text->fontSizeBase());
    EXPECT_EQ(18.0f, text->fontSizeMin());
    EXPECT_EQ(36.0f, text->fontSizeMax());
    EXPECT_EQ(200.0f, text->rectSize().x);
    EXPECT_TRUE(text->enableWordWrapping());
    EXPECT_TRUE(text->enableKerning());
    EXPECT_FALSE(text->parseCtrlCharacters());
    EXPECT_FALSE(text->raycastTarget());

    // When the container sizes itself, the configured size of 200 by 50 must not be applied, so
    // the rectangle stays at 0.
    settings->m_autoSizeContainerByDefault = true;
    ScriptRuntime::Ref<TestRichTextComponent> sized = World().Make<TestRichTextComponent>("Sized");
    sized->ApplySettingsDefaults();
    EXPECT_TRUE(sized->m_autoSizeTextContainer);
    EXPECT_EQ(0.0f, sized->rectSize().x);
}

// The underscore and the ellipsis are searched for separately, so a font with neither logs two
// warnings, the underscore's first.
TEST_F(RichTextBaseTest, LineGlyphsFromTheFontOrAWarning)
{
    InstallSettings();
    ScriptRuntime::Ref<RichFontAsset> withLines = StaticFont("Lines", {{'_', 1}, {0x2026, 2}});
    text->FindLineGlyphs(withLines);
    // ASSERT stops the test here if the glyph is missing; with EXPECT the next line would go on to
    // use a null reference.
    ASSERT_NE(nullptr, text->underscoreCharacter().Get());
    EXPECT_EQ(0x5Fu, text->underscoreCharacter()->unicode());
    EXPECT_EQ(0x2026u, text->ellipsisCharacter()->unicode());
    EXPECT_TRUE(World().log.empty());

    ScriptRuntime::Ref<RichFontAsset> plain = StaticFont("Plain", {{'a', 1}});
    text->FindLineGlyphs(plain);
    // The glyphs found in the former font do not linger: a failed search resets both to null.
    EXPECT_EQ(nullptr, text->underscoreCharacter().Get());
    EXPECT_EQ(nullptr, text->ellipsisCharacter().Get());
    // The entries are read by index below, so the test has to stop here if the log is shorter.
    ASSERT_EQ(2u, World().log.size());
    EXPECT_NE(std::string::npos, World().log[0].find("underscore")) << World().log[0];
    // The warning names the font in brackets, which is how a user finds the asset that lacks the
    // character.
    EXPECT_NE(std::string::npos, World().log[0].find("[Plain]")) << World().log[0];
}

TEST_F(RichTextBaseTest, EmptyBaseHooks)
{
    EXPECT_EQ(0.0f, text->ComputeCombinedBounds().size().x);
    EXPECT_EQ(0.0f, text->ComputeCombinedBounds().center.x);
    // The qualified name calls the base class's own version and skips virtual dispatch, which
    // would end in the override of the test component. The calls without an expectation are there
    // to show that they return.
    text->RichTextBase::MeasureMargins();
    text->OnEnableStateChanged(true);
    text->ClearTextMesh();
    text->ClearTextMesh(true);
    EXPECT_EQ(0, text->RichTextBase::SizeCharacterStorage(nullptr));
}

class RichWrapStateTest : public RichTextBaseTest
{
protected:
    void SetUp() override
    {
        RichTextBaseTest::SetUp();
        text->m_textInfo = ScriptRuntime::New<RichTextInfo>();
        text->m_textInfo->ctor();
        // Puts the tag stacks into their start state. sizeStack already holds one item after it,
        // which is why a single Add leads to the index 2 expected below.
        text->ResetTagLayoutState();
    }
};

// Restoring just the stack index would not be enough. After the save the slot that held 20 is
// overwritten with 30, so index 2 alone would bring back 30; the state must carry the items
// themselves. The same goes for the red entry that blue replaces.
TEST_F(RichWrapStateTest, RestoreBringsBackTheItemsOfTheSavePoint)
{
    const NuvroEngine::Color32 red{255, 0, 0, 255};
    const NuvroEngine::Color32 blue{0, 0, 255, 255};
    text->colorStack.Add(red);
    text->sizeStack.Add(20.0f);
    text->tagColor = red;
    text->advanceX = 42.0f;
    text->lineNumber = 0;
    text->m_textInfo->linkCount = 1;
    WordWrapState state{};
    // The two numbers come back in different ways: 7 is what RestoreWrapState returns, and 5 is
    // the character count, which resumes one further, at 6.
    text->SaveWrapState(state, 7, 5);

    // After the save the slots of the pushed items are written again.
    text->colorStack.Remove();
    text->colorStack.Add(blue);
    text->sizeStack.Remove();
    text->sizeStack.Add(30.0f);
    text->sizeStack.Add(40.0f);
    text->tagColor = blue;
    text->advanceX = 90.0f;
    text->m_textInfo->linkCount = 3;

    EXPECT_EQ(7, text->RestoreWrapState(state));
    EXPECT_EQ(6, text->passCharacterCount);
    EXPECT_EQ(255, text->colorStack.Current().r);
    EXPECT_EQ(0, text->colorStack.Current().b);
    EXPECT_EQ(20.0f, text->sizeStack.Current());
    EXPECT_EQ(2, text->sizeStack.index);
    EXPECT_EQ(255, text->tagColor.r);
    EXPECT_EQ(42.0f, text->advanceX);
    // Links opened after the save point are dropped.
    EXPECT_EQ(1, text->m_textInfo->linkCount);
}

// A line's record is saved and restored together with the state, but the line number can run past
// the array before the array has grown. Then the record is left out and the rest of the state must
// still come back.
TEST_F(RichWrapStateTest, TheLineRecordComesBackOnlyForALineInTheArray)
{
    const int32_t lines = text->m_textInfo->lineInfo->Length();
    text->lineNumber = 1;
    (*text->m_textInfo->lineInfo)[1].characterCount = 4;
    WordWrapState inArray{};
    text->SaveWrapState(inArray, 0, 0);
    (*text->m_textInfo->lineInfo)[1].characterCount = 9;
    text->RestoreWrapState(inArray);
    EXPECT_EQ(4, (*text->m_textInfo->lineInfo)[1].characterCount);

    // The length is the first index outside the array, the smallest line number for which there is
    // no record.
    text->lineNumber = lines;
    text->advanceX = 5.0f;
    WordWrapState past{};
    text->SaveWrapState(past, 3, 2);
    text->advanceX = 8.0f;
    EXPECT_EQ(3, text->RestoreWrapState(past));
    EXPECT_EQ(lines, text->lineNumber);
    EXPECT_EQ(5.0f, text->advanceX);
}

// Up to 1024 the new length is the next power of two above the need, so 4 and 7 give 8 and 1024
// gives 2048. Beyond that it is the need plus 256: 1025 gives 1281. The last case therefore makes
// the array shorter than the one before it, and record 0 has to survive every step.
TEST_F(RichWrapStateTest, LineRecordsGrowInBlocksAndKeepTheirRecords)
{
    (*text->m_textInfo->lineInfo)[0].characterCount = 3;
    const struct
    {
        int32_t needed;
        int32_t length;
    } cases[] = {{4, 8}, {7, 8}, {1024, 2048}, {1025, 1281}};
    for (const auto& c : cases)
    {
        text->GrowLineInfo(c.needed);
        EXPECT_EQ(c.length, text->m_textInfo->lineInfo->Length()) << c.needed;
    }
    const ScriptRuntime::Array<RichLineInfo>& lines = *text->m_textInfo->lineInfo;
    EXPECT_EQ(3, lines[0].characterCount);
    // 1280 is the last index of the final array. Its record has inverted extremes, ascender far
    // down and descender far up, so that the first character measured on the line replaces both.
    EXPECT_EQ(-32767.0f, lines[1280].ascender);
    EXPECT_EQ(32767.0f, lines[1280].descender);
    EXPECT_EQ(2147483648.0f, lines[1280].lineExtents.min.x);
    EXPECT_EQ(-2147483648.0f, lines[1280].lineExtents.max.y);
    EXPECT_EQ(0, lines[1280].characterCount);
}

// The run starts at index 1. Its first element becomes 9 and what follows the run moves left by
// the run length minus one.
TEST_F(RichTextBaseTest, ReplacingARunShortensItToOneElement)
{
    const struct
    {
        int32_t runLength;
        std::vector<int32_t> expected;
    } cases[] = {
        {4, {1, 9, 5, 6, 7, 5, 6, 7}},
        {2, {1, 9, 3, 4, 5, 6, 7, 7}},
        {1, {1, 9, 2, 3, 4, 5, 6, 0}},
    };
    for (const auto& c : cases)
    {
        ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> array = ScriptRuntime::NewArray<int32_t>(8);
        for (int32_t i = 0; i < 8; ++i)
            (*array)[i] = i;
        (*array)[0] = 1;
        (*array)[7] = c.runLength == 1 ? 0 : 7;
        // The array keeps its length of 8 and the vacated tail is not cleared. With a run of four,
        // 5, 6 and 7 move to indices 2 to 4, and their old copies remain at 5 to 7. A run of one
        // moves nothing.
        RichTextBase::ReplaceCharacterRun(*array, 1, c.runLength, 9);
        EXPECT_EQ(c.expected, std::vector<int32_t>(array->begin(), array->end())) << c.runLength;
    }
}
// The component on the UI host's objects, where canvases and other components are found.
class RichTextOnHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The domain comes first, since the host and the fakes work with script objects.
        ScriptRuntime::InitializeDomain("Rich text on host tests");
        host = std::make_unique<NuvroEngine::UI::FakeUIHost>();
        fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The lambda reads the member at the time of the call, so a test that changes scaleFactor
        // affects canvases that already exist.
        fakes->Add<float(ScriptRuntime::Object*)>("NuvroEngine.Canvas::get_scaleFactor()", [this](ScriptRuntime::Object*) { return scaleFactor; });
    }
    void TearDown() override
    {
        // Taken down in reverse order and by hand: the unique_ptr members would otherwise be
        // destroyed with the fixture, after Shutdown has run.
        fakes.reset();
        host.reset();
        ScriptRuntime::Shutdown();
    }
    ScriptRuntime::Ref<TestRichTextComponent> TextUnder(NuvroEngine::GameObject* parent)
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> object = host->NewGameObject(parent);
        return host->AddComponent<TestRichTextComponent>(object.Get());
    }
    static ScriptRuntime::Ref<RichFontAsset> FontOfPointSize(int32_t pointSize)
    {
        ScriptRuntime::Ref<RichFontAsset> font = NuvroEngine::NewFakeEngineObject<RichFontAsset>();
        font->m_FaceInfo.m_PointSize = pointSize;
        return font;
    }

    std::unique_ptr<NuvroEngine::UI::FakeUIHost> host;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    float scaleFactor = 2.5f;
};

// On a canvas the value is the font size divided by the point size of the font in use: 36 / 18 = 2
// and 36 / 24 = 1.5. Without a canvas, without a usable point size or with font size 0 it falls
// back to 1. A component with no font at all answers with the canvas's scale factor.
TEST_F(RichTextOnHostTest, PixelsPerUnit)
{
    ScriptRuntime::Ref<NuvroEngine::GameObject> root = host->NewGameObject();
    host->AddComponent<NuvroEngine::Canvas>(root.Get());
    ScriptRuntime::Ref<RichFontAsset> font = FontOfPointSize(18);
    const struct
    {
        const char* name;
        bool onCanvas;
        bool withFont;
        // A negative value leaves currentFontAsset unset. 0 does assign a font, one whose point
        // size cannot be divided by.
        int32_t currentPointSize;
        float fontSize;
        float expected;
    } cases[] = {
        {"no canvas", false, true, 18, 36, 1.0f},
        {"no font: the canvas's scale factor", true, false, 18, 36, 2.5f},
        {"font, none in use yet", true, true, -1, 36, 1.0f},
        {"point size below 1", true, true, 0, 36, 1.0f},
        {"font size 0", true, true, 18, 0, 1.0f},
        {"font size over point size", true, true, 18, 36, 2.0f},
        {"of the font in use", true, true, 24, 36, 1.5f},
    };
    for (const auto& c : cases)
    {
        ScriptRuntime::Ref<TestRichTextComponent> text = TextUnder(c.onCanvas ? root.Get() : nullptr);
        if (c.withFont)
            text->set_font(font);
        // The font in use is assigned directly because no layout runs here. It may differ from the
        // font that was set: in the last row that one has point size 18, yet 24 is the divisor.
        if (c.currentPointSize >= 0)
            text->currentFontAsset = c.currentPointSize == 18 ? font : FontOfPointSize(c.currentPointSize);
        text->set_fontSize(c.fontSize);
        EXPECT_EQ(c.expected, text->pixelsPerUnit()) << c.name;
    }
}

// The getter looks for an animator on the object, adds one if there is none, and must then keep
// answering with it.
TEST_F(RichTextOnHostTest, TheSpriteAnimatorIsAddedOnceWhenTheObjectHasNone)
{
    ScriptRuntime::Ref<TestRichTextComponent> text = TextUnder(nullptr);
    ASSERT_EQ(nullptr, text->GetComponent<RichSpriteAnimator>());
    RichSpriteAnimator* added = text->spriteAnimator();
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(added, text->GetComponent<RichSpriteAnimator>().Get());
    EXPECT_EQ(added, text->spriteAnimator());
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<RichSpriteAnimator>>> all =
        ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<RichSpriteAnimator>>>();
    text->gameObject()->GetComponents(all);
    // Counting the components catches a second animator, which comparing the returned pointers
    // might miss.
    EXPECT_EQ(1, all->Count());

    // An animator already there is the one taken.
    ScriptRuntime::Ref<TestRichTextComponent> other = TextUnder(nullptr);
    ScriptRuntime::Ref<RichSpriteAnimator> present = host->AddComponent<RichSpriteAnimator>(other->gameObject().Get());
    EXPECT_EQ(present.Get(), other->spriteAnimator());
}
} // namespace
} // namespace RichText

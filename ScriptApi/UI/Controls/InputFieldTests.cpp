// The input field's configuration: the content-type presets and what turns a field's
// content type custom, the validation of typed characters, the text setter and the
// platforms' mobile-input flags.

#include "ScriptApi/UI/Controls/InputField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace
{
using namespace NuvroEngine::UI;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;
using Field = InputField;

// Remembers every text the field reports.
class ChangeListener : public NuvroEngine::NovaBehaviour
{
public:
    // A null text is stored as the word "null", so it stays distinct from an empty text and ToUtf8
    // is not called through a null reference.
    void OnChanged(Ref<System::String> text) { texts.push_back(text.Get() != nullptr ? text->ToUtf8() : std::string("null")); }
    std::vector<std::string> texts;
};
} // namespace

NUVRO_SCRIPT_CLASS(ChangeListener, NuvroEngine::NovaBehaviour, "NuvroEngine.UI.Tests.dll", "NuvroEngine.UI.Tests", "InputFieldChangeListener") {}

namespace
{
// Gives a test its own field on one object and a listener on another, already subscribed, so texts
// holds the changes made in the test body in order.
class UIInputFieldTest : public UIEventTestFixture
{
protected:
    void SetUp() override
    {
        UIEventTestFixture::SetUp();
        // The lambda captures this and reads platform when it is called, so a test can assign the
        // member halfway through and the next query sees the new value.
        host->fakes.Add<int32_t()>("NuvroEngine.Application::get_platform()", [this] { return platform; }).Static();
        Ref<GameObject> object = host->NewGameObject();
        field = host->AddComponent<InputField>(object.Get());
        listener = host->AddComponent<ChangeListener>(host->NewGameObject().Get());
        field->onValueChanged()->AddListener(InputField::OnChangeEvent::Action(listener.Get(), &ChangeListener::OnChanged));
    }
    void TearDown() override
    {
        // The references are dropped and Selectable is reset before the base TearDown, which comes
        // last because the base fixture owns the host that made these objects.
        field = nullptr;
        listener = nullptr;
        Selectable::ResetForTests();
        UIEventTestFixture::TearDown();
    }
    static Ref<System::String> S(const char* text) { return System::String::New(text); }
    // The character typed at the position of the text, as text ("" when refused).
    std::string Typed(const char* text, int32_t position, char16_t ch)
    {
        // Validate answers with the character to insert, which may differ from the one typed ('j'
        // comes back as 'J' in a name), or with 0 for a refusal. Turning 0 into "" lets the tables
        // below state both outcomes as plain strings.
        const char16_t accepted = field->Validate(S(text), position, ch);
        return accepted == 0 ? std::string() : System::String::NewUtf16(std::u16string(1, accepted))->ToUtf8();
    }

    Ref<InputField> field;
    Ref<ChangeListener> listener;
    // The starting value is one of those for which the last test expects the field's own
    // mobile-input setting to be respected.
    int32_t platform = 8;
};

// The table checks what a preset writes into the line type, input type, keyboard and validation.
// The steps after it check the other direction: changing one of those by hand turns the content
// type custom, unless the preset allows the new value.
TEST_F(UIInputFieldTest, ContentTypesPresetTheFourFieldsAndTheirSettersMakeTheTypeCustom)
{
    EXPECT_EQ(u'*', field->asteriskChar());
    EXPECT_EQ(0, field->characterLimit());
    const struct
    {
        Field::ContentType type;
        Field::LineType lineType;
        Field::InputType inputType;
        int32_t keyboard;
        Field::CharacterValidation validation;
    } presets[] = {
        {Field::ContentType::IntegerNumber, Field::LineType::SingleLine, Field::InputType::Standard, 4, Field::CharacterValidation::Integer},
        {Field::ContentType::DecimalNumber, Field::LineType::SingleLine, Field::InputType::Standard, 2, Field::CharacterValidation::Decimal},
        {Field::ContentType::Alphanumeric, Field::LineType::SingleLine, Field::InputType::Standard, 1, Field::CharacterValidation::Alphanumeric},
        {Field::ContentType::Name, Field::LineType::SingleLine, Field::InputType::Standard, 6, Field::CharacterValidation::Name},
        {Field::ContentType::EmailAddress, Field::LineType::SingleLine, Field::InputType::Standard, 7, Field::CharacterValidation::EmailAddress},
        {Field::ContentType::Password, Field::LineType::SingleLine, Field::InputType::Password, 0, Field::CharacterValidation::None},
        {Field::ContentType::Pin, Field::LineType::SingleLine, Field::InputType::Password, 4, Field::CharacterValidation::Integer},
        // The first two keep the line type the field has (multi-line here).
        {Field::ContentType::Standard, Field::LineType::MultiLineNewline, Field::InputType::Standard, 0, Field::CharacterValidation::None},
        {Field::ContentType::Autocorrected, Field::LineType::MultiLineNewline, Field::InputType::AutoCorrect, 0, Field::CharacterValidation::None},
    };
    for (const auto& preset : presets)
    {
        SCOPED_TRACE(int(preset.type));
        // Passing through Custom gives the rows the same starting type, so none of them depends on
        // the row before it.
        field->set_contentType(Field::ContentType::Custom);
        // Written straight to the member, so the line type setter has no chance to react. A
        // multi-line value is needed here: it shows which presets force SingleLine and which leave
        // the line type alone.
        field->m_LineType = Field::LineType::MultiLineNewline;
        field->set_contentType(preset.type);
        EXPECT_EQ(preset.type, field->contentType());
        EXPECT_EQ(preset.lineType, field->lineType());
        EXPECT_EQ(preset.inputType, field->inputType());
        EXPECT_EQ(preset.keyboard, field->keyboardType());
        EXPECT_EQ(preset.validation, field->characterValidation());
    }

    // Pin has just set keyboard 4, so writing 0 is a real change and breaks the preset. Only the
    // content type and the keyboard move; the password input and integer validation that Pin chose
    // remain.
    field->set_contentType(Field::ContentType::Pin);
    field->set_keyboardType(0);
    EXPECT_EQ(Field::ContentType::Custom, field->contentType());
    EXPECT_EQ(Field::InputType::Password, field->inputType()) << "the rest is kept";
    EXPECT_EQ(Field::CharacterValidation::Integer, field->characterValidation());

    // Standard accepts a multi-line type and stays Standard. IntegerNumber has forced SingleLine,
    // so the same call contradicts that preset and makes the type Custom.
    field->set_contentType(Field::ContentType::Standard);
    field->set_lineType(Field::LineType::MultiLineSubmit);
    EXPECT_EQ(Field::ContentType::Standard, field->contentType());
    field->set_contentType(Field::ContentType::IntegerNumber);
    field->set_lineType(Field::LineType::MultiLineSubmit);
    EXPECT_EQ(Field::ContentType::Custom, field->contentType());
}

// Data saved under an older field name must still find its field. The lists are compared as
// vectors, so the order of the names counts as well as their presence.
TEST_F(UIInputFieldTest, FormerNamesLoadIntoTheFields)
{
    const struct
    {
        const char* field;
        std::vector<std::string> formerNames;
    } cases[] = {
        {"m_TextComponent", {"text"}},          {"m_InputType", {"inputType"}},
        {"m_AsteriskChar", {"asteriskChar"}},   {"m_KeyboardType", {"keyboardType"}},
        {"m_HideMobileInput", {"hideMobileInput"}}, {"m_CharacterLimit", {"characterLimit"}},
        {"m_OnValueChanged", {"onValueChange", "m_OnValueChange"}}, {"m_OnEndEdit", {"onSubmit", "m_OnSubmit", "m_EndEdit"}},
        {"m_Text", {"mValue"}},
    };
    for (const auto& c : cases)
    {
        const ScriptRuntime::Field* stored = ScriptRuntime::FindField(ScriptRuntime::ClassOf<InputField>(), c.field);
        // An assertion that ends the test, because the attribute lookup below is given this
        // pointer.
        ASSERT_NE(nullptr, stored) << c.field;
        std::vector<std::string> names;
        for (const auto& attribute :
             ScriptRuntime::GetFieldCustomAttributes(stored, ScriptRuntime::ClassOf<NuvroEngine::Serialization::FormerlySerializedAsAttribute>()))
            names.push_back(static_cast<NuvroEngine::Serialization::FormerlySerializedAsAttribute*>(attribute.Get())->oldName()->ToUtf8());
        EXPECT_EQ(c.formerNames, names) << c.field;
    }
    // Compared by address: both accessors must hand out the same event object, so a listener added
    // through one is also reached through the other.
    EXPECT_EQ(field->onValueChange().Get(), field->onValueChanged().Get());
}

// Validate is called directly with a text and a position, so the cases do not depend on typing the
// text into the field first.
TEST_F(UIInputFieldTest, NumbersTakeDigitsAPointAndALeadingDash)
{
    field->set_characterValidation(Field::CharacterValidation::Integer);
    // The caret after the text, nothing selected.
    field->m_CaretPosition = field->m_CaretSelectPosition = 2;
    // A digit is refused in front of an existing dash ("-12" at 0). A dash is taken only at the
    // start of a text that has none: "12" accepts it at 0 and refuses it at 2. Points and letters
    // are refused in an integer wherever they are tried.
    const struct
    {
        const char* text;
        int32_t position;
        char16_t ch;
        const char* typed;
    } integers[] = {
        {"-12", 0, u'3', ""}, {"-12", 0, u'-', ""}, {"12", 0, u'-', "-"}, {"12", 2, u'-', ""},
        {"12", 2, u'3', "3"}, {"12", 2, u'.', ""},  {"12", 1, u'a', ""},
    };
    for (const auto& c : integers)
        EXPECT_EQ(c.typed, Typed(c.text, c.position, c.ch)) << c.text << " at " << c.position;
    // With the dash selected a digit may replace it.
    field->set_text(S("-12"));
    // Caret 0 and select position 1 cover just the dash. The call below repeats the first row of
    // the table, "-12" at 0 with '3', and is now accepted, so the selection alone makes the
    // difference.
    field->m_CaretPosition = 0;
    field->m_CaretSelectPosition = 1;
    EXPECT_EQ("3", Typed("-12", 0, u'3'));

    field->set_characterValidation(Field::CharacterValidation::Decimal);
    EXPECT_EQ(".", Typed("12", 2, u'.'));
    EXPECT_EQ("", Typed("1.2", 3, u'.')) << "one point only";
}

TEST_F(UIInputFieldTest, NamesCapitaliseWordsAndTakeOneSpaceOrApostropheBetween)
{
    field->set_characterValidation(Field::CharacterValidation::Name);
    // Wrong case is corrected, not refused: 'j' at the start becomes "J", 'O' after "J" becomes
    // "o", and 'a' after "Jo " becomes "A". After an apostrophe a capital is kept, as in "O'C". A
    // second space in a row, a second apostrophe and a digit are refused, while a space in front
    // of "Jo" is accepted.
    const struct
    {
        const char* text;
        int32_t position;
        char16_t ch;
        const char* typed;
    } cases[] = {
        {"", 0, u'j', "J"},    {"J", 1, u'O', "o"},     {"Jo", 2, u' ', " "},  {"Jo ", 3, u' ', ""}, {"Jo ", 3, u'a', "A"},
        {"O'", 2, u'C', "C"},  {"O'c", 3, u'\'', ""},  {"Jo", 2, u'1', ""},   {"Jo", 0, u' ', " "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.typed, Typed(c.text, c.position, c.ch)) << c.text << " at " << c.position;
}

// The field's own text is not set here, so the refusals of a second '@' and of a doubled point
// must come from the text passed to Validate.
TEST_F(UIInputFieldTest, EmailAddressesTakeOneAtAndNoTwoPointsAtTheEnd)
{
    field->set_characterValidation(Field::CharacterValidation::EmailAddress);
    EXPECT_EQ(".", Typed("", 0, u'.')) << "a point into an empty text";
    EXPECT_EQ("", Typed("a.", 2, u'.')) << "after a point at the end";
    EXPECT_EQ("@", Typed("a", 1, u'@'));
    EXPECT_EQ("", Typed("a@b", 3, u'@'));
    EXPECT_EQ("+", Typed("a", 1, u'+'));
    EXPECT_EQ("", Typed("a", 1, u' '));
}

TEST_F(UIInputFieldTest, TheTextSetterCleansFiltersAndCutsAndReportsOnlyChanges)
{
    field->set_text(S("ab\ncd"));
    EXPECT_EQ("abcd", field->text()->ToUtf8()) << "a single-line field drops line breaks";
    // Second assignment of what the field already holds; the listener must still have a single
    // entry, the "abcd" reported by the first call.
    field->set_text(S("abcd"));
    EXPECT_EQ((std::vector<std::string>{"abcd"}), listener->texts) << "the same text reports nothing";

    // The limit applies to texts set from now on: five characters go in and three remain. A
    // negative limit is stored as 0, the value a new field starts with.
    field->set_characterLimit(3);
    field->set_text(S("vwxyz"));
    EXPECT_EQ("vwx", field->text()->ToUtf8());
    field->set_characterLimit(-4);
    EXPECT_EQ(0, field->characterLimit());

    // The limit counts characters before filtering: "1a2b3c45" is first cut to "1a2b" and then
    // loses its letters, giving "12". Filtering first would have given "1234".
    field->set_contentType(Field::ContentType::IntegerNumber);
    field->set_characterLimit(4);
    field->set_text(S("1a2b3c45"));
    EXPECT_EQ("12", field->text()->ToUtf8()) << "the first four characters fed to the filter";
    EXPECT_EQ(2, field->selectionAnchorPosition()) << "anchor and focus kept within the shorter text";
    EXPECT_EQ(2, field->selectionFocusPosition());
    // A caret beyond the end is pulled back to the text length, here 2.
    field->set_caretPosition(99);
    EXPECT_EQ(2, field->caretPosition());
}

TEST_F(UIInputFieldTest, OnlyPhonePlatformsMayShowTheirKeyboardsTextLine)
{
    // Set once for the whole test. The expected answers change only with platform, so the getter
    // must look at the platform at the time of the call and not when the flag is set.
    field->set_shouldHideMobileInput(false);
    for (int32_t p : {8, 11, 31})
    {
        platform = p;
        EXPECT_FALSE(field->shouldHideMobileInput()) << p;
    }
    // On this platform the stored false is overruled and the getter answers true, and the field
    // also activates as soon as it is selected.
    platform = 0;
    EXPECT_TRUE(field->shouldHideMobileInput());
    EXPECT_TRUE(field->shouldActivateOnSelect());
    platform = 31;
    EXPECT_FALSE(field->shouldActivateOnSelect());
}
} // namespace

#pragma GCC diagnostic pop

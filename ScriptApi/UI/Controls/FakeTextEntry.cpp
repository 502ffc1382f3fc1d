/*
 * Answers the engine's event, clipboard, platform and on-screen keyboard calls from the fields of
 * one FakeTextEntry, so a test steers a text entry control by changing those fields and reads back
 * what the control did. Queued key presses reach the script side in two steps: popping copies the
 * front one into a record chosen by the script event's native pointer, and the event getters then
 * read that record. The registered functions capture this, so the object must stay alive and in
 * place for as long as its call table is in use.
 */
#include "ScriptApi/UI/Controls/FakeTextEntry.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/TouchScreenKeyboard.h"
#include "ScriptApi/IMGUIModule/Event.h"

namespace NuvroEngine::UI
{
namespace
{
using ScriptRuntime::Object;
using EntryText = ScriptRuntime::Ref<System::String>;

// Copies the script string, with null read as empty, so a stored text does not depend on the
// script object living on.
std::u16string TextOf(const System::String* text)
{
    return text != nullptr ? std::u16string(text->View()) : std::u16string();
}
} // namespace

// The events carry key code 0 and only a character. The loop runs over UTF-16 units, so a
// character stored as a surrogate pair becomes two presses.
void FakeTextEntry::Type(const std::u16string& text)
{
    for (char16_t c : text)
        Key(0, c);
}

FakeTextEntry::FakeTextEntry() : m_Fakes(std::make_unique<ScriptRuntime::FakeInternalCalls>())
{
    auto& fakes = *m_Fakes;
    // The event's native pointer is not an address here but a key into m_Records. Looking up an
    // unknown key adds a default record, so a getter on such an event answers type 4 and no
    // character.
    auto record = [this](Object* event) -> KeyEvent& { return m_Records[reinterpret_cast<intptr_t>(static_cast<NuvroEngine::Event*>(event)->m_Ptr)]; };
    // Handles count up from 1 and are not reused, so a created event never has a null pointer and
    // never meets the record of a destroyed one.
    fakes.Add<System::IntPtr(int32_t)>("NuvroEngine.Event::Internal_Create", [this](int32_t) {
        const intptr_t handle = m_NextRecord++;
        m_Records[handle] = KeyEvent{};
        return System::IntPtr{reinterpret_cast<void*>(handle)};
    });
    fakes.Add<void(System::IntPtr)>("NuvroEngine.Event::Internal_Destroy", [this](System::IntPtr handle) { m_Records.erase(reinterpret_cast<intptr_t>(handle.m_value)); });
    // On an empty queue the event keeps its former record. Otherwise the copy must come before
    // pop_front, which ends the life of the element that front() refers to.
    fakes.Add<bool(Object*)>("NuvroEngine.Event::PopEvent", [this, record](Object* event) {
        if (queue.empty())
            return false;
        record(event) = queue.front();
        queue.pop_front();
        return true;
    });
    // Both type getters read the same value, so a test sees no difference between the raw and the
    // processed type.
    fakes.Add<int32_t(Object*)>("NuvroEngine.Event::get_rawType", [record](Object* event) { return record(event).type; });
    fakes.Add<int32_t(Object*)>("NuvroEngine.Event::get_type", [record](Object* event) { return record(event).type; });
    fakes.Add<int32_t(Object*)>("NuvroEngine.Event::get_keyCode", [record](Object* event) { return record(event).keyCode; });
    // Passes the same 16 bits as a signed number, so 0xFFFF arrives as -1.
    fakes.Add<int16_t(Object*)>("NuvroEngine.Event::get_character", [record](Object* event) { return static_cast<int16_t>(record(event).character); });
    fakes.Add<int32_t(Object*)>("NuvroEngine.Event::get_modifiers", [record](Object* event) { return record(event).modifiers; });
    fakes.Add<System::String*(Object*)>("NuvroEngine.Event::get_commandName", [record](Object* event) {
        EntryText name = System::String::NewUtf16(record(event).commandName);
        // The script side takes the floating string.
        return name.DetachFloating();
    });
    fakes.Add<System::String*()>("NuvroEngine.GUIUtility::get_systemCopyBuffer", [this] { return System::String::NewUtf16(clipboard).DetachFloating(); });
    fakes.Add<void(System::String*)>("NuvroEngine.GUIUtility::set_systemCopyBuffer", [this](System::String* text) { clipboard = TextOf(text); });
    fakes.Add<int32_t()>("NuvroEngine.Application::get_platform()", [this] { return platform; });
    fakes.Add<EntryText()>("NuvroEngine.Input::get_compositionString()", [] { return System::String::Empty(); });

    // The registered name spells out the full parameter list, and the function's own signature has
    // to agree with it. The last string is ignored.
    fakes.Add<System::IntPtr(::TouchScreenKeyboard_InternalConstructorHelperArguments*, EntryText, EntryText)>(
        "NuvroEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(NuvroEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,"
        "System.String,System.String)",
        [this](::TouchScreenKeyboard_InternalConstructorHelperArguments* engineArguments, EntryText text, EntryText) {
            const auto* arguments = reinterpret_cast<const NuvroEngine::TouchScreenKeyboard_InternalConstructorHelperArguments*>(engineArguments);
            // The values are listed in the field order of KeyboardOpening, so reordering that
            // struct would silently mix them up.
            openings.push_back(KeyboardOpening{TextOf(text.Get()), arguments->keyboardType, arguments->autocorrection != 0, arguments->multiline != 0,
                                               arguments->secure != 0, arguments->characterLimit});
            // Opening resets the text, status and activity of the one shared keyboard, but leaves
            // the character limit, the hideInput flag and the recorded writes as they were. The
            // opening text does not count as a write.
            keyboardText = TextOf(text.Get());
            keyboardStatus = 0;
            keyboardActive = true;
            // The handle is the number of openings so far, so the first is 1 and none is null. The
            // other keyboard calls ignore it and act on the same keyboard.
            return System::IntPtr{reinterpret_cast<void*>(intptr_t(openings.size()))};
        });
    fakes.Add<EntryText(System::IntPtr)>("NuvroEngine.TouchScreenKeyboard::get_text()", [this](System::IntPtr) { return System::String::NewUtf16(keyboardText); });
    fakes.Add<void(System::IntPtr, EntryText)>("NuvroEngine.TouchScreenKeyboard::set_text(System.String)", [this](System::IntPtr, EntryText text) {
        keyboardText = TextOf(text.Get());
        keyboardWrites.push_back(keyboardText);
    });
    fakes.Add<int32_t(System::IntPtr)>("NuvroEngine.TouchScreenKeyboard::get_status()", [this](System::IntPtr) { return keyboardStatus; });
    fakes.Add<bool(System::IntPtr)>("NuvroEngine.TouchScreenKeyboard::get_active()", [this](System::IntPtr) { return keyboardActive; });
    fakes.Add<void(System::IntPtr, bool)>("NuvroEngine.TouchScreenKeyboard::set_active(System.Boolean)", [this](System::IntPtr, bool active) { keyboardActive = active; });
    fakes.Add<void(System::IntPtr, int32_t)>("NuvroEngine.TouchScreenKeyboard::set_characterLimit(System.Int32)",
                                            [this](System::IntPtr, int32_t limit) { keyboardCharacterLimit = limit; });
    fakes.Add<void(bool)>("NuvroEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)", [this](bool hide) { hideInput = hide; });
    // The handle is only a count and owns nothing, so no function is given.
    fakes.Add<void(System::IntPtr)>("NuvroEngine.TouchScreenKeyboard::Internal_Destroy(System.IntPtr)");
}

FakeTextEntry::~FakeTextEntry() = default;
} // namespace NuvroEngine::UI

NUVRO_SCRIPT_CLASS(NuvroEngine::UI::InputFieldEditListener, NuvroEngine::NovaBehaviour, "NuvroEngine.UI.Tests.dll", "NuvroEngine.UI.Tests", "InputFieldEditListener") {}

/*
 * Converts key bindings between objects and their one-line text, looks them up by key and
 * modifiers, and supplies a default set. Reading splits a list at "*" and hands each piece to the
 * text constructor, which splits it again at "-" and parses the two numbers. Writing runs the
 * other way through Serialize, where Written keeps both separators out of the names so that the
 * text still splits at the right places. Malformed input does not stop a read: fields fall back to
 * 0 and a short binding logs a warning.
 */
#include "ScriptApi/MeshBuilding/Helpers/Shortcut.h"

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Input.h"

namespace Nuvro::MeshBuilding
{
namespace
{
using ShortcutRef = Shortcut::ShortcutRef;

// Empty pieces are kept, so "a--b" gives "a", "" and "b", and positions still identify the fields.
// The result has at least one piece, since a text without the separator, even an empty one, comes
// back whole.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start))
    {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Decimal text as the runtime's int parse takes it: blanks around, one sign, in range.
bool TryParseInt32(const std::string& text, int32_t* value)
{
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return false;
    const size_t end = text.find_last_not_of(" \t\r\n");
    size_t at = begin;
    // The sign is noted before it is skipped; the digits are gathered as a positive number and
    // negated at the end.
    const bool negative = text[at] == '-';
    if (text[at] == '+' || text[at] == '-')
        ++at;
    // A sign with nothing after it is not a number.
    if (at > end)
        return false;
    int64_t result = 0;
    for (; at <= end; ++at)
    {
        if (text[at] < '0' || text[at] > '9')
            return false;
        result = result * 10 + (text[at] - '0');
        // The limit is one above INT32_MAX so that the digits of -2147483648 get through. Stopping
        // here also keeps a long run of digits from overflowing the 64-bit total.
        if (result > int64_t(INT32_MAX) + 1)
            return false;
    }
    result = negative ? -result : result;
    // Catches 2147483648 without a minus sign, which the loop lets through. The output is written
    // only after this check, so on failure the caller's value stays as it was.
    if (result < INT32_MIN || result > INT32_MAX)
        return false;
    *value = static_cast<int32_t>(result);
    return true;
}

// Makes a name fit for the text form: each "-" turns into the replacement and each "*" is dropped,
// so "gr*ow-up" is written as "grow_up". The change is one-way; reading the text back does not
// restore the original characters.
std::string Written(const ScriptRuntime::Ref<System::String>& text)
{
    std::string written;
    for (char c : System::String::Utf8Of(text.Get()))
    {
        if (c == '-')
            written += Shortcut::kDashReplacement;
        else
            written += c;
    }
    // The stars are removed in a second pass, after the dashes have been replaced, so this pass
    // covers the replacement text as well.
    std::string kept;
    for (char c : written)
        if (c != '*')
            kept += c;
    return kept;
}

// The modifier keys by bit, named as key bindings show them.
constexpr struct
{
    int32_t bit;
    const char* name;
} kModifierNames[] = {{1, "Shift"}, {2, "Control"}, {4, "Alt"}, {8, "Command"}, {16, "Numeric"}, {32, "CapsLock"}, {64, "FunctionKey"}};

// Joins the names of the set bits in table order: 3 gives "Shift, Control". If a bit has no name,
// the whole value is shown as a number instead, so 129 (128 + 1) gives "129" and not a partial
// "Shift".
std::string ModifierNames(int32_t modifiers)
{
    if (modifiers == 0)
        return "None";
    std::string names;
    int32_t named = 0;
    for (const auto& modifier : kModifierNames)
        if ((modifiers & modifier.bit) != 0)
        {
            names += (names.empty() ? "" : ", ") + std::string(modifier.name);
            named |= modifier.bit;
        }
    // The named bits add up to the input only when every set bit was found in the table.
    return named == modifiers ? names : std::to_string(modifiers);
}
} // namespace

void Shortcut::ctor(ScriptRuntime::Ref<System::String> newAction, ScriptRuntime::Ref<System::String> newDescription, int32_t newKey, int32_t newModifiers)
{
    action = std::move(newAction);
    description = std::move(newDescription);
    key = newKey;
    eventModifiers = newModifiers;
}

void Shortcut::ctor(ScriptRuntime::Ref<System::String> text)
{
    // Both numbers are zeroed first because TryParseInt32 leaves its target alone when it fails,
    // and a short text never reaches the later parts.
    key = 0;
    eventModifiers = 0;
    const std::string whole = System::String::Utf8Of(text.Get());
    // A null text gives no parts, whereas an empty one gives a single empty part. Both fall short
    // of four and warn, but only the null text leaves action unassigned.
    const std::vector<std::string> parts = text.Get() != nullptr ? Split(whole, '-') : std::vector<std::string>();
    if (!parts.empty())
        action = System::String::New(parts[0]);
    if (parts.size() > 1)
        description = System::String::New(parts[1]);
    if (parts.size() > 2)
        TryParseInt32(parts[2], &key);
    // The warning depends on the number of parts, not on whether they parse: "a-b-x-2" sets key to
    // 0 silently. Parts after the fourth are ignored.
    if (parts.size() > 3)
        TryParseInt32(parts[3], &eventModifiers);
    else
        NuvroEngine::Debug::LogWarning(System::String::New("A key binding needs action-description-key-modifiers: " + whole));
}

// Scans from the front, so the array's order decides between equal bindings. A null entry raises
// the null-reference error only if the scan gets to it before a match.
int32_t Shortcut::IndexOf(const ArrayRef<ShortcutRef>& shortcuts, int32_t key, int32_t modifiers)
{
    ScriptRuntime::Array<ShortcutRef>& all = CoreUtilityDetail::Deref(shortcuts);
    for (int32_t i = 0; i < all.Length(); ++i)
    {
        if (all[i].Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        if (all[i]->Matches(key, modifiers))
            return i;
    }
    return -1;
}

// Builds a new list with new bindings on each call, so a caller may change them without affecting
// the next one. Order matters to IndexOf: key 104 without modifiers occurs twice, and a lookup
// returns index 2, the "Hide" entry.
ListRef<ShortcutRef> Shortcut::DefaultShortcuts()
{
    static constexpr struct
    {
        const char* action;
        const char* description;
        int32_t key;
        int32_t modifiers;
    } kDefaults[] = {
        {"Escape", "Leave the tool", 27, 0},
        {"Move", "Move the selection", 103, 0},
        {"Hide", "Hide the selection", 104, 0},
        {"Texture", "Texture mode", 116, 0},
        {"Object", "Object mode", 111, 0},
        {"Collapse", "Collapse the selected vertexes", 99, 0},
        {"Merge", "Merge the selected faces", 109, 0},
        {"Bridge", "Bridge the selected edges", 98, 0},
        {"Planar", "Planar projection", 112, 0},
        {"Weld", "Weld the selected vertexes", 106, 8},
        {"Delete", "Delete the selected faces", 8, 64},
        {"Vertex", "Vertex selection", 104, 0},
        {"Edge", "Edge selection", 106, 0},
        {"Face", "Face selection", 107, 0},
    };
    ListRef<ShortcutRef> defaults = ScriptRuntime::New<System::Collections::Generic::List<ShortcutRef>>();
    for (const auto& binding : kDefaults)
        defaults->Add(ScriptRuntime::New<Shortcut>(System::String::New(binding.action), System::String::New(binding.description), binding.key, binding.modifiers));
    return defaults;
}

ArrayRef<ShortcutRef> Shortcut::ParseShortcuts(const ScriptRuntime::Ref<System::String>& text)
{
    // This also catches the empty text that ShortcutsToString writes for an empty array, so an
    // empty set of bindings reads back as the defaults.
    if (text.Get() == nullptr || text->Length() < 3)
    {
        ListRef<ShortcutRef> defaults = DefaultShortcuts();
        ArrayRef<ShortcutRef> array = ScriptRuntime::NewArray<ShortcutRef>(defaults->Count());
        for (int32_t i = 0; i < defaults->Count(); ++i)
            (*array.Get())[i] = (*defaults.Get())[i];
        return array;
    }
    const std::vector<std::string> parts = Split(text->ToUtf8(), '*');
    ArrayRef<ShortcutRef> parsed = ScriptRuntime::NewArray<ShortcutRef>(static_cast<int32_t>(parts.size()));
    // Each piece becomes one entry, malformed or not, so the array is as long as the number of
    // pieces and has no null entries.
    for (size_t i = 0; i < parts.size(); ++i)
        (*parsed.Get())[static_cast<int32_t>(i)] = ScriptRuntime::New<Shortcut>(System::String::New(parts[i]));
    return parsed;
}

ScriptRuntime::Ref<System::String> Shortcut::Serialize() const
{
    return System::String::New(Written(action) + "-" + Written(description) + "-" + std::to_string(key) + "-" + std::to_string(eventModifiers));
}

ScriptRuntime::Ref<System::String> Shortcut::ShortcutsToString(const ArrayRef<ShortcutRef>& shortcuts)
{
    std::string text;
    ScriptRuntime::Array<ShortcutRef>& all = CoreUtilityDetail::Deref(shortcuts);
    for (int32_t i = 0; i < all.Length(); ++i)
    {
        if (all[i].Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        // The separator goes before each entry but the first, so there is no trailing "*" that
        // would read back as an extra empty binding.
        text += (i == 0 ? "" : "*") + all[i]->Serialize()->ToUtf8();
    }
    return System::String::New(text);
}

// For display only, not for reading back: the action appears unescaped and the description is left
// out. Key 61 with modifiers 1 and action "grow" gives "grow: Equals, Shift (1)".
ScriptRuntime::Ref<System::String> Shortcut::ToString() const
{
    const std::string keyName = System::Enum::Of(NuvroEngine::KeyCode(key))->ToString()->ToUtf8();
    return System::String::New(System::String::Utf8Of(action.Get()) + ": " + keyName + ", " + ModifierNames(eventModifiers) + " (" + std::to_string(eventModifiers) + ")");
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::Shortcut, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "Shortcut")
{
    using Nuvro::MeshBuilding::Shortcut;
    c.Field("action", &Shortcut::action);
    c.Field("description", &Shortcut::description);
    c.Field("key", &Shortcut::key);
    c.Field("eventModifiers", &Shortcut::eventModifiers);
    c.Method("Matches", &Shortcut::Matches);
    c.Method("IndexOf", &Shortcut::IndexOf);
    c.Method("DefaultShortcuts", &Shortcut::DefaultShortcuts);
    c.Method("ParseShortcuts", &Shortcut::ParseShortcuts);
    c.Method("Serialize", &Shortcut::Serialize);
    c.Method("ShortcutsToString", &Shortcut::ShortcutsToString);
    c.Method("ToString", &Shortcut::ToString);
}

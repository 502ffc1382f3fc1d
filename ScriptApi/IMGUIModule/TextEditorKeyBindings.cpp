/*
 * Turns a keyboard event into the number of the editing operation bound to it, or -1. Key strings
 * from two constant tables, the shared one and one picked by operating system family, are parsed
 * into events that key a single hash map, built on the first lookup. An incoming event matches
 * through the hash and equality of the event class, not by reference. The map outlives a script
 * runtime but its keys do not, so each lookup compares the runtime generation first and rebuilds
 * the map when it has changed.
 */
#include "ScriptApi/IMGUIModule/TextEditorKeyBindings.h"

#include <unordered_map>

#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/TextEditor.h"

namespace NuvroEngine
{
namespace
{
using Op = TextEditOperation;

struct KeyBinding
{
    const char* key;
    Op operation;
};

// Key strings: '#' shift, '%' command, '&' alt, '^' control, then the key.
constexpr KeyBinding kEveryPlatform[] = {
    {"left", Op::CaretLeft},        {"right", Op::CaretRight},      {"up", Op::CaretUp},
    {"down", Op::CaretDown},        {"#left", Op::ExtendLeft},      {"#right", Op::ExtendRight},
    {"#up", Op::ExtendUp},          {"#down", Op::ExtendDown},      {"delete", Op::DeleteForward},
    {"backspace", Op::DeleteBackward}, {"#backspace", Op::DeleteBackward},
};

// Operating system family 1: command moves to line and text ends, alt by words, and
// control has the line editor's letter keys.
constexpr KeyBinding kFamilyOne[] = {
    {"^left", Op::CaretVisualLineStart},
    {"^right", Op::CaretVisualLineEnd},
    {"&left", Op::CaretWordLeft},
    {"&right", Op::CaretWordRight},
    {"&up", Op::CaretParagraphBackward},
    {"&down", Op::CaretParagraphForward},
    {"%left", Op::CaretVisualLineStart},
    {"%right", Op::CaretVisualLineEnd},
    {"%up", Op::CaretTextStart},
    {"%down", Op::CaretTextEnd},
    {"#home", Op::ExtendTextStart},
    {"#end", Op::ExtendTextEnd},
    {"#^left", Op::ExtendVisualLineStartBoth},
    {"#^right", Op::ExtendVisualLineEndBoth},
    {"#^up", Op::ExtendParagraphBackward},
    {"#^down", Op::ExtendParagraphForward},
    {"#&left", Op::ExtendWordLeft},
    {"#&right", Op::ExtendWordRight},
    {"#&up", Op::ExtendParagraphBackward},
    {"#&down", Op::ExtendParagraphForward},
    {"#%left", Op::ExtendVisualLineStartBoth},
    {"#%right", Op::ExtendVisualLineEndBoth},
    {"#%up", Op::ExtendTextStart},
    {"#%down", Op::ExtendTextEnd},
    {"%a", Op::SelectEverything},
    {"%x", Op::Cut},
    {"%c", Op::Copy},
    {"%v", Op::Paste},
    {"^d", Op::DeleteForward},
    {"^h", Op::DeleteBackward},
    {"^b", Op::CaretLeft},
    {"^f", Op::CaretRight},
    {"^a", Op::CaretLineStart},
    {"^e", Op::CaretLineEnd},
    {"&delete", Op::DeleteWordForward},
    {"&backspace", Op::DeleteWordBackward},
    {"%backspace", Op::DeleteToLineStart},
};

// Every other family: control moves by words and edits, home and end by visual lines.
constexpr KeyBinding kOtherFamilies[] = {
    {"home", Op::CaretVisualLineStart},
    {"end", Op::CaretVisualLineEnd},
    {"%left", Op::CaretWordLeft},
    {"%right", Op::CaretWordRight},
    {"%up", Op::CaretParagraphBackward},
    {"%down", Op::CaretParagraphForward},
    {"^left", Op::CaretPrevWordEnd},
    {"^right", Op::CaretNextWordStart},
    {"^up", Op::CaretParagraphBackward},
    {"^down", Op::CaretParagraphForward},
    {"#^left", Op::ExtendPrevWordEnd},
    {"#^right", Op::ExtendNextWordStart},
    {"#^up", Op::ExtendParagraphBackward},
    {"#^down", Op::ExtendParagraphForward},
    {"#home", Op::ExtendVisualLineStart},
    {"#end", Op::ExtendVisualLineEnd},
    {"^delete", Op::DeleteWordForward},
    {"^backspace", Op::DeleteWordBackward},
    {"%backspace", Op::DeleteToLineStart},
    {"^a", Op::SelectEverything},
    {"^x", Op::Cut},
    {"^c", Op::Copy},
    {"^v", Op::Paste},
    {"#delete", Op::Cut},
    {"^insert", Op::Copy},
    {"#insert", Op::Paste},
};

// Goes through uint32_t so that a negative hash code widens without sign extension: -1 becomes
// 4294967295.
struct EventHash
{
    size_t operator()(const Ref<Event>& event) const { return size_t(uint32_t(event->GetHashCode())); }
};
// The map needs this to agree with EventHash: events that are equal must hash alike, or a lookup
// searches the wrong bucket. Comparing references instead would never match a fresh event with a
// parsed one.
struct EventEqual
{
    bool operator()(const Ref<Event>& a, const Ref<Event>& b) const { return a->Equals(Ref<ScriptRuntime::Object>(b.Get())); }
};
using BindingTable = std::unordered_map<Ref<Event>, int32_t, EventHash, EventEqual>;

struct BindingStatics
{
    BindingTable table;
    bool built = false;
    uint64_t generation = 0;
};

// The array length is deduced from the table passed in. A key that is already present takes the
// later operation, so the order of the calls decides between tables that share a key.
template<size_t Count>
void AddBindings(BindingTable& table, const KeyBinding (&bindings)[Count])
{
    for (const KeyBinding& binding : bindings)
        table.insert_or_assign(Event::ParseKeyString(System::String::New(binding.key)), int32_t(binding.operation));
}

BindingTable& Bindings()
{
    static BindingStatics statics;
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (statics.generation != generation)
    {
        // The events belonged to the runtime that ended; they are let go without it.
        for (auto& entry : statics.table)
            (void)const_cast<Ref<Event>&>(entry.first).Detach();
        // Detaching changed the keys in place, which breaks their hashes, so the table must be
        // emptied before anything searches it. Clearing then destroys references that no longer
        // hold an event.
        statics.table.clear();
        statics.built = false;
        statics.generation = generation;
    }
    if (!statics.built)
    {
        statics.built = true;
        AddBindings(statics.table, kEveryPlatform);
        // The family is read only while building, so the choice holds until the runtime generation
        // changes.
        if (int32_t(SystemInfo::operatingSystemFamily()) == 1)
            AddBindings(statics.table, kFamilyOne);
        else
            AddBindings(statics.table, kOtherFamilies);
    }
    return statics.table;
}
} // namespace

int32_t FindTextEditOperation(Ref<Event> event)
{
    BindingTable& table = Bindings();
    const auto found = table.find(event);
    // Operation numbers start at 0, so -1 cannot be mistaken for a bound operation.
    return found != table.end() ? found->second : -1;
}
} // namespace NuvroEngine

/*
 * Turns a script object graph into bytes and back by giving the runtime's binary formatter a table
 * of the classes it may meet. Records enter the table as field classes, while lists bring their
 * own write and read functions, which carry the elements through a plain array. Both directions
 * use the same table and the same strict library match, so what one side writes the other finds
 * under the same names. The table is kept per thread and built again when the runtime's generation
 * changes.
 */
#include "Game/Online/BinarySnapshot.h"

#include <string>

#include "Game/Online/BattleMessage.h"
#include "Game/Online/FigureRecord.h"
#include "Game/Online/SocialRecords.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptBinaryFormatter.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Online
{
using ScriptRuntime::Ref;

namespace
{
constexpr const char* kLibrary = "Game.Online";
constexpr const char* kListLibrary = "mscorlib";
// These names travel in the bytes and must stay the same for writer and reader, so renaming one
// cuts off clients that still use the old name.
constexpr const char* kListItems = "_items";
constexpr const char* kListSize = "_size";
constexpr const char* kListVersion = "_version";

template<typename T>
using ListOf = System::Collections::Generic::List<T>;

// A list travels as its items array, its size and a version.
template<typename T>
void WriteList(ScriptRuntime::Object* object, ScriptRuntime::SerializationInfo& info)
{
    auto* list = static_cast<ListOf<T>*>(object);
    // The array is sized by the count, not the capacity, so a list of three elements with room for
    // more writes exactly three.
    Ref<ScriptRuntime::Array<T>> items = ScriptRuntime::NewArray<T>(list->Count());
    for (int32_t i = 0; i < list->Count(); ++i)
        (*items)[i] = (*list)[i];
    info.AddValue(kListItems, Ref<ScriptRuntime::Object>(items.Get()));
    info.AddValue(kListSize, list->Count());
    // ReadList never asks for the version, so a constant is enough.
    info.AddValue(kListVersion, 0);
}

template<typename T>
Ref<ScriptRuntime::Object> ReadList(ScriptRuntime::SerializationInfo& info)
{
    Ref<ScriptRuntime::Object> value = info.GetValue(kListItems, ScriptRuntime::ArrayClassOf<T>());
    const int32_t size = info.GetInt32(kListSize);
    auto* items = static_cast<ScriptRuntime::Array<T>*>(value.Get());
    // Missing items count as length 0, so they pass the check below only together with size 0, and
    // the loop then never touches the null array.
    const int32_t length = items != nullptr ? items->Length() : 0;
    // The size may be smaller than the array, whose tail is then ignored: size 3 with 4 items
    // reads the first three, while size 5 or -1 raises. The check comes before the capacity is
    // set, so a damaged size reserves no memory.
    if (size < 0 || size > length)
        ScriptRuntime::RaiseSerializationException("A list's size " + std::to_string(size) + " does not fit its " + std::to_string(length) + " items.");
    Ref<ListOf<T>> list = ScriptRuntime::New<ListOf<T>>();
    list->set_Capacity(size);
    for (int32_t i = 0; i < size; ++i)
        list->Add((*items)[i]);
    return Ref<ScriptRuntime::Object>(list.Get());
}

template<typename T>
void AddList(ScriptRuntime::SerializableClassList& classes, const std::string& elementName)
{
    // T and elementName must describe the same type, since nothing here compares them. For
    // System.Int32 the class name ends in [[System.Int32]].
    classes.AddMemberClass(ScriptRuntime::ClassOf<ListOf<T>>(), "System.Collections.Generic.List`1[[" + elementName + "]]", kListLibrary, &WriteList<T>,
                           &ReadList<T>);
}

ScriptRuntime::SerializableClassList MakeClasses()
{
    ScriptRuntime::SerializableClassList classes;
    classes.AddFieldClass(ScriptRuntime::ClassOf<FigureRecord>(), "Game.Online.FigureRecord", kLibrary);
    AddList<Ref<FigureRecord>>(classes, "Game.Online.FigureRecord");
    // Needed for index lists sent on their own and also for ListA and ListB inside each figure
    // record.
    AddList<int32_t>(classes, "System.Int32");
    classes.AddFieldClass(ScriptRuntime::ClassOf<BattleInvitation>(), "Game.Online.BattleInvitation", kLibrary);
    classes.AddFieldClass(ScriptRuntime::ClassOf<FriendRequest>(), "Game.Online.FriendRequest", kLibrary);
    classes.AddFieldClass(ScriptRuntime::ClassOf<FriendEntry>(), "Game.Online.FriendEntry", kLibrary);
    classes.AddFieldClass(ScriptRuntime::ClassOf<BattleMessagePayload>(), "Game.Online.BattleMessagePayload", kLibrary);
    return classes;
}

const ScriptRuntime::SerializableClassList& Classes()
{
    // The classes belong to the running script domain, which a restart replaces.
    thread_local ScriptRuntime::SerializableClassList classes;
    thread_local uint64_t generation = 0;
    if (generation != ScriptRuntime::RuntimeGeneration())
    {
        // The generation is stored only after the table is built, so if building raises, the next
        // call tries again.
        classes = MakeClasses();
        generation = ScriptRuntime::RuntimeGeneration();
    }
    return classes;
}
} // namespace

std::vector<uint8_t> BinarySnapshot::Serialize(ScriptRuntime::Object* root)
{
    return ScriptRuntime::BinaryFormatter(Classes(), ScriptRuntime::LibraryMatch::kNameAndLibrary).Serialize(root);
}

Ref<ScriptRuntime::Object> BinarySnapshot::Deserialize(std::span<const uint8_t> bytes)
{
    return ScriptRuntime::BinaryFormatter(Classes(), ScriptRuntime::LibraryMatch::kNameAndLibrary).Deserialize(bytes);
}
} // namespace Game::Online

/*
 * Builds the list of classes a save stream may name, and turns objects into bytes and back through
 * it. The list starts from the game's shared one; the player record, the smaller records, their
 * lists and the daily mission's content classes are added to it. SaveClasses keeps the result for
 * each thread and builds it again when the script runtime has restarted. Encoding and decoding
 * both go through that list with the same matching rule, and turn a script exception into an empty
 * or null result with an optional message.
 */
#include "Game/Figures/SaveClasses.h"

#include <string>
#include <vector>

#include "Game/Core/Services/PlayerRecordStreamNames.h"
#include "Game/Core/Services/SaveData.h"
#include "Game/Figures/PlayerSaveRecord.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;
namespace Names = Game::Core::PlayerRecordStreamNames;

namespace
{
template<typename T>
using ScriptListOf = System::Collections::Generic::List<T>;

// A list is written as its items (exactly its count of them), its size and a version.
template<typename T>
void WriteSavedList(ScriptRuntime::Object* object, ScriptRuntime::SerializationInfo& info)
{
    // The cast is not checked; it holds because AddSavedList registers this function together with
    // the list class of the same T.
    auto* list = static_cast<ScriptListOf<T>*>(object);
    Ref<ScriptRuntime::Array<T>> items = ScriptRuntime::NewArray<T>(list->Count());
    for (int32_t i = 0; i < list->Count(); ++i)
        (*items)[i] = (*list)[i];
    // ReadSavedList asks for the items and the size under these same names, so a change of name
    // has to be made on both sides and makes older streams unreadable.
    info.AddValue(Names::kListItems, Ref<ScriptRuntime::Object>(items.Get()));
    info.AddValue(Names::kListSize, list->Count());
    // Written as a constant 0; the reader here does not ask for it.
    info.AddValue(Names::kListVersion, 0);
}

// A new list of the first size items; a size outside the items is refused.
template<typename T>
Ref<ScriptRuntime::Object> ReadSavedList(ScriptRuntime::SerializationInfo& info)
{
    // The array class is passed along because the value is cast to an array of T below.
    Ref<ScriptRuntime::Object> value = info.GetValue(Names::kListItems, ScriptRuntime::ArrayClassOf<T>());
    const int32_t size = info.GetInt32(Names::kListSize);
    auto* items = static_cast<ScriptRuntime::Array<T>*>(value.Get());
    // Null items count as length 0: with size 0 they give an empty list, with size 3 the stream is
    // refused.
    const int32_t length = items != nullptr ? items->Length() : 0;
    // A size below the length is accepted: 4 items with size 3 give a list of the first three.
    if (size < 0 || size > length)
        ScriptRuntime::RaiseSerializationException("A list's size " + std::to_string(size) + " does not fit its " + std::to_string(length) + " items.");
    Ref<ScriptListOf<T>> list = ScriptRuntime::New<ScriptListOf<T>>();
    // Reserved only after the check above, so a stream cannot ask for more room than its items
    // account for.
    list->set_Capacity(size);
    for (int32_t i = 0; i < size; ++i)
        list->Add((*items)[i]);
    return Ref<ScriptRuntime::Object>(list.Get());
}

// The list's name in the stream is the element name between a fixed prefix and suffix, so a record
// and its list must be given the same element name, as AddSavedRecord does.
template<typename T>
void AddSavedList(ScriptRuntime::SerializableClassList& classes, const char* elementName)
{
    classes.AddMemberClass(ScriptRuntime::ClassOf<ScriptListOf<T>>(), std::string(Names::kListPrefix) + elementName + Names::kListSuffix, Names::kListLibrary,
                           &WriteSavedList<T>, &ReadSavedList<T>);
}

// A record goes in field by field, without write and read functions of its own. Passing withList
// as false leaves its list class out. The library applies to the record alone; the list is always
// registered under the list library.
template<typename Record>
void AddSavedRecord(ScriptRuntime::SerializableClassList& classes, const char* name, bool withList, const char* library = Names::kLibrary)
{
    classes.AddFieldClass(ScriptRuntime::ClassOf<Record>(), name, library);
    if (withList)
        AddSavedList<Ref<Record>>(classes, name);
}

// A plain function in the shape AddMemberClass takes; the player record itself decides which
// values it writes, and FromSerialized has to read the same ones.
void WritePlayerSaveRecord(ScriptRuntime::Object* object, ScriptRuntime::SerializationInfo& info)
{
    static_cast<PlayerSaveRecord*>(object)->WriteSerialized(info);
}

Ref<ScriptRuntime::Object> ReadPlayerSaveRecord(ScriptRuntime::SerializationInfo& info)
{
    return PlayerSaveRecord::FromSerialized(info);
}

// The daily mission holds records of the mission model, battle and reward classes, which
// sit above the player data; they are listed by name when the running program has them.
void AddDailyContentClasses(ScriptRuntime::SerializableClassList& classes)
{
    // Each row is assembly, namespace and class name, in the order the loop below unpacks them.
    static constexpr const char* kContentClasses[][3] = {
        {"Game.Missions", "Game.Missions", "MissionTask"},
        {"Game.Missions", "Game.Missions", "MissionRequirement"},
        {"Game.Missions", "Game.Missions", "FigureCriteria"},
        {"Game.Missions", "Game.Missions", "OpponentTeamMember"},
        {"Game.Battle", "Game.Battle", "TeamRequirement"},
    };
    // A class is added only when its image is loaded, the image has it and the list does not hold
    // it yet. Without Game.Battle, for instance, TeamRequirement is passed over without an error.
    for (const ScriptRuntime::Image* image : ScriptRuntime::GetOpenableImages())
        for (const auto& [assembly, nameSpace, name] : kContentClasses)
            if (image->assemblyName == assembly)
                if (ScriptRuntime::Class* klass = ScriptRuntime::FindClass(image, nameSpace, name); klass != nullptr && classes.FindByClass(klass) == nullptr)
                    classes.AddFieldClass(klass, std::string(nameSpace) + "." + name, Names::kLibrary);
    // The list of plain objects is added whether or not any of the classes above was found.
    AddSavedList<Ref<ScriptRuntime::Object>>(classes, "System.Object");
}

ScriptRuntime::SerializableClassList MakeSaveClasses()
{
    // A local list of this function's own, so the additions below do not reach the game's shared
    // one.
    ScriptRuntime::SerializableClassList classes = Game::Core::GameSerializableClasses();
    classes.AddMemberClass(ScriptRuntime::ClassOf<PlayerSaveRecord>(), Names::kPlayerSaveRecord, Names::kLibrary, &WritePlayerSaveRecord, &ReadPlayerSaveRecord);
    AddSavedList<int32_t>(classes, Names::kIntElement);
    AddSavedList<Ref<System::String>>(classes, Names::kStringElement);
    AddSavedRecord<FigureSaveData>(classes, Names::kFigureSaveData, true);
    AddSavedRecord<ItemRecord>(classes, Names::kItemRecord, true);
    AddSavedRecord<ItemCredit>(classes, Names::kItemCredit, true);
    AddSavedRecord<StatPair>(classes, Names::kStatPair, true);
    AddSavedRecord<DistrictEntry>(classes, Names::kDistrictEntry, true);
    AddSavedRecord<DatedKey>(classes, Names::kDatedKey, true);
    AddSavedRecord<ShopRecord>(classes, Names::kShopRecord, true);
    // No list class is registered for this record, nor for the match session and the daily
    // mission.
    AddSavedRecord<PlayerTallies>(classes, Names::kPlayerTallies, false);
    AddSavedRecord<MatchSessionRecord>(classes, Names::kMatchSession, false);
    AddSavedRecord<Game::Online::FriendEntry>(classes, Names::kFriendEntry, true, Names::kOnlineLibrary);
    AddSavedRecord<Game::Online::FriendRequest>(classes, Names::kFriendRequest, true, Names::kOnlineLibrary);
    AddSavedRecord<Game::Online::PortraitSeenMark>(classes, Names::kPortraitSeenMark, true, Names::kOnlineLibrary);
    AddSavedRecord<PendingReward>(classes, Names::kPendingReward, true);
    AddSavedRecord<Game::Missions::MissionEntry>(classes, Names::kMissionEntry, true);
    AddSavedRecord<Game::Missions::CompletedMission>(classes, Names::kCompletedMission, true);
    AddSavedRecord<Game::Missions::TimedEventRecord>(classes, Names::kTimedEventRecord, true);
    AddSavedRecord<Game::Missions::DailyMission>(classes, Names::kDailyMission, false);
    // Comes after the fixed entries, so that its test for classes already listed sees them all.
    AddDailyContentClasses(classes);
    return classes;
}

// Gives the exception's full class name, followed by a colon and the message when there is one:
// class A.B with the message "bad" becomes "A.B: bad", and without a message just "A.B".
std::string MessageOf(const ScriptRuntime::ScriptException& exception)
{
    auto* error = static_cast<System::Exception*>(exception.GetException());
    const std::string message = error != nullptr ? System::String::Utf8Of(error->m_Message) : std::string();
    return ScriptRuntime::GetObjectClass(exception.GetException())->FullName() + (message.empty() ? "" : ": " + message);
}
} // namespace

const ScriptRuntime::SerializableClassList& SaveClasses()
{
    // Made once per run of the script runtime on each thread that saves: the classes
    // belong to the running script domain, which a restart replaces.
    thread_local ScriptRuntime::SerializableClassList classes;
    // Starts at 0, so the first call on a thread builds the list provided the runtime's own count
    // is not 0 by then.
    thread_local uint64_t generation = 0;
    if (generation != ScriptRuntime::RuntimeGeneration())
    {
        classes = MakeSaveClasses();
        // Set after the build: if that throws, the old number stays and the next call tries again.
        generation = ScriptRuntime::RuntimeGeneration();
    }
    // The reference is to this thread's own list, whose contents are replaced on the first call
    // after a restart, so it should be fetched anew rather than kept or passed to another thread.
    return classes;
}

std::vector<uint8_t> EncodeSaveObject(ScriptRuntime::Object* object, std::string* error)
{
    // The try also covers building the class list. Only script exceptions are turned into a
    // result; any other C++ exception passes on to the caller.
    try
    {
        const ScriptRuntime::SerializableClassList& classes = SaveClasses();
        return ScriptRuntime::BinaryFormatter(classes, ScriptRuntime::LibraryMatch::kNameAlone).Serialize(object);
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        // The text is written on failure alone and is not cleared on success, so callers should
        // judge by the returned bytes.
        if (error != nullptr)
            *error = MessageOf(exception);
        return {};
    }
}

Ref<ScriptRuntime::Object> DecodeSaveObject(std::span<const uint8_t> bytes, std::string* error)
{
    try
    {
        const ScriptRuntime::SerializableClassList& classes = SaveClasses();
        // The result may be of any listed class, so a caller has to check its class before casting
        // it.
        return ScriptRuntime::BinaryFormatter(classes, ScriptRuntime::LibraryMatch::kNameAlone).Deserialize(bytes);
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        if (error != nullptr)
            *error = MessageOf(exception);
        return nullptr;
    }
}
} // namespace Game::Figures

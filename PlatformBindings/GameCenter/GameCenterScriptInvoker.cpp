/*
 * Turns one queued completion into one call of the method it names on the script class
 * GameCenterPlatform. The parameters follow a fixed order: the callback object if it is passed,
 * then data built from the completion's records, then the text and integer arguments. Leaderboard
 * details and the local player's photo are applied before that call, so script code run by the
 * answer finds them in place. The same code makes the strong handles that keep callback objects
 * alive from request to answer, and remembers the user's image by instance ID.
 */
#include "PlatformBindings/GameCenter/GameCenterScriptInvoker.h"

#include <algorithm>
#include <any>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Modules/GameCenter/GameCenterCallbackQueue.h"
#include "Modules/GameCenter/GameCenterRecords.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
const char kGameCenterAssembly[] = "NuvroEngine.GameCenterModule.dll";
const char kGameCenterNamespace[] = "NuvroEngine.SocialPlatforms.GameCenter";

// GcAchievementData as the script class lays it out in an array.
struct AchievementDataLayout
{
    // Order and types must follow the script class. NewRecordArray compares the total size alone,
    // so two int fields in swapped places would pass its check and carry each other's values.
    ScriptingObjectPtr identifier;
    double percentCompleted;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate;
};

// A new array of the record class, or null (with an error) when the class is missing
// or laid out otherwise.
ScriptingArrayPtr NewRecordArray(const char* className, int elementSize, int length)
{
    ScriptingClassPtr klass = Scripting::FindClass(kGameCenterAssembly, kGameCenterNamespace, className);
    // With another element size, the writes through the native layout would land in the wrong
    // fields or in a neighbouring element, so no array is made at all.
    if (klass == nullptr || Scripting::GetClassArrayElementSize(klass) != elementSize)
    {
        ErrorString((std::string("Game Center record class ") + className + " is missing or laid out differently").c_str());
        return nullptr;
    }
    return Scripting::NewArray(klass, elementSize, length);
}

ScriptingArrayPtr AchievementArray(const std::vector<GameCenterAchievementRecord>& records)
{
    ScriptingArrayPtr array = NewRecordArray("GcAchievementData", int(sizeof(AchievementDataLayout)), int(records.size()));
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < records.size(); ++i)
    {
        auto* element = static_cast<AchievementDataLayout*>(Scripting::GetArrayElementAddress(array, int(i), int(sizeof(AchievementDataLayout))));
        const GameCenterAchievementRecord& record = records[i];
        // The string is a reference to a script object and goes in through StoreReference, while
        // the plain numbers below are simply assigned.
        ScriptRuntime::StoreReference(&element->identifier, Scripting::NewStringWithLength(record.identifier.data(), int(record.identifier.size())));
        element->percentCompleted = record.percentCompleted;
        element->completed = record.completed;
        element->hidden = record.hidden;
        element->lastReportedDate = record.lastReportedDate;
    }
    return array;
}

// GcScoreData as the script class lays it out.
struct ScoreDataLayout
{
    ScriptingObjectPtr leaderboardID;
    // The 64-bit score is split into halves: 4294967301 is 5 here and 1 in valueHigh. The low half
    // is signed, so it reads as negative when its top bit is set.
    int32_t valueLow;
    int32_t valueHigh;
    int32_t date;
    ScriptingObjectPtr formattedValue;
    ScriptingObjectPtr playerID;
    int32_t rank;
};

// Absent text becomes a null reference, while empty text becomes an empty script string.
ScriptingObjectPtr NewText(const std::optional<std::string>& text)
{
    return text ? Scripting::NewStringWithLength(text->data(), int(text->size())) : nullptr;
}

// Works on an array element as well as on a struct on the stack, since both have the same layout.
void FillScore(ScoreDataLayout& element, const GameCenterScoreRecord& record)
{
    ScriptRuntime::StoreReference(&element.leaderboardID, NewText(record.leaderboardID));
    element.valueLow = record.valueLow;
    element.valueHigh = record.valueHigh;
    element.date = record.date;
    ScriptRuntime::StoreReference(&element.formattedValue, NewText(record.formattedValue));
    ScriptRuntime::StoreReference(&element.playerID, NewText(record.playerID));
    element.rank = record.rank;
}

ScriptingArrayPtr ScoreArray(const std::vector<GameCenterScoreRecord>& records)
{
    ScriptingArrayPtr array = NewRecordArray("GcScoreData", int(sizeof(ScoreDataLayout)), int(records.size()));
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < records.size(); ++i)
        FillScore(*static_cast<ScoreDataLayout*>(Scripting::GetArrayElementAddress(array, int(i), int(sizeof(ScoreDataLayout)))), records[i]);
    return array;
}

// The leaderboard object's data, by its instance methods, before the answer itself.
void DeliverLeaderboardDetails(const GameCenterLeaderboardDetails& details)
{
    // When no leaderboard object is left to fill, just the details are skipped; the caller still
    // delivers the answer itself.
    ScriptingObjectPtr leaderboard = GameCenterCallbackObject(details.leaderboardObject);
    if (leaderboard == nullptr)
        return;
    ScriptMethodCall setScores(leaderboard, "SetScores");
    setScores.AddArray(ScoreArray(details.scores));
    setScores.Invoke();
    // Without a score of the player's own, SetLocalScore is not called and the leaderboard keeps
    // what it had.
    if (details.localScore)
    {
        // The call is given this struct's address, so the struct has to stay in scope until Invoke
        // has run.
        ScoreDataLayout local{};
        FillScore(local, *details.localScore);
        ScriptMethodCall setLocalScore(leaderboard, "SetLocalScore");
        setLocalScore.AddStruct(&local);
        setLocalScore.Invoke();
    }
    ScriptMethodCall setMaxRange(leaderboard, "SetMaxRange");
    setMaxRange.AddInt(static_cast<int32_t>(details.maxRange));
    setMaxRange.Invoke();
    ScriptMethodCall setTitle(leaderboard, "SetTitle");
    setTitle.AddString(details.title.c_str());
    setTitle.Invoke();
}

// GcUserProfileData as the script class lays it out.
struct UserProfileDataLayout
{
    ScriptingObjectPtr userName;
    ScriptingObjectPtr userID;
    int32_t isFriend;
    ScriptingObjectPtr image;
};

// A new ARGB32 texture of that size without mipmaps, its pixels unset; the texture
// stays without storage when the size is not positive.
Texture2D* NewGameCenterTexture(int width, int height, bool* initialized)
{
    // The object and its storage are separate results: a size of 0 x 0 still returns a texture,
    // but *initialized is false and no pixels may be loaded into it.
    Texture2D* texture = CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTexture);
    *initialized = texture != nullptr && width > 0 && height > 0 && texture->InitializeStorage(width, height, kTexFormatARGB32, 0u, 1, 1);
    return texture;
}

ScriptingObjectPtr WrapperOf(Texture2D* texture)
{
    return texture != nullptr ? Scripting::GetScriptingWrapper(texture) : nullptr;
}

// A size in points as whole pixels, truncated toward zero (0 for sizes no int holds).
int WholePixels(double points)
{
    // Converting a double that int cannot hold is undefined, so the range is tested first. NaN
    // fails both comparisons and gives 0. For example, 57.9 gives 57, -0.5 gives 0 and
    // 2147483647.9 still gives 2147483647.
    return points > -2147483649.0 && points < 2147483648.0 ? static_cast<int>(points) : 0;
}

Texture2D* NewTextureFromPhoto(const GameCenterPhotoRecord& photo)
{
    // An error counts only when no photo came with it. With neither photo nor error, the code
    // below makes a texture of the recorded size and leaves its pixels unset.
    if (!photo.hasPhoto && photo.hasError)
        return NewGameCenterPlaceholderTexture();
    bool initialized = false;
    Texture2D* texture = NewGameCenterTexture(WholePixels(photo.width), WholePixels(photo.height), &initialized);
    if (texture != nullptr && initialized && photo.hasPhoto)
        LoadImageIntoTexture(*texture, photo.png.data(), photo.png.size(), false, false);
    return texture;
}

ScriptingObjectPtr TextureFromPhoto(const GameCenterPhotoRecord& photo)
{
    return WrapperOf(NewTextureFromPhoto(photo));
}

// GcAchievementDescriptionData as the script class lays it out.
struct AchievementDescriptionDataLayout
{
    ScriptingObjectPtr identifier;
    ScriptingObjectPtr title;
    ScriptingObjectPtr image;
    ScriptingObjectPtr achievedDescription;
    ScriptingObjectPtr unachievedDescription;
    int32_t hidden;
    int32_t points;
};

// The texture of the local player's photo, or the last placeholder handed out; only
// its instance ID is kept, so a destroyed texture is simply gone.
int s_UserImageInstanceID = 0;

bool Contains(const std::vector<size_t>& indices, size_t index)
{
    return std::find(indices.begin(), indices.end(), index) != indices.end();
}
} // namespace

void SetGameCenterUserImage(Texture2D* texture)
{
    s_UserImageInstanceID = texture != nullptr ? texture->GetInstanceID() : 0;
}

Texture2D* GameCenterUserImage()
{
    // The object is looked up anew on each call, so no pointer to a destroyed texture is kept. The
    // cast also gives null if the ID belongs to an object of another type.
    return dynamic_cast<Texture2D*>(::Object::IDToPointer(s_UserImageInstanceID));
}

Texture2D* NewGameCenterPlaceholderTexture()
{
    bool initialized = false;
    return NewGameCenterTexture(76, 76, &initialized);
}

ScriptingObjectPtr CreateGameCenterPlaceholderTexture()
{
    return WrapperOf(NewGameCenterPlaceholderTexture());
}

// Type-erases the handle, so the code that passes it around needs to know nothing of script
// objects. Null gives an empty pointer, which GameCenterCallbackObject turns back into null.
std::shared_ptr<void> HoldGameCenterCallback(ScriptingObjectPtr callback)
{
    if (callback == nullptr)
        return nullptr;
    auto* record = new ScriptObjectHandle();
    ScriptObjectHandle::AcquireStrong(*record, callback);
    // A void pointer cannot be deleted as such, so the deleter restores the type. It releases the
    // strong handle before it frees the record; otherwise the script object would stay alive for
    // good. It runs wherever the last copy goes away.
    return std::shared_ptr<void>(record, [](void* held) {
        auto* handle = static_cast<ScriptObjectHandle*>(held);
        ScriptObjectHandle::Release(*handle);
        delete handle;
    });
}

ScriptingObjectPtr GameCenterCallbackObject(const std::shared_ptr<void>& held)
{
    return held ? static_cast<const ScriptObjectHandle*>(held.get())->Resolve() : nullptr;
}

void InvokeGameCenterCompletion(const GameCenterCompletion& completion)
{
    // Without the script class the whole completion is dropped, including its leaderboard details
    // and photo.
    ScriptingClassPtr platform = Scripting::FindClass(kGameCenterAssembly, kGameCenterNamespace, "GameCenterPlatform");
    if (platform == nullptr)
        return;
    // The pointer form of any_cast gives null when the records hold another type, so these tests
    // pick at most one kind of data and never throw.
    if (const auto* details = std::any_cast<GameCenterLeaderboardDetails>(&completion.records))
        DeliverLeaderboardDetails(*details);
    // Must come before the call below, since a script that asks for the user image from its
    // sign-in callback expects the photo. If no texture could be made, the remembered image is
    // cleared.
    if (const auto* localPhoto = std::any_cast<GameCenterLocalPlayerPhoto>(&completion.records))
        SetGameCenterUserImage(NewTextureFromPhoto(localPhoto->photo));
    ScriptMethodCall call(platform, completion.method.c_str());
    // The order of the Add calls is the order of the script method's parameters, so the callback
    // comes first.
    if (completion.passesCallback)
        call.AddObject(GameCenterCallbackObject(completion.callback));
    if (const auto* achievements = std::any_cast<std::vector<GameCenterAchievementRecord>>(&completion.records))
        call.AddArray(AchievementArray(*achievements));
    else if (const auto* scores = std::any_cast<std::vector<GameCenterScoreRecord>>(&completion.records))
        call.AddArray(ScoreArray(*scores));
    // Declared outside the branch because the call is given its address and reads it when Invoke
    // runs at the end. Inside the braces it would be gone by then.
    UserProfileDataLayout profile{};
    if (const auto* user = std::any_cast<GameCenterUserProfileRecord>(&completion.records))
    {
        profile.userName = NewText(user->userName);
        profile.userID = NewText(user->userID);
        profile.isFriend = user->isFriend;
        // The profile record has no photo, so the user starts with a placeholder.
        profile.image = CreateGameCenterPlaceholderTexture();
        call.AddStruct(&profile);
    }
    else if (const auto* photo = std::any_cast<GameCenterPhotoRecord>(&completion.records))
        call.AddObject(TextureFromPhoto(*photo));
    // Kept at function scope for the same reason as the profile. The image field is not set below
    // and stays null from this initialization.
    AchievementDescriptionDataLayout description{};
    if (const auto* record = std::any_cast<GameCenterAchievementDescriptionRecord>(&completion.records))
    {
        description.identifier = NewText(record->identifier);
        description.title = NewText(record->title);
        description.achievedDescription = NewText(record->achievedDescription);
        description.unachievedDescription = NewText(record->unachievedDescription);
        description.hidden = record->hidden;
        description.points = record->points;
        call.AddStruct(&description);
    }
    // Arguments arrive as text, and textArguments tells which of them stay text. With {"0",
    // "GameCenter is not supported"} and index 1 listed, the script method gets the integer 0 and
    // the string. The null list is consulted for text arguments alone, and a number that cannot be
    // read becomes 0.
    for (size_t i = 0; i < completion.arguments.size(); ++i)
    {
        if (Contains(completion.textArguments, i))
            call.AddString(Contains(completion.nullArguments, i) ? nullptr : completion.arguments[i].c_str());
        else
            call.AddInt(int32_t(std::strtol(completion.arguments[i].c_str(), nullptr, 10)));
    }
    call.Invoke();
}

void InstallGameCenterScriptInvoker()
{
    // Replaces whatever invoker the queue had before.
    GetGameCenterCallbackQueue().SetInvoker(&InvokeGameCenterCompletion);
}

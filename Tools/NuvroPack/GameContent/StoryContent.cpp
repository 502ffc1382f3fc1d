// The story's assets: two conversations (a greeting of speech lines, and one whose lines
// come from a variant per player avatar), and the checks that the guide's step names and
// their key suffix, and the tutorial's completion suffix, negation marker, loading scene
// and sheet keys, are the ones the manifest records: they are save and unlock keys, so a
// renamed one would lose every player's progress, and the bundle is not written.
//
// Manifest lines: story.greeting-path, story.greeting-speakers "<left> <right>",
// story.greeting-line (one per speech line, in order); story.avatar-path,
// story.avatar-variant "<avatar id> <text of its line>" (one per variant, in order);
// story.conversation "<path> <left speaker> <right speaker>" (one per conversation of the
// map's dialogue, the game's fixed ones among them) with its lines
// story.conversation-line "<path> <kind> <side> ..." in order, the last ending it: kind
// speech "<text>", rewards "<kind>:<id>:<count>[,...] <text>", offer "<mission id>
// <currency> <price> <text>" and action "<type> <name> <text>" (the name is the unlock
// key of type 5, the sound of type 7, the request of type 2);
// story.step-key-suffix and story.step (one per step, in enumeration order);
// story.tutorial-suffix, story.tutorial-negation, story.tutorial-loading-scene and
// story.tutorial-key (one per key of the tutorial's sheet, in order), then
// story.tutorial-hub-key (one per key of the hub lessons' texts in that sheet, in order);
// story.lesson "<class> <asset path> <scene>[,<scene>...] [<unlock>[,<unlock>...]]" (one
// per tutorial lesson step, whose id is the path's last part, with the unlocks it needs:
// an earlier lesson's completion or a figure level's unlock, so that a renamed step or key
// stops the bundle)
// with story.lesson-hub-button-offset and story.lesson-gate-offset "<x> <y> <z>" (where the
// lessons place their pointers beside the hub button and the gate holder), and for the hub
// lessons story.lesson-figure-offset and story.lesson-display-offset (beside the hub's
// figure anchor and the display panel's label anchor). When the manifest lists the
// tutorial's sheet as a localization table, each text the lessons show has its English
// line there.

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Story/Dialogue/Conversation.h"
#include "Game/Story/Dialogue/Screen/DialogueManager.h"
#include "Game/Story/Map/StoryRequests.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Game/Story/Tutorial/AbilityResultLessons.h"
#include "Game/Story/Tutorial/BattleWalkthroughLesson.h"
#include "Game/Story/Tutorial/ChargeBarLessons.h"
#include "Game/Story/Tutorial/FirstBattleLessons.h"
#include "Game/Story/Tutorial/HubButtonHints.h"
#include "Game/Story/Tutorial/HubButtonLessons.h"
#include "Game/Story/Tutorial/HubPointerLessons.h"
#include "Game/Story/Tutorial/LoadoutAbilityLesson.h"
#include "Game/Story/Tutorial/MapMenuLesson.h"
#include "Game/Story/Tutorial/MapToHubLesson.h"
#include "Game/Story/Tutorial/PvpItemLesson.h"
#include "Game/Story/Tutorial/ShopHints.h"
#include "Game/Story/Tutorial/SpecialMoveLessons.h"
#include "Game/Story/Tutorial/SwapLesson.h"
#include "Game/Story/Tutorial/TeamPickLessons.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Game/Story/Tutorial/TutorialStep.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using Game::Story::Conversation;
using Game::Story::ConversationLine;
using ScriptRuntime::Ref;

// Makes a speech line with its text and side, 0 for the left speaker and 1 for the right. The
// speaker's id is left to the caller: WriteGreeting sets it from the side, WriteAvatarConversation
// does not set it.
Ref<ConversationLine> StorySpeechLine(const std::string& text, int32_t side)
{
    Ref<ConversationLine> line = ConversationLine::Create(ConversationLine::kSpeech);
    line->text = System::String::New(text);
    line->side = side;
    return line;
}

// The manifest gives no side for the greeting's lines; they alternate, the left speaker first.
// With speakers "3 7" and three lines, the lines get side 0, 1, 0 and speaker 3, 7, 3, so the
// order of the story.greeting-line entries decides who says what.
void WriteGreeting(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text("story.greeting-path");
    const std::string speakers = manifest.Text("story.greeting-speakers");
    const std::vector<std::string> lines = manifest.List("story.greeting-line");
    Ref<Conversation> greeting = writer.NewAsset<Conversation>(path);
    if (greeting.Get() == nullptr)
        return;
    // The ids go straight into the asset's fields, and the loop below copies them into each line,
    // so this has to come before it. A bad entry is noted and the lines are still built.
    std::istringstream ids(speakers);
    if (!(ids >> greeting->leftSpeakerId >> greeting->rightSpeakerId))
        writer.Fail("the manifest's story.greeting-speakers \"" + speakers + "\" is not \"<left id> <right id>\"");
    int32_t side = 0;
    for (const std::string& text : lines)
    {
        Ref<ConversationLine> line = StorySpeechLine(text, side);
        line->speakerId = side == 0 ? greeting->leftSpeakerId : greeting->rightSpeakerId;
        greeting->lines->Add(line);
        side = 1 - side;
    }
    // Only the last line closes the conversation. The count is tested first because an empty list
    // would otherwise be indexed at -1.
    if (greeting->lines->Count() > 0)
        (*greeting->lines.Get())[greeting->lines->Count() - 1]->endsConversation = true;
}

// Each variant holds exactly one speech line, on side 0, under the avatar id it answers to. A
// malformed entry is noted and skipped rather than ending the loop, so one run reports all the bad
// variants.
void WriteAvatarConversation(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text("story.avatar-path");
    const std::vector<std::string> variants = manifest.List("story.avatar-variant");
    Ref<Conversation> conversation = writer.NewAsset<Conversation>(path);
    if (conversation.Get() == nullptr)
        return;
    // Marks the conversation as one whose lines are taken from its variants; its own list of lines
    // gets nothing here.
    conversation->useVariants = true;
    for (const std::string& entry : variants)
    {
        std::istringstream fields(entry);
        int32_t id = 0;
        std::string text;
        // Skipping the blanks first lets getline take the rest of the entry as the text, inner
        // spaces included: "2 Hello there" gives id 2 and "Hello there". An id with nothing after
        // it leaves getline nothing to read, and the entry is refused.
        if (!(fields >> id) || !std::getline(fields >> std::ws, text) || text.empty())
        {
            writer.Fail("the manifest's story.avatar-variant \"" + entry + "\" is not \"<avatar id> <text>\"");
            continue;
        }
        Ref<Game::Story::ConversationVariant> variant = Game::Story::ConversationVariant::Create(id);
        variant->lines->Add(StorySpeechLine(text, 0));
        conversation->variants->Add(variant);
    }
}

// One line of the manifest's conversations; false with a failure when it is malformed.
bool ReadConversationLine(GameContentWriter& writer, const std::string& entry, std::string& path, Ref<ConversationLine>& line)
{
    // The fields are taken from one stream in order, so each kind must consume precisely its own
    // fields before the shared tail reads what is left as the text. When this returns false, path
    // and line may already have been set, and the caller must not use them.
    std::istringstream fields(entry);
    std::string kind;
    int32_t side = -1;
    // Notes the failure and yields false, so every malformed case can leave with one "return
    // fail()" and the message quotes the whole entry.
    auto fail = [&writer, &entry] {
        writer.Fail("the manifest's story.conversation-line \"" + entry + "\" is not \"<path> <speech|rewards|offer|action> <side> ...\"");
        return false;
    };
    // The side must be 0 or 1 because WriteConversations picks the line's speaker by it; starting
    // from -1 keeps an unread side from passing as the left one.
    if (!(fields >> path >> kind >> side) || (side != 0 && side != 1))
        return fail();
    if (kind == "speech")
        line = ConversationLine::Create(ConversationLine::kSpeech);
    else if (kind == "rewards")
    {
        // The rewards are one field without blanks, which is what separates them from the text:
        // "1:20:3,2:5:1 Well done" gives two rewards and the text "Well done".
        line = ConversationLine::Create(ConversationLine::kRewards);
        std::string list;
        if (!(fields >> list))
            return fail();
        std::vector<Ref<Game::Story::ConversationReward>> rewards;
        std::istringstream items(list);
        for (std::string item; std::getline(items, item, ',');)
        {
            Ref<Game::Story::ConversationReward> reward = ScriptRuntime::New<Game::Story::ConversationReward>();
            // The separators are read as characters and compared afterwards. "1:20:3" gives kind
            // 1, id 20 and count 3, while "1;20;3" also reads as three numbers and is refused only
            // by the comparison with ':'.
            char colon1 = 0, colon2 = 0;
            std::istringstream parts(item);
            if (!(parts >> reward->kind >> colon1 >> reward->id >> colon2 >> reward->count) || colon1 != ':' || colon2 != ':')
                return fail();
            // The manifest's form has no rewards within a reward, so the nested list is an array
            // of length 0.
            reward->rewards = ScriptRuntime::NewArray<Ref<Game::Story::ConversationReward>>(0);
            rewards.push_back(reward);
        }
        // A script array's length is fixed when it is made, so the rewards are gathered in a
        // vector first and the array is sized from their number.
        line->rewards = ScriptRuntime::NewArray<Ref<Game::Story::ConversationReward>>(static_cast<int64_t>(rewards.size()));
        for (size_t i = 0; i < rewards.size(); ++i)
            (*line->rewards)[static_cast<int64_t>(i)] = rewards[i];
    }
    else if (kind == "offer")
    {
        line = ConversationLine::Create(ConversationLine::kOffer);
        // Three fields come before the text: "12 1 50 Take it" is mission 12, currency 1, price 50
        // and the text "Take it".
        if (!(fields >> line->missionId >> line->priceCurrency >> line->price))
            return fail();
    }
    else if (kind == "action")
    {
        line = ConversationLine::Create(ConversationLine::kAction);
        std::string name;
        // The type is read into the line's action object without making one here, so this relies
        // on Create having supplied it for the action kind.
        if (!(fields >> line->action->type >> name))
            return fail();
        Ref<System::String> text = System::String::New(name);
        // The type decides which field the name lands in: "5 GateOpen Come in" sets unlockKey to
        // "GateOpen" and leaves "Come in" as the text. The name has to be present for any type,
        // since it is read before the type is looked at; a new type that uses it needs a branch
        // here.
        if (line->action->type == 5)
            line->action->unlockKey = text;
        else if (line->action->type == 7)
            line->action->soundName = text;
        else if (line->action->type == 2)
            line->action->requestName = text;
    }
    else
        return fail();
    // Shared by all the kinds: whatever their own fields left over is the text. The result of
    // getline is not tested, so a line may have no text and then gets an empty string, unlike an
    // avatar variant, which is refused without one.
    std::string text;
    std::getline(fields >> std::ws, text);
    line->text = System::String::New(text);
    line->side = side;
    return true;
}

// The map dialogue's conversations; the game's fixed conversations must be among them, or
// the screen and the map would find none.
void WriteConversations(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    // A manifest without any story.conversation has no map dialogue to write, and it leaves here
    // before the check for the fixed conversations at the end, which would otherwise fail for each
    // of them.
    if (!manifest.Has("story.conversation"))
        return;
    // The two vectors run in parallel: the conversation of paths[i] is conversations[i]. Whatever
    // is added to one must be added to the other, because the lines find their conversation by the
    // index of its path.
    std::vector<std::string> paths;
    std::vector<Ref<Conversation>> conversations;
    for (const std::string& entry : manifest.List("story.conversation"))
    {
        std::istringstream fields(entry);
        std::string path;
        int32_t left = 0, right = 0;
        if (!(fields >> path >> left >> right))
        {
            writer.Fail("the manifest's story.conversation \"" + entry + "\" is not \"<path> <left speaker> <right speaker>\"");
            continue;
        }
        paths.push_back(path);
        Ref<Conversation> conversation = writer.NewAsset<Conversation>(path);
        // Added before the test for null, so that a conversation without an asset still takes its
        // place. Skipping it would shift the later ones by one, and their lines would go to the
        // wrong conversation.
        conversations.push_back(conversation);
        if (conversation.Get() == nullptr)
            continue;
        conversation->leftSpeakerId = left;
        conversation->rightSpeakerId = right;
    }
    // A second pass, after all the conversations exist, so a line's path can be looked up wherever
    // its conversation stands among the story.conversation entries. The lines are optional;
    // without them the loop runs over an empty list.
    for (const std::string& entry : manifest.Has("story.conversation-line") ? manifest.List("story.conversation-line") : std::vector<std::string>())
    {
        std::string path;
        Ref<ConversationLine> line;
        if (!ReadConversationLine(writer, entry, path, line))
            continue;
        // The path has to match in full, as spelled in the story.conversation entry. A line that
        // names an unlisted path is a failure of its own, and the remaining lines are still read.
        const auto at = std::find(paths.begin(), paths.end(), path);
        if (at == paths.end())
        {
            writer.Fail("the manifest's story.conversation-line \"" + entry + "\" names no story.conversation");
            continue;
        }
        // A line whose conversation has no asset is dropped without a message here; its path is
        // known, so it is not reported as naming no conversation.
        if (const Ref<Conversation>& conversation = conversations[static_cast<size_t>(at - paths.begin())]; conversation.Get() != nullptr)
        {
            // The line carries only a side, and the conversation turns it into an id: with
            // speakers 3 and 7, side 1 gives speaker 7.
            line->speakerId = line->side == 0 ? conversation->leftSpeakerId : conversation->rightSpeakerId;
            conversation->lines->Add(line);
        }
    }
    // Lines of different conversations may be interleaved in the manifest, so which line is a
    // conversation's last is known only once all of them have been added.
    for (const Ref<Conversation>& conversation : conversations)
        if (conversation.Get() != nullptr && conversation->lines->Count() > 0)
            (*conversation->lines.Get())[conversation->lines->Count() - 1]->endsConversation = true;

    using Game::Story::DialogueManager;
    // The names come from the game's own constants, so a conversation added to one of the two
    // arrays below is required of the manifest without a change here. Each name that is not listed
    // is noted separately.
    std::vector<std::string> fixed = {Game::Story::kFewFiguresConversation, DialogueManager::kModeLockedConversation, DialogueManager::kPausedConversation};
    fixed.insert(fixed.end(), std::begin(DialogueManager::kSequenceConversations), std::end(DialogueManager::kSequenceConversations));
    fixed.insert(fixed.end(), std::begin(DialogueManager::kSeenConversations), std::end(DialogueManager::kSeenConversations));
    for (const std::string& name : fixed)
        if (std::find(paths.begin(), paths.end(), name) == paths.end())
            writer.Fail("the game plays the conversation " + name + ", which the manifest's story.conversation does not list");
}

// Compares the step names by position, not as a set: two steps that change places fail just as a
// renamed one does, with one failure for each position that differs.
void CheckStepKeys(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string suffix = manifest.Text("story.step-key-suffix");
    const std::vector<std::string> steps = manifest.List("story.step");
    if (suffix != Game::Story::ConversationManager::kStepKeySuffix)
        writer.Fail("the guide's step key suffix is \"" + std::string(Game::Story::ConversationManager::kStepKeySuffix) + "\", the manifest records \"" +
                    suffix + "\"");
    // The loop below indexes both lists with one counter, so their lengths must agree first. With
    // 6 steps in the game and 5 in the manifest, this single failure stands in for a mismatch at
    // each position after the missing step.
    if (steps.size() != Game::Story::kConversationStepNames.size())
    {
        writer.Fail("the guide has " + std::to_string(Game::Story::kConversationStepNames.size()) + " steps, the manifest records " +
                    std::to_string(steps.size()));
        return;
    }
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i] != Game::Story::kConversationStepNames[i])
            writer.Fail("the guide's step " + std::to_string(i) + " is " + Game::Story::kConversationStepNames[i] + ", the manifest records " + steps[i]);
}
// The manifest's list of the entry holds the game's keys, in the game's order.
template<size_t N>
void CheckKeyList(GameContentWriter& writer, const char* entry, const char* what, const std::array<const char*, N>& game)
{
    // The array's length N is deduced from the argument, so lists of different lengths share this
    // check. As with the guide's steps, a different count is reported once and ends the check,
    // before anything is compared by index.
    const std::vector<std::string> keys = writer.Manifest().List(entry);
    if (keys.size() != game.size())
    {
        writer.Fail(std::string(what) + " has " + std::to_string(game.size()) + " keys, the manifest records " + std::to_string(keys.size()));
        return;
    }
    // The manifest's side is a std::string, so this compares the characters of the two keys, not
    // pointers.
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] != game[i])
            writer.Fail(std::string(what) + " key " + std::to_string(i) + " is " + game[i] + ", the manifest records " + keys[i]);
}

// Checks the three single values through one table, then the two ordered key lists. A difference
// does not stop the checks after it, so all that differ are reported together.
void CheckTutorialKeys(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const struct
    {
        const char* entry;
        // Held as a string so that the comparison below and the message work on the text of the
        // constant.
        std::string game;
    } fixed[] = {
        {"story.tutorial-suffix", Game::Story::kTutorialCompletionSuffix},
        {"story.tutorial-negation", Game::Story::kTutorialNegationMarker},
        {"story.tutorial-loading-scene", Game::FrontEnd::SceneLoader::kLoadingSceneName},
    };
    for (const auto& f : fixed)
        if (const std::string recorded = manifest.Text(f.entry); recorded != f.game)
            writer.Fail(std::string("the tutorial's ") + f.entry + " is \"" + f.game + "\", the manifest records \"" + recorded + "\"");
    CheckKeyList(writer, "story.tutorial-key", "the tutorial's sheet", Game::Story::kTutorialSheetKeys);
    CheckKeyList(writer, "story.tutorial-hub-key", "the hub lessons' sheet", Game::Story::kHubSheetKeys);
}
// Returns false with the failure noted when three numbers cannot be read, as with "0 1.5". The
// offset may then be partly filled, so callers go by the result and not by its value.
bool ReadLessonOffset(GameContentWriter& writer, const char* entry, NuvroEngine::Vector3& offset)
{
    const std::string text = writer.Manifest().Text(entry);
    std::istringstream fields(text);
    if (fields >> offset.x >> offset.y >> offset.z)
        return true;
    writer.Fail(std::string("the manifest's ") + entry + " \"" + text + "\" is not \"<x> <y> <z>\"");
    return false;
}

// Maps the class name in a story.lesson entry to its script class by exact match, or null, which
// WriteLessonSteps reports as a malformed entry. A new lesson needs a row here, a branch in
// PlaceLessonOffsets if it takes offsets, and a place in IsHubLesson if it uses the figure or
// display offset.
ScriptRuntime::Class* LessonClass(const std::string& name)
{
    using namespace Game::Story;
    const struct
    {
        const char* name;
        ScriptRuntime::Class* klass;
    } classes[] = {
        {"FirstBattleLessons", ScriptRuntime::ClassOf<FirstBattleLessons>()},   {"MapToHubLesson", ScriptRuntime::ClassOf<MapToHubLesson>()},
        {"PvpItemLesson", ScriptRuntime::ClassOf<PvpItemLesson>()},             {"SpecialMeterLesson", ScriptRuntime::ClassOf<SpecialMeterLesson>()},
        {"SpecialTapLesson", ScriptRuntime::ClassOf<SpecialTapLesson>()},       {"TeamPickConfirmLesson", ScriptRuntime::ClassOf<TeamPickConfirmLesson>()},
        {"TeamPickPairLesson", ScriptRuntime::ClassOf<TeamPickPairLesson>()},   {"HubGiftPointerLesson", ScriptRuntime::ClassOf<HubGiftPointerLesson>()},
        {"HubSlotPointerLesson", ScriptRuntime::ClassOf<HubSlotPointerLesson>()}, {"LoadoutAbilityLesson", ScriptRuntime::ClassOf<LoadoutAbilityLesson>()},
        {"ChargeBarLesson", ScriptRuntime::ClassOf<ChargeBarLesson>()},         {"AbilityResultLesson", ScriptRuntime::ClassOf<AbilityResultLesson>()},
        {"PickupTapLesson", ScriptRuntime::ClassOf<PickupTapLesson>()},         {"BattleWalkthroughLesson", ScriptRuntime::ClassOf<BattleWalkthroughLesson>()},
        {"SwapLesson", ScriptRuntime::ClassOf<SwapLesson>()},                   {"HubButtonGuideLesson", ScriptRuntime::ClassOf<HubButtonGuideLesson>()},
        {"HubButtonPointerLesson", ScriptRuntime::ClassOf<HubButtonPointerLesson>()}, {"MapMenuLesson", ScriptRuntime::ClassOf<MapMenuLesson>()},
    };
    for (const auto& c : classes)
        if (name == c.name)
            return c.klass;
    return nullptr;
}

// The offsets of the hub lessons and of the map menu's lesson, each group read once the
// first lesson of it needs them.
struct LessonOffsets
{
    // The hub button and gate offsets are read by WriteLessonSteps before its loop, for all
    // lessons; the figure and display offsets are filled only by ReadHubOffsets.
    NuvroEngine::Vector3 hubButton{}, gate{}, figure{}, display{};
    NuvroEngine::Vector3 menuOpenButton{}, menuPanel{}, menuDetail{};
    // The first flag says the group has been tried, the second whether it parsed. Keeping both
    // lets a later call repeat a bad result without reading again or noting the same failure
    // twice.
    bool hubRead = false, hubFine = false;
    bool menuRead = false, menuFine = false;
};

// Reads the three menu offsets on the first call and afterwards answers from the stored result.
// The chain stops at the first offset that does not parse, so that one alone is noted and those
// after it stay unread.
bool ReadMenuOffsets(GameContentWriter& writer, LessonOffsets& offsets)
{
    if (!offsets.menuRead)
    {
        offsets.menuRead = true;
        offsets.menuFine = ReadLessonOffset(writer, "story.lesson-menu-button-offset", offsets.menuOpenButton) &&
                           ReadLessonOffset(writer, "story.lesson-menu-panel-offset", offsets.menuPanel) &&
                           ReadLessonOffset(writer, "story.lesson-menu-detail-offset", offsets.menuDetail);
    }
    return offsets.menuFine;
}

// Works as ReadMenuOffsets does, for the figure and display offsets. The two are read as a group,
// so a manifest with any hub lesson needs both entries, even when that lesson uses just the figure
// offset.
bool ReadHubOffsets(GameContentWriter& writer, LessonOffsets& offsets)
{
    if (!offsets.hubRead)
    {
        offsets.hubRead = true;
        offsets.hubFine = ReadLessonOffset(writer, "story.lesson-figure-offset", offsets.figure) &&
                          ReadLessonOffset(writer, "story.lesson-display-offset", offsets.display);
    }
    return offsets.hubFine;
}

// Has to name each class to which PlaceLessonOffsets gives the figure or display offset. One left
// out would be written with unread offsets and no failure, because nothing else triggers
// ReadHubOffsets.
bool IsHubLesson(const std::string& className)
{
    return className == "HubGiftPointerLesson" || className == "HubSlotPointerLesson" || className == "LoadoutAbilityLesson";
}

// Gives the step the offsets of its class.
void PlaceLessonOffsets(Game::Story::TutorialStep* step, const LessonOffsets& offsets)
{
    using namespace Game::Story;
    // The tests are separate ifs, not a chain, and dynamic_cast also accepts derived classes, so a
    // step receives the offsets of each type it is. A step that matches none is left as it was
    // made.
    if (auto* bundle = dynamic_cast<FirstBattleLessons*>(step))
    {
        bundle->HubButtonOffset = offsets.hubButton;
        bundle->GateOffset = offsets.gate;
    }
    if (auto* lesson = dynamic_cast<MapToHubLesson*>(step))
    {
        lesson->HubButtonOffset = offsets.hubButton;
        lesson->GateOffset = offsets.gate;
    }
    // The field names differ from those of the offsets here: on this step MapOffset takes the hub
    // button's offset and HubOffset takes the figure's.
    if (auto* gift = dynamic_cast<HubGiftPointerLesson*>(step))
    {
        gift->MapOffset = offsets.hubButton;
        gift->HubOffset = offsets.figure;
        gift->DisplayOffset = offsets.display;
    }
    if (auto* slot = dynamic_cast<HubSlotPointerLesson*>(step))
        slot->HubOffset = offsets.figure;
    if (auto* ability = dynamic_cast<LoadoutAbilityLesson*>(step))
    {
        ability->HubButtonOffset = offsets.hubButton;
        ability->FigureOffset = offsets.figure;
    }
    // This type has no row in LessonClass, so it matches only steps whose class derives from it.
    if (auto* hubButton = dynamic_cast<HubButtonMapLesson*>(step))
        hubButton->PointerOffset = offsets.hubButton;
    if (auto* menu = dynamic_cast<MapMenuLesson*>(step))
    {
        menu->OpenButtonOffset = offsets.menuOpenButton;
        menu->MenuPanelOffset = offsets.menuPanel;
        menu->DetailPanelOffset = offsets.menuDetail;
    }
}

// Goes through the lessons in manifest order, and that order matters: a lesson may need only the
// completion of lessons listed above it.
void WriteLessonSteps(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    if (!manifest.Has("story.lesson"))
        return;
    LessonOffsets offsets;
    // The unlocks a lesson may ask for so far. It starts with the two figure levels and grows by
    // one completion key per accepted entry.
    std::vector<std::string> known = {Game::Figures::PlayerData::kFigureLevel5Key, Game::Figures::PlayerData::kFigureLevel10Key};
    // Read once for all lessons, whether or not a listed one uses them. If either is bad, no
    // lesson is written.
    if (!ReadLessonOffset(writer, "story.lesson-hub-button-offset", offsets.hubButton) || !ReadLessonOffset(writer, "story.lesson-gate-offset", offsets.gate))
        return;
    for (const std::string& entry : manifest.List("story.lesson"))
    {
        std::istringstream fields(entry);
        std::string className, path, scenes, unlocks, extra;
        ScriptRuntime::Class* klass = nullptr;
        // Three fields are required and the class must be known. A fourth field is taken as the
        // unlocks and a fifth refuses the entry; without a fourth, unlocks stays empty and the
        // lesson needs none.
        if (!(fields >> className >> path >> scenes) || (klass = LessonClass(className)) == nullptr || (fields >> unlocks && fields >> extra))
        {
            writer.Fail("the manifest's story.lesson \"" + entry + "\" is not \"<lesson class> <path> <scenes> [<unlocks>]\"");
            continue;
        }
        // The id is what follows the last slash: "Lessons/Swap" gives "Swap". Without a slash,
        // npos + 1 wraps to 0 and the whole path is the id. The completion key is built from it,
        // so moving an asset to another folder keeps the key but renaming it does not.
        const std::string id = path.substr(path.rfind('/') + 1);
        std::vector<std::string> keys;
        std::istringstream unlockNames(unlocks);
        for (std::string key; std::getline(unlockNames, key, ',');)
        {
            // The negation marker is removed only for the lookup, since a lesson may also ask that
            // an unlock be absent. The key stored on the step keeps its marker.
            std::string plain = key;
            if (const size_t marker = plain.find(Game::Story::kTutorialNegationMarker); marker != std::string::npos)
                plain.erase(marker, std::string(Game::Story::kTutorialNegationMarker).size());
            if (std::find(known.begin(), known.end(), plain) == known.end())
                writer.Fail("the lesson " + id + " needs the unlock " + plain + ", which no earlier lesson and no figure level adds");
            keys.push_back(key);
        }
        // Added after the lesson's own unlocks are checked, so a lesson cannot name its own
        // completion, negated or not. It is added before the asset is made, so a lesson without an
        // asset does not cause further failures in those that need it.
        known.push_back(id + Game::Story::kTutorialCompletionSuffix);
        // The offsets are shared by the lessons of the group, so a bad one ends the writing of
        // lessons here, where a malformed entry only skips itself. Lessons already written stay
        // with the writer.
        if (IsHubLesson(className) && !ReadHubOffsets(writer, offsets))
            return;
        if (className == "MapMenuLesson" && !ReadMenuOffsets(writer, offsets))
            return;
        // The cast is unchecked and relies on LessonClass: each class in its table has to derive
        // from TutorialStep.
        Ref<Game::Story::TutorialStep> step(static_cast<Game::Story::TutorialStep*>(writer.NewAssetOfClass(klass, path)));
        if (step.Get() == nullptr)
            continue;
        step->Id = System::String::New(id);
        std::istringstream names(scenes);
        for (std::string scene; std::getline(names, scene, ',');)
            step->Scenes->Add(System::String::New(scene));
        // Set even when the lesson needs nothing, as an array of length 0.
        step->RequiredUnlocks = ScriptRuntime::NewArray<Ref<System::String>>(static_cast<int64_t>(keys.size()));
        for (size_t i = 0; i < keys.size(); ++i)
            (*step->RequiredUnlocks)[static_cast<int64_t>(i)] = System::String::New(keys[i]);
        PlaceLessonOffsets(step.Get(), offsets);
    }
}

// Every key of the tutorial's sheet but its two unlock keys, and every prompt of the
// lessons, has its English text, once the bundle has the sheet at all.
void CheckTutorialTexts(GameContentWriter& writer)
{
    using namespace Game::Story;
    ContentManifest& manifest = writer.Manifest();
    if (!manifest.Has("localization.table"))
        return;
    const std::vector<std::string> tables = manifest.List("localization.table");
    // The texts are checked only when the sheet itself is among the localization tables, so a
    // bundle that leaves it out passes.
    if (std::find(tables.begin(), tables.end(), kTutorialSheet) == tables.end())
        return;
    std::vector<std::string> keys;
    for (const char* key : kTutorialSheetKeys)
        if (std::string(key) != HubButtonSceneHint::kPressedKey && std::string(key) != HubButtonCaptionHint::kDoneKey)
            keys.push_back(key);
    keys.insert(keys.end(), kHubSheetKeys.begin(), kHubSheetKeys.end());
    // The lessons' prompts are listed by hand. A lesson that shows a new text needs its key here,
    // or a missing English line for it goes unreported.
    for (const char* prompt : {MapToHubLesson::kHubButtonPromptKey, MapToHubLesson::kGatePromptKey, MapToHubLesson::kItemCellPromptKey,
                               MapToHubLesson::kEquipPromptKey, MapToHubLesson::kLastItemPromptKey, PvpItemLesson::kSlotPromptKey,
                               PvpItemLesson::kItemPromptKey, SpecialMeterLesson::kPromptKey, SpecialTapLesson::kPromptKey,
                               TeamPickPairLesson::kSelectLabelKey, TeamPickPairLesson::kEntryLabelKey, kChargeFirstTextKey, kChargeSecondTextKey,
                               AbilityResultLesson::kFirstTextKey, AbilityResultLesson::kSecondTextKey, PickupTapLesson::kTextKey,
                               BattleWalkthroughLesson::kInfoTextKey, BattleWalkthroughLesson::kDragTextKey, BattleWalkthroughLesson::kBonusTextKey,
                               SwapLesson::kSwapTextKey, SwapLesson::kMeterTextKey, ShopTapHint::kLabelKey})
        keys.push_back(prompt);
    // Localization lines read "<language> <sheet> <key> <text>". For a sheet named "Sheet" the
    // prefix is "EN Sheet ", 9 characters; in "EN Sheet Swap Tap here" the next space is at 13, so
    // 13 - 9 = 4 characters give the key "Swap". The prefix's closing space keeps out sheets whose
    // names merely begin with this one's.
    const std::string prefix = std::string("EN ") + kTutorialSheet + " ";
    std::vector<std::string> written;
    for (const std::string& line : manifest.Has("localization.text") ? manifest.List("localization.text") : std::vector<std::string>())
        if (line.rfind(prefix, 0) == 0)
            written.push_back(line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size()));
    // Each key without a line is its own failure, so one run lists all the texts still to be
    // written.
    for (const std::string& key : keys)
        if (std::find(written.begin(), written.end(), key) == written.end())
            writer.Fail("the tutorial's text " + key + " has no English line in the " + kTutorialSheet + " table");
}
} // namespace

// The functions report through the writer and return nothing, so a failure in one does not keep
// the next from running, and one run gathers the failures of all. The first four create assets;
// the three checks after them only compare the manifest with the game's constants.
void WriteStoryContent(GameContentWriter& writer)
{
    WriteLessonSteps(writer);
    WriteGreeting(writer);
    WriteAvatarConversation(writer);
    WriteConversations(writer);
    CheckStepKeys(writer);
    CheckTutorialKeys(writer);
    CheckTutorialTexts(writer);
}

// The avatar choice scene the opening loads after its battle. Its root holds the picker,
// the intro's animator (one clip whose event, near its end, opens the options) and the
// relay of its events; under it the five option buttons, the three language objects and
// the selection panel (switched off; its window holds the panel's animator of a closed,
// an opening and a closing state, the character's name, its picture and the confirm, back
// and close buttons), and a second close button outside the panel. Each button takes
// touches in a rectangle of the default device's screen (1125 x 2436 pixels): the options
// in rows from the top, confirm and back side by side at the bottom, the panel's close
// button above them and the outer one along the top edge. The characters' voices are
// silent clips.
//
// Manifest lines: story.opening-next-scene (the scene's name); collection.avatar-pictures
// "<path> <texture name> <size in pixels>" (the panel's pictures, one a kind);
// collection.avatar-voice "<kind> <idle clip> <selection clip>..." (one a character).

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Collection/AvatarPicker.h"
#include "Tools/NuvroPack/GameContent/BattleRosterContent.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using Game::Collection::AvatarPicker;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

constexpr const char* kIntroControllerPath = "AvatarChoice/Intro";
constexpr const char* kIntroClipPath = "AvatarChoice/Clips/Intro";
constexpr const char* kPanelControllerPath = "AvatarChoice/Panel";
constexpr const char* kIntroRelayMethod = "ForwardEvent";
constexpr const char* kPanelClosedState = "Closed";
constexpr float kPickerIntroSeconds = 1.0f;
constexpr float kPickerIntroMarkerTime = 0.9f;
constexpr float kPanelOpenSeconds = 0.5f;
constexpr float kPanelCloseSeconds = 0.3f;
constexpr float kPickerOptionTop = 2136.0f;
constexpr float kPickerRowHeight = 300.0f;

Ref<Sprite2DToolkit::UIItemComponent> AddPickerButton(const Ref<GameObject>& parent, const std::string& name, NuvroEngine::Vector2 corner, NuvroEngine::Vector2 size)
{
    Ref<GameObject> object = GameContentWriter::NewChild(parent, name);
    Ref<Sprite2DToolkit::UIItemComponent> item = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
    if (item == nullptr || object->AddComponent<Sprite2DToolkit::SpriteComponent>() == nullptr)
        return nullptr;
    item->m_HitCorner = corner;
    item->m_HitSize = size;
    return item;
}

// The voices: "<kind> <idle clip> <selection clip>..." a line, each kind once.
bool AddPickerVoices(GameContentWriter& writer, const Ref<AvatarPicker>& picker)
{
    const std::vector<std::string> lines = writer.Manifest().List("collection.avatar-voice");
    picker->VoiceEntries = ScriptRuntime::NewArray<AvatarPicker::VoiceEntryRef>(static_cast<int32_t>(lines.size()));
    std::vector<int32_t> kinds;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::istringstream fields(lines[i]);
        int32_t kind = 0;
        std::string idle;
        std::vector<std::string> selection;
        fields >> kind >> idle;
        for (std::string clip; fields >> clip;)
            selection.push_back(clip);
        if (Game::Collection::AvatarKindName(kind).empty() || idle.empty() || selection.empty() ||
            std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
        {
            writer.Fail("the manifest's collection.avatar-voice \"" + lines[i] + "\" is not \"<kind> <idle clip> <selection clip>...\" of a kind not given before");
            return false;
        }
        kinds.push_back(kind);
        AvatarPicker::VoiceEntryRef entry = ScriptRuntime::New<Game::Collection::AvatarVoiceEntry>();
        entry->kind = kind;
        entry->idleClip = writer.NewSilentAudioClip(idle);
        entry->selectionClips = ScriptRuntime::NewArray<Ref<NuvroEngine::AudioClip>>(static_cast<int32_t>(selection.size()));
        for (size_t j = 0; j < selection.size(); ++j)
            (*entry->selectionClips)[static_cast<int32_t>(j)] = writer.NewSilentAudioClip(selection[j]);
        if (entry->idleClip == nullptr)
            return false;
        (*picker->VoiceEntries)[static_cast<int32_t>(i)] = entry;
    }
    // The picker draws its next idle line from the others: it needs two characters.
    if (kinds.size() < 2)
    {
        writer.Fail("the manifest's collection.avatar-voice gives fewer than two characters");
        return false;
    }
    return true;
}
} // namespace

void WriteAvatarPickerContent(GameContentWriter& writer)
{
    const std::string sceneName = writer.Manifest().Text("story.opening-next-scene");
    std::vector<std::string> pictures;
    Ref<GameObject> root = writer.NewScene(sceneName);
    if (root == nullptr)
        return;
    Ref<AvatarPicker> picker = root->AddComponent<AvatarPicker>();
    if (picker == nullptr)
        return writer.Fail("the scene " + sceneName + " lacks its avatar picker");
    for (const auto& kind : Game::Collection::kAvatarKinds)
    {
        Ref<System::String> name;
        if (picker->OptionSpriteNames == nullptr || !picker->OptionSpriteNames->TryGetValue(static_cast<int32_t>(kind), &name))
            return writer.Fail("the avatar picker names no picture for the kind " + std::to_string(static_cast<int32_t>(kind)));
        pictures.push_back(System::String::Utf8Of(name));
    }
    const std::string pictureCollection = WriteNamedSpriteCollection(writer, "collection.avatar-pictures", pictures);
    if (pictureCollection.empty())
        return;

    Ref<NuvroEngine::AnimationClip> intro = writer.NewAnimationClip(kIntroClipPath, kPickerIntroSeconds, false, {{kPickerIntroMarkerTime, kIntroRelayMethod, AvatarPicker::kIntroMarker}});
    Ref<NuvroEngine::RuntimeAnimatorController> introController =
        intro != nullptr ? writer.NewAnimatorController(kIntroControllerPath, {{"Intro", kPickerIntroSeconds, "", intro}}) : nullptr;
    Ref<NuvroEngine::RuntimeAnimatorController> panelController = writer.NewAnimatorController(
        kPanelControllerPath, {{kPanelClosedState, kPanelCloseSeconds, ""}, {AvatarPicker::kOpenState, kPanelOpenSeconds, ""}, {AvatarPicker::kCloseState, kPanelCloseSeconds, ""}});
    Ref<NuvroEngine::Animator> introAnimator = root->AddComponent<NuvroEngine::Animator>();
    picker->introEvents = root->AddComponent<Game::Core::AnimatorHelper>();
    if (introController == nullptr || panelController == nullptr || introAnimator == nullptr || picker->introEvents == nullptr)
        return writer.Fail("the scene " + sceneName + " lacks the picker's intro animator or its relay");
    introAnimator->set_runtimeAnimatorController(introController);

    picker->optionButtons = ScriptRuntime::NewArray<AvatarPicker::ButtonRef>(static_cast<int32_t>(Game::Collection::kAvatarKinds.size()));
    for (int32_t i = 0; i < picker->optionButtons->Length(); ++i)
    {
        const float bottom = kPickerOptionTop - kPickerRowHeight * static_cast<float>(i + 1);
        (*picker->optionButtons)[i] =
            AddPickerButton(root, "Option" + std::to_string(i + 1), NuvroEngine::Vector2{262.0f, bottom}, NuvroEngine::Vector2{600.0f, kPickerRowHeight});
        if ((*picker->optionButtons)[i] == nullptr)
            return writer.Fail("the scene " + sceneName + " lacks an option button");
    }
    picker->languageObjects = ScriptRuntime::NewArray<Ref<GameObject>>(3);
    for (int32_t i = 0; i < 3; ++i)
        (*picker->languageObjects)[i] = GameContentWriter::NewChild(root, "Language" + std::to_string(i + 1));

    picker->selectionPanel = GameContentWriter::NewChild(root, "Panel");
    Ref<GameObject> window = GameContentWriter::NewChild(picker->selectionPanel, "Window");
    Ref<NuvroEngine::Animator> panelAnimator = window->AddComponent<NuvroEngine::Animator>();
    picker->panelName = GameContentWriter::NewChild(window, "Name")->AddComponent<RichText::RichTextBase>();
    picker->panelPicture = GameContentWriter::NewChild(window, "Picture")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    picker->confirmButton = AddPickerButton(window, "Confirm", NuvroEngine::Vector2{0.0f, 0.0f}, NuvroEngine::Vector2{560.0f, kPickerRowHeight});
    picker->backButton = AddPickerButton(window, "Back", NuvroEngine::Vector2{565.0f, 0.0f}, NuvroEngine::Vector2{560.0f, kPickerRowHeight});
    picker->closeButton = AddPickerButton(window, "Close", NuvroEngine::Vector2{0.0f, kPickerRowHeight + 10.0f}, NuvroEngine::Vector2{1125.0f, kPickerRowHeight - 10.0f});
    picker->secondCloseButton = AddPickerButton(root, "CloseOutside", NuvroEngine::Vector2{0.0f, kPickerOptionTop + 4.0f}, NuvroEngine::Vector2{1125.0f, 2436.0f - kPickerOptionTop - 4.0f});
    if (panelAnimator == nullptr || picker->panelName == nullptr || picker->panelPicture == nullptr || picker->confirmButton == nullptr ||
        picker->backButton == nullptr || picker->closeButton == nullptr || picker->secondCloseButton == nullptr)
        return writer.Fail("the scene " + sceneName + " lacks a part of the selection panel");
    panelAnimator->set_runtimeAnimatorController(panelController);
    picker->panelPicture->m_CollectionPath = System::String::New(pictureCollection);
    picker->selectionPanel->SetActive(false);
    AddPickerVoices(writer, picker);
}

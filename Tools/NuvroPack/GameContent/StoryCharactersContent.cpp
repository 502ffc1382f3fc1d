// The character definitions the dialogue screen and the map's characters read, as one list
// at the list's resource path, in id order: each with its id and id text, its portraits on a
// sprite collection of its own (the left and right poses "<id text>L" and "<id text>R" and
// one face record "<id text>FaceL", "<id text>FaceR", each sprite one pixel of the
// collection's texture), the model the map shows for it ("-" for none), the style of its
// speech boxes (face and outline colours, box sprite) and the kinds of the options it
// offers, each an item of that kind. A model is a pooled prefab: the model component on the
// root with the animator the character plays its tap on, the box that sizes the
// character's tap area, the "Label" with the front end's name label and the mission-offer
// "Indicator", switched off until the character shows it.
//
// Manifest lines: story.character "<id> <id text> <portrait collection path> <model prefab
// path or -> <box sprite> <face r,g,b> <outline r,g,b> <option kind>[,<option kind>...]",
// one per character with ascending ids, colours in 0 to 255; story.character-model-controller
// (path) and story.character-model-state "<name> <seconds> [<next state>]", the first the
// default, among them the tap's state; story.dialogue-box-collection "<path> <texture name>
// <size in pixels>" (the collection the speech boxes draw from: each box sprite the lines
// name and its tail, the box sprite's name with its box part replaced by the tail part).

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "Game/FrontEnd/Views/MenuPanel.h"
#include "Game/Map/MapCharacterModel.h"
#include "Game/Story/Dialogue/CharacterDefinitionList.h"
#include "Game/Story/Dialogue/DialogueBox.h"
#include "Game/Story/Dialogue/OptionBubble.h"
#include "Game/Story/Map/MapCharacter.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"
#include "Tools/NuvroPack/GameContent/BattleRosterContent.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using Game::Story::CharacterDefinition;
using ScriptRuntime::Ref;

constexpr const char* kNoModel = "-";
constexpr NuvroEngine::Vector3 kModelLabelPosition{0.0f, 1.3f, 0.0f};
constexpr NuvroEngine::Vector3 kModelIndicatorPosition{0.0f, 1.6f, 0.0f};

// Comma-separated integers within [low, high], exactly count of them when count > 0.
bool ParseNumbers(const std::string& text, int32_t low, int32_t high, size_t count, std::vector<int32_t>& numbers)
{
    numbers.clear();
    std::istringstream fields(text);
    std::string part;
    while (std::getline(fields, part, ','))
    {
        size_t used = 0;
        int32_t value = 0;
        try
        {
            value = std::stoi(part, &used);
        }
        catch (...)
        {
            return false;
        }
        if (used != part.size() || value < low || value > high)
            return false;
        numbers.push_back(value);
    }
    return !numbers.empty() && (count == 0 || numbers.size() == count);
}

NuvroEngine::Color ColourOf(const std::vector<int32_t>& rgb)
{
    return NuvroEngine::Color{rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f};
}

void WritePortraits(GameContentWriter& writer, const std::string& path, const std::string& idText)
{
    Ref<Sprite2DToolkit::SpriteCollectionAsset> collection = writer.NewAsset<Sprite2DToolkit::SpriteCollectionAsset>(path);
    if (collection == nullptr)
        return;
    collection->TextureNames = ScriptRuntime::NewArray<Ref<System::String>>(1);
    (*collection->TextureNames)[0] = System::String::New(idText + "Portrait");
    const std::string names[] = {idText + "L", idText + "R", idText + "FaceL", idText + "FaceR"};
    collection->Sprites = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::SpriteCollectionAssetSprite>>(static_cast<int32_t>(std::size(names)));
    for (size_t i = 0; i < std::size(names); ++i)
    {
        Ref<Sprite2DToolkit::SpriteCollectionAssetSprite> sprite = ScriptRuntime::New<Sprite2DToolkit::SpriteCollectionAssetSprite>();
        sprite->Name = System::String::New(names[i]);
        sprite->Texture = 0;
        sprite->U = 0.0f;
        sprite->V = 0.0f;
        sprite->Width = 1.0f;
        sprite->Height = 1.0f;
        sprite->PixelWidth = 1.0f;
        sprite->PixelHeight = 1.0f;
        (*collection->Sprites)[static_cast<int32_t>(i)] = sprite;
    }
}

struct CharacterLine
{
    int32_t id = -1;
    std::string idText;
    std::string collection;
    std::string model;
    std::string boxSprite;
    std::vector<int32_t> face;
    std::vector<int32_t> outline;
    std::vector<int32_t> optionKinds;
};

// Every line read, or false with the failure noted at the first that does not parse or
// whose id does not rise above the one before.
bool ReadCharacters(GameContentWriter& writer, std::vector<CharacterLine>& characters)
{
    int32_t lastId = -1;
    for (const std::string& line : writer.Manifest().List("story.character"))
    {
        std::istringstream fields(line);
        CharacterLine character;
        std::string face, outline, kinds, extra;
        if (!(fields >> character.id >> character.idText >> character.collection >> character.model >> character.boxSprite >> face >> outline >> kinds) ||
            fields >> extra || character.id < 0 || !ParseNumbers(face, 0, 255, 3, character.face) || !ParseNumbers(outline, 0, 255, 3, character.outline) ||
            !ParseNumbers(kinds, 0, Game::Story::OptionBubble::kKindCount - 1, 0, character.optionKinds))
        {
            writer.Fail("the manifest's story.character \"" + line +
                        "\" is not \"<id> <id text> <portrait collection path> <model prefab path or -> <box sprite> <face r,g,b> <outline r,g,b> "
                        "<option kind>[,...]\"");
            return false;
        }
        if (character.model == kNoModel)
            character.model.clear();
        if (character.id <= lastId)
        {
            writer.Fail("the manifest's story.character ids must rise: " + std::to_string(character.id) + " follows " + std::to_string(lastId));
            return false;
        }
        lastId = character.id;
        characters.push_back(character);
    }
    return true;
}

Ref<CharacterDefinition> MakeDefinition(const CharacterLine& character)
{
    const std::string& idText = character.idText;
    Ref<CharacterDefinition> definition = ScriptRuntime::New<CharacterDefinition>();
    definition->id = character.id;
    definition->idText = System::String::New(idText);
    definition->spriteCollectionPath = System::String::New(character.collection);
    definition->leftPose = System::String::New(idText + "L");
    definition->rightPose = System::String::New(idText + "R");
    definition->faces = ScriptRuntime::New<Game::Story::RecordList<Game::Story::CharacterFace>>();
    Ref<Game::Story::CharacterFace> firstFace = ScriptRuntime::New<Game::Story::CharacterFace>();
    firstFace->leftFace = System::String::New(idText + "FaceL");
    firstFace->rightFace = System::String::New(idText + "FaceR");
    definition->faces->Add(firstFace);
    definition->boxFaceColour = ColourOf(character.face);
    definition->boxOutlineColour = ColourOf(character.outline);
    definition->boxSprite = System::String::New(character.boxSprite);
    definition->modelPath = System::String::New(character.model);
    definition->groups = ScriptRuntime::New<Game::Story::RecordList<System::String>>();
    definition->options = ScriptRuntime::NewArray<Ref<Game::Story::DialogueItem>>(static_cast<int32_t>(character.optionKinds.size()));
    for (size_t i = 0; i < character.optionKinds.size(); ++i)
        (*definition->options)[static_cast<int32_t>(i)] = Game::Story::DialogueItem::Create(character.optionKinds[i]);
    return definition;
}

// The models' controller with the manifest's states; none, with the failure noted, when a
// line does not parse or the tap's state is missing.
Ref<NuvroEngine::RuntimeAnimatorController> WriteModelController(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text("story.character-model-controller");
    std::vector<GameContentWriter::AnimatorState> states;
    bool tapped = false;
    for (const std::string& line : manifest.List("story.character-model-state"))
    {
        std::istringstream fields(line);
        GameContentWriter::AnimatorState state;
        std::string extra;
        if (!(fields >> state.name >> state.seconds) || (fields >> state.next && fields >> extra))
        {
            writer.Fail("the manifest's story.character-model-state \"" + line + "\" is not \"<name> <seconds> [<next state>]\"");
            return nullptr;
        }
        tapped = tapped || state.name == Game::Story::MapCharacter::kTappedState;
        states.push_back(state);
    }
    if (!tapped)
    {
        writer.Fail(std::string("a map character plays the state ") + Game::Story::MapCharacter::kTappedState +
                    " on its model, which story.character-model-state does not list");
        return nullptr;
    }
    return writer.NewAnimatorController(path, states);
}

void WriteModel(GameContentWriter& writer, const CharacterLine& character, const Ref<NuvroEngine::RuntimeAnimatorController>& controller)
{
    Ref<NuvroEngine::GameObject> root = writer.NewPrefab(character.model);
    if (root == nullptr)
        return;
    Ref<Game::Map::MapCharacterModel> model = root->AddComponent<Game::Map::MapCharacterModel>();
    Ref<NuvroEngine::Animator> animator = root->AddComponent<NuvroEngine::Animator>();
    Ref<NuvroEngine::BoxCollider> box = root->AddComponent<NuvroEngine::BoxCollider>();
    if (model == nullptr || animator == nullptr || box == nullptr)
    {
        writer.Fail("the prefab " + character.model + " lacks its model, animator or box");
        return;
    }
    animator->set_runtimeAnimatorController(controller);
    if (!writer.LoadFirst(root.Get(), controller.Get()))
        return;
    model->ModelAnimator = animator;
    // The unit box around the model's feet sizes the character's own tap collider.
    model->Box = box;
    Ref<NuvroEngine::GameObject> label = GameContentWriter::NewChild(root, "Label");
    label->transform()->set_localPosition(kModelLabelPosition);
    model->Label = label->AddComponent<Game::FrontEnd::MenuPanel>();
    if (model->Label == nullptr)
        return writer.Fail("the prefab " + character.model + " lacks its name label");
    model->Label->DefaultText = System::String::New(character.idText);
    model->Label->Text = model->Label->DefaultText;
    model->Indicator = GameContentWriter::NewChild(root, "Indicator");
    model->Indicator->transform()->set_localPosition(kModelIndicatorPosition);
    if (model->Indicator->AddComponent<Sprite2DToolkit::SpriteComponent>() == nullptr)
        return writer.Fail("the prefab " + character.model + " lacks its indicator's sprite");
    model->Indicator->SetActive(false);
}
} // namespace

// The speech boxes' collection: each box sprite of the characters once, with its tail.
void WriteBoxCollection(GameContentWriter& writer, const std::vector<CharacterLine>& characters)
{
    using Game::Story::DialogueBox;
    std::vector<std::string> names;
    for (const CharacterLine& character : characters)
    {
        if (std::find(names.begin(), names.end(), character.boxSprite) != names.end())
            continue;
        names.push_back(character.boxSprite);
        std::string tail = character.boxSprite;
        if (const size_t at = tail.find(DialogueBox::kBackgroundSpritePart); at != std::string::npos)
        {
            tail.replace(at, std::char_traits<char>::length(DialogueBox::kBackgroundSpritePart), DialogueBox::kTailSpritePart);
            names.push_back(tail);
        }
    }
    WriteNamedSpriteCollection(writer, "story.dialogue-box-collection", names);
}

void WriteStoryCharactersContent(GameContentWriter& writer)
{
    std::vector<CharacterLine> characters;
    if (!ReadCharacters(writer, characters))
        return;
    for (const CharacterLine& character : characters)
        WritePortraits(writer, character.collection, character.idText);
    WriteBoxCollection(writer, characters);
    Ref<NuvroEngine::RuntimeAnimatorController> controller = WriteModelController(writer);
    if (controller != nullptr)
        for (const CharacterLine& character : characters)
            if (!character.model.empty())
                WriteModel(writer, character, controller);
    Ref<Game::Story::CharacterDefinitionList> list = writer.NewAsset<Game::Story::CharacterDefinitionList>(Game::Story::CharacterDefinitionList::kResourcePath);
    if (list.Get() == nullptr)
        return;
    for (const CharacterLine& character : characters)
        list->entries->Add(MakeDefinition(character));
}

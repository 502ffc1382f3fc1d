// The daily missions' configuration and the achievements. The daily configuration holds
// the character keys, tags and templates the manifest lists; a template line is "<kind>
// <difficulty> <count min> <count max> <level min> <level max> <coins> <second currency>",
// its reward options the two currency amounts (an amount of 0 gives none). The achievement
// configuration at the registry's path lists "<id> <incremental 0 or 1> <target> <icon>".
// The achievement banner's prefab: the banner behaviour on the root, its panel below with
// the picture, the title and the description.
// The reward pop-up's prefab: the pop-up on the root, its card below (the animator's object,
// playing the card state and then the close state) holding the header, the figure card,
// the currency card and the continue button, and beside the card the variant panel, which
// shows while the card is hidden. The pack screen's prefab: the screen on the root, its
// look (the intro, idle and closing states), the pack (idle, press and open states, the open
// clip hiding it through the relay beside its animator; a quad of the pack texture), the
// counter, the coin counter, the continue button, the charge sound's source and three cards, each with its
// animator, its touch and the anchor its content is placed on; and the cards' contents, one
// prefab per content name, the currency ones showing their amount. The reward screen a
// scene carries: the screen on its own object below the scene's root, its card (hidden
// until a reveal, the animator's object) with the header, the figure card, the currency
// card and the continue button, which tells the screen the card was seen; the card's
// extra and backdrop, the new-figure reveal with its counter, name and close button, the
// two item panels with their animators, the item reward pop-up and the variant panel.
// A battle's victory screen: the screen on the scene's object, its look (the animator's
// object, whose intro clip deals the XP cards, then arms the tap) with the prompts and the
// reward text, and the cards' row. The XP cards' prefabs, one per row: the card on the root
// with its animator (whose clip starts the fill, then hands a level-up on) and the relay of
// the clip's events, its pictures, the type icon of its own collection, the bar, the labels
// and the level-up effect.
// The daily mission's pop-up prefab: the pop-up on the root with its pictures, labels,
// stars and finished marker, and its three buttons taking touches on their squares of the
// screen (close at the top right, accept at the bottom, the reward panel's beside it). On a
// district map, the daily mission's button on the head-up display: a square of the
// display's buttons' look in the top right corner, taking touches through the display's
// camera, with its badge above its corner.

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/Missions/Achievements/AchievementBanner.h"
#include "Game/Map/GameHud.h"
#include "Game/Missions/Achievements/AchievementConfig.h"
#include "Game/Missions/Daily/DailyMissionConfig.h"
#include "Game/Missions/Daily/DailyMissionManager.h"
#include "Game/Missions/Daily/DailyMissionPopup.h"
#include "Game/Missions/Rewards/PackCard.h"
#include "Game/Missions/Rewards/RewardPackScreen.h"
#include "Game/Missions/Rewards/RewardPopup.h"
#include "Game/Missions/Rewards/RewardScreenBehaviour.h"
#include "Game/Missions/Results/FigureXpCard.h"
#include "Game/Missions/Results/LevelUpDisplay.h"
#include "Game/Missions/Results/VictoryScreenBehaviour.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "Tools/NuvroPack/GameContent/BattleRosterContent.h"
#include "Tools/NuvroPack/GameContent/ContentLook.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"
#include "Tools/NuvroPack/GameContent/MissionsContent.h"

namespace
{
using ScriptRuntime::Ref;

void AddKeys(ContentManifest& manifest, const std::string& key, Game::Missions::Daily::DailyMissionConfig::StringList& into)
{
    std::istringstream words(manifest.Text(key));
    for (std::string word; words >> word;)
        into.Add(System::String::New(word));
}

Ref<Game::Missions::DailyRewardOption> Currency(int32_t currency, int32_t amount)
{
    Ref<Game::Missions::DailyRewardOption> option = ScriptRuntime::New<Game::Missions::DailyRewardOption>();
    option->rewardType = Game::Missions::DailyRewardOption::kCurrency;
    option->currency = currency;
    option->amount = amount;
    option->itemId = -1;
    return option;
}

void WriteDailyMissionConfig(GameContentWriter& writer)
{
    using Game::Missions::Daily::DailyMissionConfig;
    ContentManifest& manifest = writer.Manifest();
    Ref<DailyMissionConfig> config = writer.NewAsset<DailyMissionConfig>(Game::Missions::Daily::DailyMissionManager::kConfigPath);
    if (config.Get() == nullptr)
        return;
    AddKeys(manifest, "missions.daily-characters", *config->characterPool0.Get());
    AddKeys(manifest, "missions.daily-figure-tags", *config->figureTags.Get());
    AddKeys(manifest, "missions.daily-opponent-tags", *config->opponentTags.Get());
    config->excludedFigureIds = ScriptRuntime::New<DailyMissionConfig::IntList>();
    for (const std::string& line : manifest.List("missions.daily-template"))
    {
        std::istringstream fields(line);
        Ref<Game::Missions::DailyMissionTemplate> made = ScriptRuntime::New<Game::Missions::DailyMissionTemplate>();
        made->opponentSettings = ScriptRuntime::New<Game::Missions::DailyOpponentSettings>();
        int32_t coins = 0;
        int32_t second = 0;
        if (!(fields >> made->kind >> made->difficulty >> made->countRange.Min >> made->countRange.Max >> made->opponentSettings->levelRange.Min >>
              made->opponentSettings->levelRange.Max >> coins >> second) ||
            !(fields >> std::ws).eof())
        {
            writer.Fail("missions.daily-template \"" + line + "\" is not \"<kind> <difficulty> <count min> <count max> <level min> <level max> <coins> <second currency>\"");
            continue;
        }
        made->rewardOptions = ScriptRuntime::NewArray<Ref<Game::Missions::DailyRewardOption>>(2);
        (*made->rewardOptions)[0] = Currency(0, coins);
        (*made->rewardOptions)[1] = Currency(1, second);
        config->templates->Add(made);
    }
}

void WriteAchievementConfig(GameContentWriter& writer)
{
    using Game::Missions::AchievementDefinition;
    ContentManifest& manifest = writer.Manifest();
    Ref<Game::Missions::AchievementConfig> config = writer.NewAsset<Game::Missions::AchievementConfig>(Game::Core::AssetRegistry::kAchievementConfigPath);
    if (config.Get() == nullptr)
        return;
    for (const std::string& line : manifest.List("missions.achievement"))
    {
        std::istringstream fields(line);
        std::string id, icon;
        int32_t incremental = 0;
        int32_t target = 0;
        if (!(fields >> id >> incremental >> target >> icon) || !(fields >> std::ws).eof() || (incremental != 0 && incremental != 1))
        {
            writer.Fail("missions.achievement \"" + line + "\" is not \"<id> <incremental 0 or 1> <target> <icon>\"");
            continue;
        }
        Ref<AchievementDefinition> definition = ScriptRuntime::New<AchievementDefinition>();
        definition->id = System::String::New(id);
        definition->icon = System::String::New(icon);
        definition->incremental = incremental == 1;
        definition->target = target;
        config->entries->Add(definition);
    }
}
void WriteAchievementBannerPrefab(GameContentWriter& writer)
{
    using Game::Missions::AchievementBanner;
    Ref<NuvroEngine::GameObject> root = writer.NewPrefab(AchievementBanner::kPrefabPath);
    if (root == nullptr)
        return;
    Ref<AchievementBanner> banner = root->AddComponent<AchievementBanner>();
    if (banner == nullptr)
    {
        writer.Fail(std::string("the prefab ") + AchievementBanner::kPrefabPath + " lacks its banner behaviour");
        return;
    }
    banner->panel = GameContentWriter::NewChild(root, "Panel");
    banner->iconSprite = GameContentWriter::NewChild(banner->panel, "Icon")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    banner->titleText = GameContentWriter::NewChild(banner->panel, "Title")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
    banner->descriptionText = GameContentWriter::NewChild(banner->panel, "Description")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
    if (banner->iconSprite == nullptr || banner->titleText == nullptr || banner->descriptionText == nullptr)
        writer.Fail(std::string("the prefab ") + AchievementBanner::kPrefabPath + " lacks a component");
}
} // namespace

// The reward presenters' prefabs, in a namespace of their own: the content areas are built
// as one unit, where file-scope helpers of the same name would clash.
namespace MissionsRewardPrefabs
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

// The animator controllers of the reward presenters, and how long their states play.
constexpr const char* kPopupCardController = "Rewards/RewardPopupCardStates";
constexpr const char* kPackScreenController = "Rewards/RewardPackScreenStates";
constexpr const char* kPackController = "Rewards/RewardPackStates";
constexpr const char* kPackCardController = "Rewards/PackCardStates";
constexpr const char* kSceneControllerFolder = "Rewards/";
constexpr const char* kScreenCardController = "RewardScreenCardStates";
constexpr const char* kItemPanelController = "RewardScreenItemPanelStates";
constexpr const char* kItemRewardController = "ItemRewardPopupStates";
constexpr const char* kPackCardIdleState = "CardIdle";
// The method of the animator's relay that hands a clip's event to the screen listening.
constexpr const char* kForwardEvent = "ForwardEvent";
// The pack's open clip, which hides the pack near its end; the pack's look: a quad in a
// material of the manifest's shader showing the pack texture of the pack's type, written
// for each texture variant the screens use.
constexpr const char* kPackOpenClip = "Rewards/PackOpen";
constexpr float kPackHiddenAt = 0.3f;
constexpr const char* kPackMaterial = "Rewards/PackMaterial";
constexpr const char* kPackQuad = "Rewards/PackQuad";
constexpr const char* kPackShaderKey = "missions.pack-shader";
constexpr const char* kPackTextureSuffixes[] = {"", "@2x", "@4x"};
constexpr NuvroEngine::Color32 kNormalPackTexel{90, 170, 255, 255};
constexpr NuvroEngine::Color32 kSpecialPackTexel{255, 214, 51, 255};
constexpr const char* kPackScreenIntroState = "PackScreenIntro";
constexpr float kCardSeconds = 0.4f;
constexpr float kCloseSeconds = 0.3f;
constexpr float kIdleSeconds = 1.0f;
constexpr float kPressSeconds = 1.0f;
// A touch area of the buttons and cards, about their transform.
constexpr NuvroEngine::Vector2 kButtonCorner{-60.0f, -20.0f};
constexpr NuvroEngine::Vector2 kButtonSize{120.0f, 40.0f};
constexpr NuvroEngine::Vector2 kCardCorner{-40.0f, -60.0f};
constexpr NuvroEngine::Vector2 kCardSize{80.0f, 120.0f};
// Where the cards settle once dealt, left to right.
constexpr NuvroEngine::Vector3 kPackCardSlots[] = {{-150.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {150.0f, 0.0f, 0.0f}};
constexpr NuvroEngine::Color kNormalPackColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr NuvroEngine::Color kSpecialPackColour{1.0f, 0.84f, 0.2f, 1.0f};

template<typename T>
Ref<T> NewPart(const Ref<GameObject>& parent, const std::string& name)
{
    const Ref<GameObject> child = GameContentWriter::NewChild(parent, name);
    return child != nullptr ? child->AddComponent<T>() : nullptr;
}

Ref<Sprite2DToolkit::UIItemComponent> NewTouch(const Ref<GameObject>& parent, const std::string& name, NuvroEngine::Vector2 corner, NuvroEngine::Vector2 size)
{
    Ref<Sprite2DToolkit::UIItemComponent> touch = NewPart<Sprite2DToolkit::UIItemComponent>(parent, name);
    if (touch != nullptr)
    {
        touch->m_HitCorner = corner;
        touch->m_HitSize = size;
    }
    return touch;
}

// An animator on the object playing the controller, or null with an error noted.
Ref<NuvroEngine::Animator> AddAnimator(GameContentWriter& writer, const Ref<GameObject>& object, const Ref<NuvroEngine::RuntimeAnimatorController>& controller,
                                       const std::string& prefabPath)
{
    Ref<NuvroEngine::Animator> animator = controller != nullptr ? object->AddComponent<NuvroEngine::Animator>() : nullptr;
    if (animator == nullptr)
    {
        writer.Fail("the prefab " + prefabPath + " lacks an animator");
        return nullptr;
    }
    animator->set_runtimeAnimatorController(controller);
    return animator;
}

void WriteRewardPopupPrefab(GameContentWriter& writer)
{
    using Game::Missions::RewardPopup;
    const std::string path = RewardPopup::kPrefabPath;
    // The card state is the default, so a card spawned for a currency or figure plays in;
    // the close state stays at its end, which ends the card's wait.
    const Ref<NuvroEngine::RuntimeAnimatorController> controller =
        writer.NewAnimatorController(kPopupCardController, {{RewardPopup::kCardState, kCardSeconds, ""}, {RewardPopup::kCloseState, kCloseSeconds, ""}});
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr || controller == nullptr)
        return;
    Ref<RewardPopup> popup = root->AddComponent<RewardPopup>();
    const Ref<GameObject> card = GameContentWriter::NewChild(root, "Card");
    if (popup == nullptr || (popup->animator = AddAnimator(writer, card, controller, path)) == nullptr)
        return;
    popup->headerText = NewPart<Sprite2DToolkit::TextMeshComponent>(card, "Header");
    popup->cardRoot = GameContentWriter::NewChild(card, "Figure");
    popup->figureSprite = NewPart<Sprite2DToolkit::SpriteComponent>(popup->cardRoot, "Picture");
    popup->figureNameText = NewPart<Sprite2DToolkit::TextMeshComponent>(popup->cardRoot, "Name");
    popup->figureLevelText = NewPart<Sprite2DToolkit::TextMeshComponent>(popup->cardRoot, "Level");
    popup->cardAlt = GameContentWriter::NewChild(card, "FigureAlt");
    popup->iconFrame = GameContentWriter::NewChild(card, "Frame");
    popup->currencyGroup = GameContentWriter::NewChild(card, "Currency");
    popup->currencyText = NewPart<Sprite2DToolkit::TextMeshComponent>(popup->currencyGroup, "Amount");
    popup->continueButton = NewTouch(card, "Continue", kButtonCorner, kButtonSize);
    popup->variantPanel = GameContentWriter::NewChild(root, "Variant");
    if (popup->headerText == nullptr || popup->figureSprite == nullptr || popup->figureNameText == nullptr || popup->figureLevelText == nullptr ||
        popup->currencyText == nullptr || popup->continueButton == nullptr)
        writer.Fail("the prefab " + path + " lacks a component");
}

Ref<Game::Missions::PackCard> NewPackCard(GameContentWriter& writer, const Ref<GameObject>& root, int32_t index,
                                          const Ref<NuvroEngine::RuntimeAnimatorController>& controller)
{
    using Game::Missions::PackCard;
    const Ref<GameObject> object = GameContentWriter::NewChild(root, "Card" + std::to_string(index));
    Ref<PackCard> card = object->AddComponent<PackCard>();
    if (card == nullptr || (card->animator = AddAnimator(writer, object, controller, Game::Missions::RewardPackScreen::kPrefabPath)) == nullptr)
        return nullptr;
    card->button = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
    if (card->button == nullptr)
        return nullptr;
    card->button->m_HitCorner = kCardCorner;
    card->button->m_HitSize = kCardSize;
    card->contentAnchor = GameContentWriter::NewChild(object, "Content")->transform();
    return card;
}

// The pack textures of both types for each suffix, and the pack drawn as a quad in its
// material, which starts with the normal texture; the materials the screen retextures, or
// null with an error noted.
Ref<Game::Missions::RewardPackScreen::MaterialArray> WritePackLook(GameContentWriter& writer, const Ref<GameObject>& pack)
{
    using Game::Missions::RewardPackScreen;
    Ref<NuvroEngine::Texture2D> normal;
    for (const char* suffix : kPackTextureSuffixes)
    {
        const Ref<NuvroEngine::Texture2D> made = writer.NewTexture(RewardPackScreen::kNormalPackTexturePath + std::string(suffix), 2, 2,
                                                                   std::vector<NuvroEngine::Color32>(4, kNormalPackTexel));
        if (made == nullptr ||
            writer.NewTexture(RewardPackScreen::kSpecialPackTexturePath + std::string(suffix), 2, 2, std::vector<NuvroEngine::Color32>(4, kSpecialPackTexel)) == nullptr)
            return nullptr;
        if (normal == nullptr)
            normal = made;
    }
    const Ref<NuvroEngine::Material> material = writer.NewMaterial(
        kPackMaterial, writer.Manifest().Text(kPackShaderKey), {GameContentWriter::MaterialProperty::Texture(NuvroEngine::Material::kMainTextureProperty, normal)});
    const Ref<NuvroEngine::Mesh> quad = writer.NewMeshOfPrimitive(kPackQuad, NuvroEngine::PrimitiveType::Quad);
    if (material == nullptr || quad == nullptr || !ContentLook::DrawAsBlock(pack, quad, material))
        return nullptr;
    Ref<RewardPackScreen::MaterialArray> materials = ScriptRuntime::NewArray<Ref<NuvroEngine::Material>>(1);
    (*materials)[0] = material;
    return materials;
}

void WriteRewardPackScreenPrefab(GameContentWriter& writer)
{
    using Game::Missions::PackCard;
    using Game::Missions::RewardPackScreen;
    const std::string path = RewardPackScreen::kPrefabPath;
    const Ref<NuvroEngine::RuntimeAnimatorController> screenController = writer.NewAnimatorController(
        kPackScreenController, {{kPackScreenIntroState, kCardSeconds, RewardPackScreen::kScreenIdleState},
                                {RewardPackScreen::kScreenIdleState, kIdleSeconds, ""},
                                {RewardPackScreen::kScreenCloseState, kCloseSeconds, ""}});
    // The press runs to its end while the player holds the pack, which opens it.
    const Ref<NuvroEngine::AnimationClip> openClip =
        writer.NewAnimationClip(kPackOpenClip, kCardSeconds, false, {{kPackHiddenAt, kForwardEvent, RewardPackScreen::kPackHiddenEvent}});
    const Ref<NuvroEngine::RuntimeAnimatorController> packController =
        openClip != nullptr ? writer.NewAnimatorController(kPackController, {{RewardPackScreen::kPackIdleState, kIdleSeconds, ""},
                                                                             {RewardPackScreen::kPackIdleAgainState, kCloseSeconds, RewardPackScreen::kPackIdleState},
                                                                             {RewardPackScreen::kPackPressState, kPressSeconds, ""},
                                                                             {PackCard::kOpenState, kCardSeconds, "", openClip}})
                            : nullptr;
    const Ref<NuvroEngine::RuntimeAnimatorController> cardController = writer.NewAnimatorController(
        kPackCardController, {{kPackCardIdleState, kCardSeconds, ""}, {PackCard::kOpenState, kCardSeconds, ""}, {PackCard::kLeaveState, kCloseSeconds, ""}});
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr || screenController == nullptr || packController == nullptr || cardController == nullptr)
        return;
    Ref<RewardPackScreen> screen = root->AddComponent<RewardPackScreen>();
    if (screen == nullptr || (screen->screenAnimator = AddAnimator(writer, GameContentWriter::NewChild(root, "Look"), screenController, path)) == nullptr ||
        (screen->packAnimator = AddAnimator(writer, GameContentWriter::NewChild(root, "Pack"), packController, path)) == nullptr)
        return;
    screen->animationEvents = screen->packAnimator->gameObject()->AddComponent<Game::Core::AnimatorHelper>();
    screen->packMaterials = WritePackLook(writer, screen->packAnimator->gameObject());
    const Ref<GameObject> coins = GameContentWriter::NewChild(root, "Coins");
    screen->currencyCounter = coins->AddComponent<Game::Figures::CurrencyCounter>();
    if (screen->animationEvents == nullptr || screen->packMaterials == nullptr || screen->currencyCounter == nullptr ||
        (screen->currencyCounter->label = NewPart<RichText::RichTextBase>(coins, "Label")) == nullptr)
        return writer.Fail("the prefab " + path + " lacks its pack's look, its events' relay or its coin counter");
    screen->counterLabel = NewPart<Sprite2DToolkit::TextMeshComponent>(root, "Counter");
    screen->continueButton = NewTouch(root, "Continue", kButtonCorner, kButtonSize);
    screen->chargeSource = NewPart<NuvroEngine::AudioSource>(root, "Charge");
    screen->normalLabelColour = kNormalPackColour;
    screen->specialLabelColour = kSpecialPackColour;
    screen->cards = ScriptRuntime::NewArray<Ref<PackCard>>(RewardPackScreen::kPackCards);
    screen->cardSlots = ScriptRuntime::NewArray<NuvroEngine::Vector3>(RewardPackScreen::kPackCards);
    for (int32_t i = 0; i < RewardPackScreen::kPackCards; ++i)
    {
        Ref<PackCard> card = NewPackCard(writer, root, i, cardController);
        if (card == nullptr)
            return writer.Fail("the prefab " + path + " lacks a card");
        (*screen->cards)[i] = card;
        (*screen->cardSlots)[i] = kPackCardSlots[i];
    }
    if (screen->counterLabel == nullptr || screen->continueButton == nullptr || screen->chargeSource == nullptr)
        writer.Fail("the prefab " + path + " lacks a component");
}

// A card's content: a currency one writes its amount on its label, the figure and figure
// item ones only keep their reward.
void WritePackContentPrefab(GameContentWriter& writer, const std::string& name, bool currency)
{
    using Game::Missions::PackCard;
    const std::string path = PackCard::kContentPathPrefix + name;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    if (!currency)
    {
        if (root->AddComponent<Game::Missions::RewardContent>() == nullptr)
            writer.Fail("the prefab " + path + " lacks its content behaviour");
        return;
    }
    Ref<Game::Missions::CurrencyRewardContent> content = root->AddComponent<Game::Missions::CurrencyRewardContent>();
    const Ref<GameObject> label = GameContentWriter::NewChild(root, "Amount");
    if (content == nullptr || (content->amountLabel = label->AddComponent<Sprite2DToolkit::TextMeshComponent>()) == nullptr)
        return writer.Fail("the prefab " + path + " lacks its content behaviour or its label");
    // The label shows half a second after the content appears.
    label->SetActive(false);
}

void WritePackContentPrefabs(GameContentWriter& writer)
{
    using Game::Missions::PackCard;
    for (const char* name : PackCard::kMainCurrencyNames)
        WritePackContentPrefab(writer, name, true);
    WritePackContentPrefab(writer, PackCard::kSecondCurrencyLarge, true);
    WritePackContentPrefab(writer, PackCard::kSecondCurrencySmall, true);
    WritePackContentPrefab(writer, PackCard::kFigureContent, false);
    WritePackContentPrefab(writer, PackCard::kVariantContent, false);
}

// A touch that calls the method on the target's behaviours when clicked.
Ref<Sprite2DToolkit::UIItemComponent> NewMessageTouch(const Ref<GameObject>& parent, const std::string& name, const Ref<GameObject>& target, const char* method)
{
    Ref<Sprite2DToolkit::UIItemComponent> touch = NewTouch(parent, name, kButtonCorner, kButtonSize);
    if (touch != nullptr)
    {
        touch->m_MessageTarget = target;
        touch->m_ClickMethod = System::String::New(method);
    }
    return touch;
}

// The screen's controllers, one set per scene that carries a screen, at paths of the scene.
struct SceneRewardControllers
{
    Ref<NuvroEngine::RuntimeAnimatorController> card;
    Ref<NuvroEngine::RuntimeAnimatorController> itemPanel;
    Ref<NuvroEngine::RuntimeAnimatorController> itemReward;
};

SceneRewardControllers WriteSceneControllers(GameContentWriter& writer, const std::string& sceneName)
{
    using Game::Missions::ItemRewardPopup;
    using Game::Missions::RewardScreenBehaviour;
    const std::string folder = std::string(kSceneControllerFolder) + sceneName + "/";
    SceneRewardControllers controllers;
    controllers.card = writer.NewAnimatorController(folder + kScreenCardController,
                                                    {{RewardScreenBehaviour::kCardState, kCardSeconds, ""}, {RewardScreenBehaviour::kCloseState, kCloseSeconds, ""}});
    controllers.itemPanel = writer.NewAnimatorController(folder + kItemPanelController, {{RewardScreenBehaviour::kPanelShowState, kCardSeconds, ""},
                                                                                          {RewardScreenBehaviour::kPanelHideState, kCloseSeconds, ""}});
    controllers.itemReward =
        writer.NewAnimatorController(folder + kItemRewardController, {{ItemRewardPopup::kShowState, kCardSeconds, ""}, {ItemRewardPopup::kHideState, kCloseSeconds, ""}});
    return controllers;
}

bool WriteRewardScreen(GameContentWriter& writer, const Ref<GameObject>& sceneRoot, const std::string& sceneName)
{
    using Game::Missions::RewardScreenBehaviour;
    const auto fail = [&writer, &sceneName](const std::string& what) {
        writer.Fail("the scene " + sceneName + "'s reward screen lacks " + what);
        return false;
    };
    const SceneRewardControllers controllers = WriteSceneControllers(writer, sceneName);
    if (controllers.card == nullptr || controllers.itemPanel == nullptr || controllers.itemReward == nullptr)
        return false;
    const Ref<GameObject> object = GameContentWriter::NewChild(sceneRoot, "RewardScreen");
    Ref<RewardScreenBehaviour> screen = object != nullptr ? object->AddComponent<RewardScreenBehaviour>() : nullptr;
    if (screen == nullptr)
        return fail("its behaviour");
    const std::string owner = "the scene " + sceneName;
    const Ref<GameObject> card = GameContentWriter::NewChild(object, "Card");
    if ((screen->animator = AddAnimator(writer, card, controllers.card, owner)) == nullptr)
        return false;
    screen->headerText = NewPart<Sprite2DToolkit::TextMeshComponent>(card, "Header");
    screen->cardRoot = GameContentWriter::NewChild(card, "Figure");
    screen->figureSprite = NewPart<Sprite2DToolkit::SpriteComponent>(screen->cardRoot, "Picture");
    screen->figureNameText = NewPart<Sprite2DToolkit::TextMeshComponent>(screen->cardRoot, "Name");
    screen->figureLevelText = NewPart<Sprite2DToolkit::TextMeshComponent>(screen->cardRoot, "Level");
    screen->cardAlt = GameContentWriter::NewChild(card, "FigureAlt");
    screen->iconFrame = GameContentWriter::NewChild(card, "Frame");
    screen->currencyGroup = GameContentWriter::NewChild(card, "Currency");
    screen->currencyText = NewPart<Sprite2DToolkit::TextMeshComponent>(screen->currencyGroup, "Amount");
    const Ref<Sprite2DToolkit::UIItemComponent> seen = NewMessageTouch(card, "Continue", object, "OnRewardShown");
    screen->cardExtra = GameContentWriter::NewChild(object, "CardExtra");
    screen->cardBackdrop = GameContentWriter::NewChild(object, "CardBackdrop");
    screen->revealInstance = GameContentWriter::NewChild(object, "Reveal");
    screen->revealCounterText = NewPart<Sprite2DToolkit::TextMeshComponent>(screen->revealInstance, "Counter");
    screen->revealNameText = NewPart<Sprite2DToolkit::TextMeshComponent>(screen->revealInstance, "Name");
    const Ref<Sprite2DToolkit::UIItemComponent> dismiss = NewMessageTouch(screen->revealInstance, "Close", object, "OnRevealDismissed");
    screen->revealCloseButton = dismiss != nullptr ? dismiss->gameObject() : nullptr;
    screen->itemPanelA = NewPart<Game::Items::TraitItemPanel>(object, "ItemPanelA");
    screen->itemPanelB = GameContentWriter::NewChild(object, "ItemPanelB");
    screen->itemRewardPopup = NewPart<Game::Missions::ItemRewardPopup>(object, "ItemReward");
    screen->variantPanel = GameContentWriter::NewChild(object, "Variant");
    if (screen->headerText == nullptr || screen->figureSprite == nullptr || screen->figureNameText == nullptr || screen->figureLevelText == nullptr ||
        screen->currencyText == nullptr || seen == nullptr || screen->revealCounterText == nullptr || screen->revealNameText == nullptr ||
        screen->revealCloseButton == nullptr || screen->itemPanelA == nullptr || screen->itemRewardPopup == nullptr)
        return fail("a part");
    if ((screen->itemPanelAAnimator = AddAnimator(writer, screen->itemPanelA->gameObject(), controllers.itemPanel, owner)) == nullptr ||
        (screen->itemPanelBAnimator = AddAnimator(writer, screen->itemPanelB, controllers.itemPanel, owner)) == nullptr ||
        (screen->itemRewardPopup->animator = AddAnimator(writer, screen->itemRewardPopup->gameObject(), controllers.itemReward, owner)) == nullptr)
        return false;
    screen->itemRewardPopup->itemIcon = NewPart<Sprite2DToolkit::SpriteComponent>(screen->itemRewardPopup->gameObject(), "Icon");
    // Nothing shows until rewards arrive.
    for (const Ref<GameObject>& hidden : {card, screen->revealInstance, screen->itemPanelA->gameObject(), screen->itemPanelB, screen->itemRewardPopup->gameObject(),
                                          screen->variantPanel})
        hidden->SetActive(false);
    return true;
}
// The victory screen's look and the XP cards: the look's clip deals the cards, then arms
// the tap; each card's clip starts its fill, then hands a levelled-up figure on.
constexpr const char* kVictoryController = "Battle/VictoryScreenStates";
constexpr const char* kVictoryIntroClip = "Battle/VictoryScreenIntro";
constexpr const char* kVictoryIntroState = "VictoryIntro";
constexpr const char* kXpCardController = "Battle/VictoryXpCardStates";
constexpr const char* kXpCardClip = "Battle/VictoryXpCardIn";
constexpr const char* kXpCardInState = "XpCardIn";
constexpr const char* kXpCardTypeCollectionKey = "missions.xp-card-type-collection";
constexpr float kVictoryIntroSeconds = 2.0f;
constexpr float kVictoryCardsAt = 0.5f;
constexpr float kVictoryTapAt = 1.5f;
constexpr float kXpCardSeconds = 1.5f;
constexpr float kXpFillAt = 0.3f;
constexpr float kXpLevelUpAt = 1.4f;

// A figure's XP card: the card on the root beside its animator and the relay of its clip's
// events, its picture, shade, type icon, bar, labels and the level-up effect (hidden) below.
void WriteXpCardPrefab(GameContentWriter& writer, const std::string& path, const Ref<NuvroEngine::RuntimeAnimatorController>& controller,
                       const std::string& typeCollection)
{
    using Game::Missions::FigureXpCard;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr || controller == nullptr)
        return;
    Ref<FigureXpCard> card = root->AddComponent<FigureXpCard>();
    if (card == nullptr || AddAnimator(writer, root, controller, path) == nullptr)
        return;
    card->animationEvents = root->AddComponent<Game::Core::AnimatorHelper>();
    card->icon = NewPart<Sprite2DToolkit::SpriteComponent>(root, "Picture");
    card->iconShade = NewPart<Sprite2DToolkit::SpriteComponent>(root, "Shade");
    card->typeIcon = NewPart<Sprite2DToolkit::SpriteComponent>(root, "Type");
    card->xpBar = NewPart<Sprite2DToolkit::BarComponent>(root, "XpBar");
    card->levelLabel = NewPart<Sprite2DToolkit::TextMeshComponent>(root, "Level");
    card->xpGainLabel = NewPart<Sprite2DToolkit::TextMeshComponent>(root, "Gain");
    card->levelUpEffect = GameContentWriter::NewChild(root, "LevelUp");
    if (card->animationEvents == nullptr || card->icon == nullptr || card->iconShade == nullptr || card->typeIcon == nullptr || card->xpBar == nullptr ||
        card->levelLabel == nullptr || card->xpGainLabel == nullptr)
        return writer.Fail("the prefab " + path + " lacks a component");
    card->typeIcon->m_CollectionPath = System::String::New(typeCollection);
    card->levelUpEffect->SetActive(false);
}

void WriteXpCardPrefabs(GameContentWriter& writer)
{
    using Game::Missions::FigureXpCard;
    using Game::Missions::VictoryScreenBehaviour;
    const Ref<NuvroEngine::AnimationClip> clip = writer.NewAnimationClip(
        kXpCardClip, kXpCardSeconds, false,
        {{kXpFillAt, kForwardEvent, FigureXpCard::kFillEvent}, {kXpLevelUpAt, kForwardEvent, FigureXpCard::kLevelUpEvent}});
    const Ref<NuvroEngine::RuntimeAnimatorController> controller =
        clip != nullptr ? writer.NewAnimatorController(kXpCardController, {{kXpCardInState, kXpCardSeconds, "", clip},
                                                                           {VictoryScreenBehaviour::kOutroState, kCloseSeconds, ""}})
                        : nullptr;
    std::vector<std::string> typeIcons;
    for (int32_t type = 0; type <= FigureXpCard::kTintedType; ++type)
        if (const std::string icon = FigureXpCard::TypeIcon(type); !icon.empty() && std::find(typeIcons.begin(), typeIcons.end(), icon) == typeIcons.end())
            typeIcons.push_back(icon);
    const std::string typeCollection = WriteNamedSpriteCollection(writer, kXpCardTypeCollectionKey, typeIcons);
    if (controller == nullptr || typeCollection.empty())
        return;
    WriteXpCardPrefab(writer, VictoryScreenBehaviour::kTeamCardPath, controller, typeCollection);
    WriteXpCardPrefab(writer, VictoryScreenBehaviour::kBenchCardPath, controller, typeCollection);
}

// The level-up display and its rank-up cards: the figure's entry clip deals the cards and
// its out clip hands on to the next figure; the screen's out clip hides the display.
constexpr const char* kLevelUpCardController = "Battle/LevelUpCardStates";
constexpr const char* kLevelUpScreenController = "Battle/LevelUpScreenStates";
constexpr const char* kLevelUpFigureController = "Battle/LevelUpFigureStates";
constexpr const char* kLevelUpEntryClip = "Battle/LevelUpEnter";
constexpr const char* kLevelUpFigureOutClip = "Battle/LevelUpFigureOut";
constexpr const char* kLevelUpScreenOutClip = "Battle/LevelUpScreenOut";
constexpr const char* kLevelUpIdleState = "LevelUpIdle";
constexpr const char* kLevelUpCardInState = "CardIn";
constexpr const char* kLevelUpStatCollectionKey = "missions.level-up-stat-collection";
constexpr float kLevelUpEntrySeconds = 1.0f;
constexpr float kLevelUpDealAt = 0.6f;
constexpr float kLevelUpOutSeconds = 0.5f;
constexpr float kLevelUpClosedAt = 0.4f;

// A rank-up card: the card and its button on the root beside its animator, its icon,
// frames and labels below.
void WriteLevelUpCardPrefab(GameContentWriter& writer, const std::string& path, const Ref<NuvroEngine::RuntimeAnimatorController>& controller,
                            const std::string& statCollection)
{
    using Game::Missions::LevelUpCard;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr || controller == nullptr)
        return;
    Ref<LevelUpCard> card = root->AddComponent<LevelUpCard>();
    if (card == nullptr || (card->animator = AddAnimator(writer, root, controller, path)) == nullptr)
        return;
    card->button = root->AddComponent<Sprite2DToolkit::UIItemComponent>();
    if (card->button != nullptr)
    {
        card->button->m_HitCorner = kCardCorner;
        card->button->m_HitSize = kCardSize;
    }
    card->abilityFrame = GameContentWriter::NewChild(root, "AbilityFrame");
    card->icon = NewPart<Sprite2DToolkit::SpriteComponent>(root, "Icon");
    card->extraIconA = GameContentWriter::NewChild(root, "HeldItemSlot");
    card->extraIconB = GameContentWriter::NewChild(root, "SecondSlot");
    card->titleLabel = NewPart<Sprite2DToolkit::TextMeshComponent>(root, "Title");
    card->valueLabel = NewPart<Sprite2DToolkit::TextMeshComponent>(root, "Value");
    card->detailLabel = NewPart<Sprite2DToolkit::TextMeshComponent>(root, "Detail");
    if (card->button == nullptr || card->icon == nullptr || card->titleLabel == nullptr || card->valueLabel == nullptr || card->detailLabel == nullptr)
        return writer.Fail("the prefab " + path + " lacks a component");
    card->icon->m_CollectionPath = System::String::New(statCollection);
    for (const Ref<GameObject>& hidden : {card->abilityFrame, card->extraIconA, card->extraIconB})
        hidden->SetActive(false);
}

void WriteLevelUpCardPrefabs(GameContentWriter& writer)
{
    using Game::Missions::LevelUpDisplay;
    const Ref<NuvroEngine::RuntimeAnimatorController> controller = writer.NewAnimatorController(
        kLevelUpCardController, {{kLevelUpCardInState, kCardSeconds, ""}, {LevelUpDisplay::kCardOutState, kCloseSeconds, ""}});
    const std::string statCollection = WriteNamedSpriteCollection(
        writer, kLevelUpStatCollectionKey, std::vector<std::string>(std::begin(Game::Missions::LevelUpCard::kStatIcons), std::end(Game::Missions::LevelUpCard::kStatIcons)));
    if (controller == nullptr || statCollection.empty())
        return;
    WriteLevelUpCardPrefab(writer, LevelUpDisplay::kCardPrefabPath, controller, statCollection);
    WriteLevelUpCardPrefab(writer, std::string(LevelUpDisplay::kCardPrefabPath) + LevelUpDisplay::kSingleCardSuffix, controller, statCollection);
}

Ref<Game::Missions::LevelUpDisplay> WriteLevelUpDisplay(GameContentWriter& writer, const Ref<GameObject>& sceneRoot)
{
    using Game::Missions::LevelUpDisplay;
    const Ref<NuvroEngine::AnimationClip> entry =
        writer.NewAnimationClip(kLevelUpEntryClip, kLevelUpEntrySeconds, false, {{kLevelUpDealAt, kForwardEvent, LevelUpDisplay::kDealMarker}});
    const Ref<NuvroEngine::AnimationClip> figureOut =
        writer.NewAnimationClip(kLevelUpFigureOutClip, kLevelUpOutSeconds, false, {{kLevelUpClosedAt, kForwardEvent, LevelUpDisplay::kClosedMarker}});
    const Ref<NuvroEngine::AnimationClip> screenOut =
        writer.NewAnimationClip(kLevelUpScreenOutClip, kLevelUpOutSeconds, false, {{kLevelUpClosedAt, kForwardEvent, LevelUpDisplay::kClosedMarker}});
    if (entry == nullptr || figureOut == nullptr || screenOut == nullptr)
        return nullptr;
    const Ref<NuvroEngine::RuntimeAnimatorController> figureStates = writer.NewAnimatorController(
        kLevelUpFigureController, {{kLevelUpIdleState, kCloseSeconds, ""},
                                   {LevelUpDisplay::kEntryState, kLevelUpEntrySeconds, "", entry},
                                   {LevelUpDisplay::kOutState, kLevelUpOutSeconds, "", figureOut}});
    const Ref<NuvroEngine::RuntimeAnimatorController> screenStates = writer.NewAnimatorController(
        kLevelUpScreenController, {{kLevelUpIdleState, kCloseSeconds, ""}, {LevelUpDisplay::kOutState, kLevelUpOutSeconds, "", screenOut}});
    const Ref<GameObject> object = GameContentWriter::NewChild(sceneRoot, "LevelUpDisplay");
    Ref<LevelUpDisplay> display = figureStates != nullptr && screenStates != nullptr ? object->AddComponent<LevelUpDisplay>() : nullptr;
    if (display == nullptr)
        return nullptr;
    const std::string owner = "the battle scene's level-up display";
    const Ref<GameObject> screen = GameContentWriter::NewChild(object, "Screen");
    const Ref<GameObject> figure = GameContentWriter::NewChild(object, "Figure");
    if ((display->screenAnimator = AddAnimator(writer, screen, screenStates, owner)) == nullptr ||
        (display->figureAnimator = AddAnimator(writer, figure, figureStates, owner)) == nullptr)
        return nullptr;
    display->eventsA = screen->AddComponent<Game::Core::AnimatorHelper>();
    display->eventsB = figure->AddComponent<Game::Core::AnimatorHelper>();
    display->modelAnchor = GameContentWriter::NewChild(figure, "ModelAnchor")->transform();
    display->nameLabel = NewPart<Sprite2DToolkit::TextMeshComponent>(object, "Name");
    display->levelLabel = NewPart<Sprite2DToolkit::TextMeshComponent>(object, "Level");
    if (display->eventsA == nullptr || display->eventsB == nullptr || display->nameLabel == nullptr || display->levelLabel == nullptr)
    {
        writer.Fail(owner + " lacks a part");
        return nullptr;
    }
    // Hidden until the victory shows its first figure.
    object->SetActive(false);
    return display;
}

Ref<Game::Missions::VictoryScreen> WriteVictoryScreen(GameContentWriter& writer, const Ref<GameObject>& object)
{
    using Game::Missions::VictoryScreenBehaviour;
    const Ref<NuvroEngine::AnimationClip> intro = writer.NewAnimationClip(
        kVictoryIntroClip, kVictoryIntroSeconds, false,
        {{kVictoryCardsAt, kForwardEvent, VictoryScreenBehaviour::kCardsEvent}, {kVictoryTapAt, kForwardEvent, VictoryScreenBehaviour::kTapReadyEvent}});
    const Ref<NuvroEngine::RuntimeAnimatorController> controller =
        intro != nullptr ? writer.NewAnimatorController(kVictoryController, {{kVictoryIntroState, kVictoryIntroSeconds, "", intro},
                                                                               {VictoryScreenBehaviour::kOutroState, kCloseSeconds, ""}})
                         : nullptr;
    Ref<VictoryScreenBehaviour> screen = controller != nullptr ? object->AddComponent<VictoryScreenBehaviour>() : nullptr;
    if (screen == nullptr)
        return nullptr;
    const Ref<GameObject> look = GameContentWriter::NewChild(object, "Look");
    if ((screen->outroAnimator = AddAnimator(writer, look, controller, "the battle scene's victory screen")) == nullptr)
        return nullptr;
    screen->animatorHelper = look->AddComponent<Game::Core::AnimatorHelper>();
    screen->promptA = GameContentWriter::NewChild(look, "PromptA");
    screen->promptB = GameContentWriter::NewChild(look, "PromptB");
    screen->rewardText = NewPart<Sprite2DToolkit::TextMeshComponent>(look, "Reward");
    screen->cardParent = GameContentWriter::NewChild(object, "Cards")->transform();
    if (screen->animatorHelper == nullptr || screen->rewardText == nullptr)
    {
        writer.Fail("the battle scene's victory screen lacks a part");
        return nullptr;
    }
    return screen;
}
} // namespace MissionsRewardPrefabs

Ref<Game::Missions::VictoryScreen> WriteBattleVictoryScreen(GameContentWriter& writer, const Ref<NuvroEngine::GameObject>& screenObject)
{
    return MissionsRewardPrefabs::WriteVictoryScreen(writer, screenObject);
}

Ref<NuvroEngine::Component> WriteBattleLevelUpDisplay(GameContentWriter& writer, const Ref<NuvroEngine::GameObject>& sceneRoot)
{
    return MissionsRewardPrefabs::WriteLevelUpDisplay(writer, sceneRoot);
}

bool WriteSceneRewardScreen(GameContentWriter& writer, const ScriptRuntime::Ref<NuvroEngine::GameObject>& sceneRoot, const std::string& sceneName)
{
    return MissionsRewardPrefabs::WriteRewardScreen(writer, sceneRoot, sceneName);
}

namespace MissionsDailyParts
{
using Game::Missions::Daily::DailyMissionPopup;

// The pop-up's buttons on the device's screen, in pixels from its bottom left corner.
constexpr NuvroEngine::Vector2 kCloseCorner{900.0f, 1900.0f};
constexpr NuvroEngine::Vector2 kCloseSize{150.0f, 150.0f};
constexpr NuvroEngine::Vector2 kAcceptCorner{420.0f, 700.0f};
constexpr NuvroEngine::Vector2 kAcceptSize{285.0f, 120.0f};
constexpr NuvroEngine::Vector2 kRewardPanelCorner{120.0f, 700.0f};
constexpr NuvroEngine::Vector2 kRewardPanelSize{200.0f, 120.0f};
// The button in the display's world (half its height is 400 units, about 185 either side
// of the middle on a portrait phone), clear of the row of buttons at the bottom.
constexpr NuvroEngine::Vector3 kButtonPlace{140.0f, 320.0f, 0.0f};
constexpr float kButtonSide = 60.0f;
constexpr float kBadgeSide = 20.0f;
constexpr float kFaceDepth = 1.0f;

void WritePopupPrefab(GameContentWriter& writer)
{
    const std::string path = DailyMissionPopup::kPrefabPath;
    Ref<GameObject> root = writer.NewPrefab(path);
    Ref<DailyMissionPopup> popup = root != nullptr ? root->AddComponent<DailyMissionPopup>() : nullptr;
    if (popup == nullptr)
        return writer.Fail("the prefab " + path + " lacks its pop-up");
    using Sprite2DToolkit::SpriteComponent;
    using Sprite2DToolkit::TextMeshComponent;
    const std::pair<Ref<SpriteComponent>*, const char*> sprites[] = {
        {&popup->frameSprite, "Frame"},     {&popup->kindSprite, "Kind"},       {&popup->decorSpriteA, "DecorA"},   {&popup->decorSpriteB, "DecorB"},
        {&popup->sideSprite, "Side"},       {&popup->backSprite, "Back"},       {&popup->panelSpriteA, "PanelA"},   {&popup->panelSpriteB, "PanelB"},
        {&popup->panelSpriteC, "PanelC"},   {&popup->ribbonSpriteA, "RibbonA"}, {&popup->ribbonSpriteB, "RibbonB"}, {&popup->starA, "StarA"},
        {&popup->starB, "StarB"},           {&popup->starC, "StarC"}};
    const std::pair<Ref<TextMeshComponent>*, const char*> labels[] = {
        {&popup->headerLabel, "Header"},   {&popup->titleLabel, "Title"},           {&popup->descriptionLabel, "Description"}, {&popup->rewardLabel, "Reward"},
        {&popup->rewardCaption, "RewardCaption"}, {&popup->timeCaption, "TimeCaption"}, {&popup->countdownLabel, "Countdown"}};
    for (const auto& [field, name] : sprites)
        if ((*field = MissionsRewardPrefabs::NewPart<SpriteComponent>(root, name)) == nullptr)
            return writer.Fail("the prefab " + path + " lacks its " + name);
    for (const auto& [field, name] : labels)
        if ((*field = MissionsRewardPrefabs::NewPart<TextMeshComponent>(root, name)) == nullptr)
            return writer.Fail("the prefab " + path + " lacks its " + name);
    popup->finishedMarker = GameContentWriter::NewChild(root, "Finished");
    popup->closeButton = MissionsRewardPrefabs::NewTouch(root, "Close", kCloseCorner, kCloseSize);
    popup->acceptButton = MissionsRewardPrefabs::NewTouch(root, "Accept", kAcceptCorner, kAcceptSize);
    popup->rewardPanelButton = MissionsRewardPrefabs::NewTouch(root, "RewardPanel", kRewardPanelCorner, kRewardPanelSize);
    if (popup->finishedMarker == nullptr || popup->closeButton == nullptr || popup->acceptButton == nullptr || popup->rewardPanelButton == nullptr)
        writer.Fail("the prefab " + path + " lacks a button");
}

// A square face of the block mesh on the layer, of the side given, under the object.
bool AddFace(const Ref<GameObject>& object, const char* name, int32_t layer, float side, const Ref<NuvroEngine::Mesh>& block,
             const Ref<NuvroEngine::Material>& material)
{
    Ref<GameObject> face = GameContentWriter::NewChild(object, name);
    if (face == nullptr)
        return false;
    face->set_layer(layer);
    face->transform()->set_localScale(NuvroEngine::Vector3{side, side, kFaceDepth});
    return ContentLook::DrawAsBlock(face, block, material);
}
} // namespace MissionsDailyParts

bool WriteMapDailyMissionButton(GameContentWriter& writer, const Ref<GameObject>& sceneRoot, const Ref<NuvroEngine::Mesh>& block,
                                const Ref<NuvroEngine::Material>& material, const std::string& sceneName)
{
    using namespace MissionsDailyParts;
    const auto fail = [&writer, &sceneName](const std::string& what) {
        writer.Fail("the scene " + sceneName + "'s daily mission button lacks " + what);
        return false;
    };
    const Ref<NuvroEngine::Transform> hudPlace = sceneRoot->transform()->Find(System::String::New("GameHud"));
    const Ref<Game::Map::GameHud> hud = hudPlace != nullptr ? hudPlace->gameObject()->GetComponent<Game::Map::GameHud>() : nullptr;
    if (hud == nullptr || hud->hudCamera == nullptr)
        return fail("the head-up display it stands on");
    const int32_t uiLayer = writer.LayerNumber("UI");
    if (uiLayer < 0)
        return false;
    Ref<GameObject> object = GameContentWriter::NewChild(hud->gameObject(), "DailyMissionButton");
    object->set_layer(uiLayer);
    object->transform()->set_localPosition(kButtonPlace);
    Ref<Game::Missions::Daily::DailyMissionButton> button = object->AddComponent<Game::Missions::Daily::DailyMissionButton>();
    Ref<Sprite2DToolkit::UIItemComponent> item = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
    if (button == nullptr || item == nullptr || !AddFace(object, "Face", uiLayer, kButtonSide, block, material))
        return fail("its behaviour or its face");
    item->m_HitCamera = hud->hudCamera;
    item->m_HitCorner = NuvroEngine::Vector2{-0.5f * kButtonSide, -0.5f * kButtonSide};
    item->m_HitSize = NuvroEngine::Vector2{kButtonSide, kButtonSide};
    item->m_MessageTarget = object;
    item->m_ClickMethod = System::String::New("Open");
    button->badge = GameContentWriter::NewChild(object, "Badge");
    if (button->badge == nullptr || !AddFace(button->badge, "Face", uiLayer, kBadgeSide, block, material))
        return fail("its badge");
    button->badge->set_layer(uiLayer);
    button->badge->transform()->set_localPosition(NuvroEngine::Vector3{0.5f * kButtonSide, 0.5f * kButtonSide, -kFaceDepth});
    button->badge->SetActive(false);
    return true;
}

void WriteMissionsContent(GameContentWriter& writer)
{
    MissionsDailyParts::WritePopupPrefab(writer);
    WriteDailyMissionConfig(writer);
    WriteAchievementConfig(writer);
    WriteAchievementBannerPrefab(writer);
    MissionsRewardPrefabs::WriteRewardPopupPrefab(writer);
    MissionsRewardPrefabs::WriteRewardPackScreenPrefab(writer);
    MissionsRewardPrefabs::WritePackContentPrefabs(writer);
    MissionsRewardPrefabs::WriteXpCardPrefabs(writer);
    MissionsRewardPrefabs::WriteLevelUpCardPrefabs(writer);
}

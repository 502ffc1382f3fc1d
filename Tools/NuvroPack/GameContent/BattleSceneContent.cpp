// The battle scene of the manifest's battle.scene name, as the battle manager's start, intro
// and end look it up. Its root holds the battle manager; under it:
// - the pause fader's overlay (inactive and clear, fading on unscaled time, drawn black
//   over the resting HUD and taking touches over the whole screen while it shows), which
//   both rosters dim through, the scene's swipe
//   detector, whose swipes side one's roster reads while pressed, and the scene's object
//   pool, which makes battle.token-pool clones of the drops' token prefab
//   (drops.token-prefab), battle.battery-pool clones of the battery pickup
//   (battle.battery-prefab), battle.coin-pool clones of the drop roll's coin
//   (battle.coin-prefab) and battle-scene.entrance-pool clones of the entrance effect
//   at its start; the tutorial's overlay (TutorialOverlayContent.h), whose layers the
//   battle cameras leave to it;
// - the HUD camera, the split view over the two battle cameras' view cameras, and the two
//   battle cameras, each with its animator (which plays the intro's controller or the
//   controller its side's figure hands over), its event helper and its rig holding the
//   view camera;
// - both sides' action managers (side two's object tagged as the top meter), each with its
//   meter bar, meter and frame sprites, the meter's and the frame's clip players (with the
//   clips the speed statuses play and go back to, over battle-scene.meter-collection's
//   sprites), its touch item and battle-scene.markers ability markers (whose looks draw
//   from the slots' collection, abilities.slot-collection, and whose icons show their
//   abilities' icons, abilities.icon, from the icons' collection, each in its colour);
// - the two rosters (battle-figures.roster-cards cards each), the two accessory gauges
//   (each under an anchor at its edge of the screen, its panel with the item's icon drawn
//   whole and filled from battle-scene.gauge-collection, its charge bar and its touch
//   area), the heal item button and the announcer with its animator on battle-scene.announcer-state's
//   states and its label;
// - the stage root, the row of buttons beside the field with its first button, each
//   side's countdown label (inactive until a rule battle counts down) and the opponent's
//   name label (inactive but in a session battle);
// - the end's screens, both inactive until the battle's end shows one: the victory screen
//   (the screen behaviour with its label "Label") and the defeat screen (its label),
//   their texts battle-scene.victory-text and battle-scene.defeat-text, and the
//   victory's level-up display, hidden until a figure that gained a level shows, and
//   the coin counter, drawn at no size until coins arrive;
// - the pause button, held at the HUD camera's upper right corner, whose tap pauses the
//   game, and the pause menu in front of the whole HUD, inactive until the pause shows
//   it: its backdrop dimming the field and taking the touches beside its quit, resume and
//   settings buttons;
// - a directional light for each battle-scene.light ("<tilt down> <turn> <red> <green>
//   <blue> <intensity>", degrees).
// The view cameras clear to battle-scene.background and draw every layer but the UI's,
// which the HUD camera, orthographic, draws over them. The HUD's parts rest at fixed
// places of the HUD camera's world, and side one's markers, roster, cards and heal button
// take touches in areas about their transforms in that world, which follow them on screen
// whatever the screen's size. The HUD's labels (the gauges' percents, the countdowns, the
// opponent's name, the announcer's call and the end screens' texts) are world-space texts
// on the UI layer in the rich-text settings' primary font.
// Opened as the process's first scene, the battle gives side one the accessory of
// battle-scene.first-accessory. The battery pickup's and the drop token's prefabs get
// their drawn bodies here, once the HUD's looks are written, and so do the prefabs of the
// information pauses' two detail panels, which the pool spawns by their resource paths.
// The manager's default teams are battle-scene.first-team and battle-scene.second-team
// (definition paths, one figure a line, in team order), of which the start makes new
// figures; the intro camera's controller
// (battle-scene.intro-controller) plays one clip of battle-scene.intro-seconds whose
// cues (battle-scene.intro-cue "<seconds> <cue> [<number>]") the intro listens to through
// the first camera's event helper, and the result and accessory shots play the states of
// battle-scene.result-controller and battle-scene.accessory-controller. The arenas'
// prefabs (each arena line's prefab, a stage with its ground, a flat block of
// battle-scene.ground-mesh in battle-scene.ground "<width> <depth> <red> <green> <blue>
// <alpha>" drawn with battle-scene.look-shader, its top at the figures' feet) and the battle's sounds
// (battle-scene.sound, one clip path a line: the arenas' music, the default music, the
// intro's and the end's, and every sound the battle's figures, HUD, pickups, drops and
// rules play by name, each checked against the name the game plays) are written here too.

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Game/Abilities/AbilityBar.h"
#include "Game/App/AssetRegistry.h"
#include "Game/App/GameSettings.h"
#include "Game/AbilityEffects/DamageStatuses/SpeedStatuses.h"
#include "Game/AbilityEffects/HitBehaviours.h"
#include "Game/Battle/AccessoryGauge.h"
#include "Game/Battle/AccessoryVisual.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BatteryPickup.h"
#include "Game/Battle/BattleAnnouncer.h"
#include "Game/Battle/BattleButtonRow.h"
#include "Game/Battle/BattleCamera.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattlePickup.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Battle/BattleStage.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/BoostPickup.h"
#include "Game/Battle/CoinPickup.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/Drops/DropCapsule.h"
#include "Game/Battle/Drops/DropToken.h"
#include "Game/Battle/HealItemButton.h"
#include "Game/Battle/RosterCard.h"
#include "Game/Battle/Rules/BattleRuleDriver.h"
#include "Game/Battle/Rules/BattleRuleRoulette.h"
#include "Game/Battle/ScreenFader.h"
#include "Game/Battle/SplitScreenView.h"
#include "Game/Battle/StatusKind4Visual.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Battle/TokenSpawner.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Collection/InfoPopup/AbilityInfoPanel.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PauseButton.h"
#include "Game/Figures/CurrencyDisplay.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/FrontEnd/Input/SwipeDetector.h"
#include "Game/FrontEnd/PauseMenu/PauseMenu.h"
#include "Game/Items/AccessoryInfoPanel.h"
#include "Game/Missions/VictoryScreen.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/RichTextMesh.h"
#include "Tools/NuvroPack/GameContent/BattleHudLook.h"
#include "Tools/NuvroPack/GameContent/BattleRosterContent.h"
#include "Tools/NuvroPack/GameContent/ContentLook.h"
#include "Tools/NuvroPack/GameContent/ContentSounds.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"
#include "Tools/NuvroPack/GameContent/MissionsContent.h"
#include "Tools/NuvroPack/GameContent/TutorialOverlayContent.h"

namespace
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;
using ControllerRef = Ref<NuvroEngine::RuntimeAnimatorController>;

constexpr const char* kPauseFaderName = "PauseFader";
// The cameras' clear flags: a solid colour, or the depth alone (drawing over what the
// cameras before drew).
constexpr int32_t kClearToColour = 2;
constexpr int32_t kClearDepthOnly = 3;
// The layer the HUD's objects are on, which only the HUD camera draws.
constexpr int32_t kUiLayerMask = 1 << 5;
// The animator helper's method that relays a clip's event to the behaviours listening.
constexpr const char* kIntroCueMethod = "ForwardEvent";

// The HUD's world as its camera shows it: an orthographic view this many units high about
// the origin, from far enough back to see every HUD object's depth. Its items are laid out
// within 115 units of the middle, so that they stay on screen from a tall portrait screen
// (about 240 units wide) to a wide one.
constexpr float kHudHalfHeight = 260.0f;
constexpr float kHudCameraDistance = 1000.0f;
// Where the HUD's parts rest (their slides and layouts move them about these places): side
// one's meter along the bottom, its roster above the meter's left end and the heal button's
// place below the middle of the screen's right edge, wherever the screen's size puts that
// edge (the button slides in to 45 units inside it and out to 350 units beyond, off every
// screen); side two's meter along the top and its roster below the meter's right end.
constexpr NuvroEngine::Vector3 kFirstActionsPlace{-102.0f, -220.0f, 0.0f};
constexpr NuvroEngine::Vector3 kSecondActionsPlace{-102.0f, 220.0f, 0.0f};
constexpr NuvroEngine::Vector3 kFirstRosterPlace{-80.0f, -150.0f, 0.0f};
constexpr NuvroEngine::Vector3 kSecondRosterPlace{80.0f, 120.0f, 0.0f};
constexpr NuvroEngine::Vector3 kHealButtonPlace{0.0f, -150.0f, 0.0f};
// The touch areas of side one's items, in HUD units about each item's position (lower left
// corner, size): a marker's square, a card's face, and the collapsed roster's column of
// cards, beneath the cards' own areas while they take touches (the roster expanded).
constexpr NuvroEngine::Vector2 kMarkerHitCorner{-20.0f, -20.0f};
constexpr NuvroEngine::Vector2 kMarkerHitSize{40.0f, 40.0f};
constexpr NuvroEngine::Vector2 kCardHitCorner{-28.0f, -31.0f};
constexpr NuvroEngine::Vector2 kCardHitSize{59.0f, 60.0f};
constexpr NuvroEngine::Vector2 kRosterHitCorner{-55.0f, -35.0f};
constexpr NuvroEngine::Vector2 kRosterHitSize{90.0f, 145.0f};
constexpr NuvroEngine::Vector2 kHealHitCorner{-25.0f, -25.0f};
constexpr NuvroEngine::Vector2 kHealHitSize{50.0f, 50.0f};
// The pause fader's area covers the screen above the markers and the heal button while the
// fader shows, beneath the roster and its cards, which stand in front of it.
constexpr NuvroEngine::Vector2 kFaderHitCorner{-1200.0f, -300.0f};
constexpr NuvroEngine::Vector2 kFaderHitSize{2400.0f, 600.0f};
constexpr int32_t kFaderHitOrder = 1;
constexpr int32_t kRosterHitOrder = 2;
constexpr int32_t kCardHitOrder = 3;
// The fader's depth in the HUD's world: in front of the resting HUD, behind what the
// pauses bring before it (the roster at the fader's depth less 100, a held gauge or
// marker row at less 5).
constexpr float kFaderDepth = -50.0f;
// Each side's accessory gauge rests by its edge of the screen, held there by an anchor
// (side one's at the left edge's middle, side two's at the right's), at its place for any
// team size; its panel slides in from beyond that edge. Its parts about the panel: the
// item's icon, its fill before it, the charge bar beside them; its touch area covers all.
constexpr NuvroEngine::Vector3 kFirstGaugePlace{40.0f, 40.0f, 0.0f};
constexpr NuvroEngine::Vector3 kSecondGaugePlace{-40.0f, -40.0f, 0.0f};
constexpr NuvroEngine::Vector3 kGaugeIconFillPlace{0.0f, 0.0f, -0.5f};
constexpr NuvroEngine::Vector3 kGaugeBarPlace{26.0f, 0.0f, 0.0f};
constexpr NuvroEngine::Vector2 kGaugeHitCorner{-22.0f, -30.0f};
constexpr NuvroEngine::Vector2 kGaugeHitSize{56.0f, 60.0f};
// The HUD's labels, texts of the settings' primary font drawn centred on their transforms
// in HUD units (the sizes of their letters): the gauge's percent under its icon, each
// side's countdown by its side's half of the field, the opponent's name below side two's
// meter, the announcer's call in the middle, and the end screens' texts in front of the
// HUD (behind the pause menu). Each stands a little before what it labels.
constexpr int32_t kCentredText = 514;
constexpr float kPercentLabelSize = 24.0f;
constexpr NuvroEngine::Vector3 kPercentLabelPlace{0.0f, -42.0f, -1.0f};
constexpr float kCountdownLabelSize = 40.0f;
constexpr NuvroEngine::Vector3 kFirstCountdownPlace{0.0f, -190.0f, -1.0f};
constexpr NuvroEngine::Vector3 kSecondCountdownPlace{0.0f, 140.0f, -1.0f};
constexpr float kOpponentLabelSize = 28.0f;
constexpr NuvroEngine::Vector3 kOpponentLabelPlace{0.0f, 195.0f, -1.0f};
constexpr float kAnnouncerLabelSize = 96.0f;
constexpr NuvroEngine::Vector3 kAnnouncerLabelPlace{0.0f, 0.0f, -1.0f};
constexpr float kResultLabelSize = 64.0f;
constexpr NuvroEngine::Vector3 kResultLabelPlace{0.0f, 0.0f, -150.0f};
// The pause button rests below the upper right corner, clear of side two's meter on a
// tall screen; its touch area covers its face.
constexpr NuvroEngine::Vector3 kPauseButtonPlace{-30.0f, -70.0f, 0.0f};
constexpr NuvroEngine::Vector2 kPauseButtonHitCorner{-18.0f, -18.0f};
constexpr NuvroEngine::Vector2 kPauseButtonHitSize{36.0f, 36.0f};
// The pause menu stands in front of everything the HUD brings forward (the held roster at
// the fader's depth less 100); its buttons, which its layout spaces about the middle so
// that three fit a tall screen, take touches before its backdrop, which takes every other
// touch on the screen while the menu shows.
constexpr NuvroEngine::Vector3 kPauseMenuPlace{0.0f, 0.0f, -200.0f};
constexpr float kMenuButtonSpacing = 80.0f;
constexpr NuvroEngine::Vector2 kMenuButtonHitCorner{-30.0f, -20.0f};
constexpr NuvroEngine::Vector2 kMenuButtonHitSize{60.0f, 40.0f};
constexpr int32_t kMenuBackdropHitOrder = 9;
constexpr int32_t kMenuButtonHitOrder = 10;
// The detail panels' bodies about the place the pauses give them: the accessory's beside
// side one's gauge, towards the middle; the ability's above the held marker.
constexpr NuvroEngine::Vector3 kAccessoryPanelBodyPlace{100.0f, 0.0f, 0.0f};
constexpr NuvroEngine::Vector3 kAbilityPanelBodyPlace{0.0f, 60.0f, 0.0f};
// The accessory panel's texts on its body: the name in its upper half, the description in
// smaller letters in its lower half.
constexpr float kPanelNameSize = 20.0f;
constexpr NuvroEngine::Vector3 kPanelNamePlace{0.0f, 14.0f, -1.0f};
constexpr float kPanelDescriptionSize = 14.0f;
constexpr NuvroEngine::Vector3 kPanelDescriptionPlace{0.0f, -14.0f, -1.0f};
constexpr NuvroEngine::Vector3 kPanelUpgradePlace{0.0f, -34.0f, -1.0f};

// Gives the item its touch area in the HUD camera's world, about its transform.
void TouchInHud(const Ref<Sprite2DToolkit::UIItemComponent>& item, const Ref<NuvroEngine::Camera>& hud, NuvroEngine::Vector2 corner,
                NuvroEngine::Vector2 size, int32_t order)
{
    item->m_HitCamera = hud;
    item->m_HitCorner = corner;
    item->m_HitSize = size;
    item->m_HitOrder = order;
}

bool ParseSceneCount(const std::string& text, int32_t& count)
{
    std::istringstream stream(text);
    stream >> count;
    return !stream.fail() && stream.eof();
}

template<typename T>
Ref<T> NewScenePart(const Ref<GameObject>& parent, const std::string& name)
{
    return GameContentWriter::NewChild(parent, name)->AddComponent<T>();
}

// Makes the object a HUD label: a world-space text on the UI layer, which only the HUD
// camera draws, laid out in HUD units at the size, centred on its transform and unwrapped;
// it draws in the settings' primary font, as it names none of its own.
Ref<RichText::RichTextMesh> MakeHudLabel(const Ref<GameObject>& object, float size, NuvroEngine::Vector3 place)
{
    object->set_layer(BattleHudLooks::kUiLayer);
    Ref<RichText::RichTextMesh> label = object->AddComponent<RichText::RichTextMesh>();
    if (label == nullptr)
        return nullptr;
    label->set_isOrthographic(true);
    label->set_fontSize(size);
    label->set_alignment(kCentredText);
    label->set_enableWordWrapping(false);
    object->transform()->set_localPosition(place);
    return label;
}

Ref<RichText::RichTextMesh> NewHudLabel(const Ref<GameObject>& parent, const std::string& name, float size, NuvroEngine::Vector3 place)
{
    return MakeHudLabel(GameContentWriter::NewChild(parent, name), size, place);
}

// The states of a manifest list "<name> <seconds> [<next state>]", or none with the line
// refused.
bool ReadSceneStates(GameContentWriter& writer, const std::string& key, std::vector<GameContentWriter::AnimatorState>& states)
{
    for (const std::string& line : writer.Manifest().List(key))
    {
        std::istringstream fields(line);
        GameContentWriter::AnimatorState state;
        std::string extra;
        if (!(fields >> state.name >> state.seconds) || (fields >> state.next && fields >> extra))
        {
            writer.Fail("the manifest's " + key + " \"" + line + "\" is not \"<name> <seconds> [<next state>]\"");
            return false;
        }
        states.push_back(state);
    }
    return !states.empty();
}

// The scene's pool on a child of its own: a second pool destroys its game object, which
// must not be the scene's root.
bool AddScenePool(GameContentWriter& writer, const Ref<GameObject>& root, const Ref<GameObject>& entrance)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string tokenPath = manifest.Text("drops.token-prefab");
    const std::string batteryPath = manifest.Text("battle.battery-prefab");
    struct Counted
    {
        const char* key;
        int32_t count;
    } counts[] = {{"battle.token-pool", 0}, {"battle.battery-pool", 0}, {"battle-scene.entrance-pool", 0}, {"battle.field-pickup-pool", 0}, {"battle.coin-pool", 0}};
    for (Counted& counted : counts)
        if (const std::string text = manifest.Text(counted.key); !ParseSceneCount(text, counted.count) || counted.count < 1)
        {
            writer.Fail("the manifest's " + std::string(counted.key) + " " + text + " is no count above 0");
            return false;
        }
    Ref<GameObject> token = writer.PrefabAt(tokenPath);
    if (token == nullptr || token->name()->ToUtf8() != Game::Battle::DropToken::kPrefabName)
    {
        writer.Fail("the battle scene pools the drop token, which drops.token-prefab " + tokenPath + " does not hold");
        return false;
    }
    Ref<GameObject> battery = writer.PrefabAt(batteryPath);
    if (battery == nullptr)
    {
        writer.Fail("the battle scene pools the battery pickup, which battle.battery-prefab " + batteryPath + " does not hold");
        return false;
    }
    Ref<GameObject> bonus = writer.PrefabAt(manifest.Text("drops.bonus-prefab"));
    if (bonus == nullptr || bonus->GetComponent<Game::Battle::DropToken>() == nullptr)
    {
        writer.Fail("the battle scene pools the drop roll's bonus token, which drops.bonus-prefab " + manifest.Text("drops.bonus-prefab") + " does not hold");
        return false;
    }
    std::vector<Ref<GameObject>> fieldPickups;
    for (const char* key : {"battle.heal-prefab", "battle.boost-prefab"})
    {
        const std::string path = manifest.Text(key);
        fieldPickups.push_back(writer.PrefabAt(path));
        if (fieldPickups.back() == nullptr)
        {
            writer.Fail("the battle scene pools the pickups of an ability's find, which " + std::string(key) + " " + path + " does not hold");
            return false;
        }
    }
    Ref<GameObject> coin = writer.PrefabAt(manifest.Text("battle.coin-prefab"));
    if (coin == nullptr || coin->GetComponent<Game::Battle::CoinPickup>() == nullptr)
    {
        writer.Fail("the battle scene pools the drop roll's coin, which battle.coin-prefab " + manifest.Text("battle.coin-prefab") + " does not hold");
        return false;
    }
    Ref<Game::Core::ObjectPool> pool = NewScenePart<Game::Core::ObjectPool>(root, Game::Core::ObjectPool::kPoolObjectName);
    if (pool == nullptr)
        return false;
    pool->startupPools = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Core::PoolEntry>>>();
    pool->startupPools->Add(ScriptRuntime::New<Game::Core::PoolEntry>(token, counts[0].count));
    pool->startupPools->Add(ScriptRuntime::New<Game::Core::PoolEntry>(bonus, counts[0].count));
    pool->startupPools->Add(ScriptRuntime::New<Game::Core::PoolEntry>(battery, counts[1].count));
    pool->startupPools->Add(ScriptRuntime::New<Game::Core::PoolEntry>(entrance, counts[2].count));
    for (const Ref<GameObject>& pickup : fieldPickups)
        pool->startupPools->Add(ScriptRuntime::New<Game::Core::PoolEntry>(pickup, counts[3].count));
    pool->startupPools->Add(ScriptRuntime::New<Game::Core::PoolEntry>(coin, counts[4].count));
    return true;
}

// The scene's drop spawner, which the hits' drops and the abilities' pickups go through,
// on its chances of the game settings (a spawner the scene holds is not read from them).
bool AddDropSpawner(GameContentWriter& writer, const Ref<GameObject>& root)
{
    Ref<Game::Core::GameSettings> settings = writer.AssetAt<Game::Core::GameSettings>(Game::Core::AssetRegistry::kGameSettingsPath);
    Ref<Game::Battle::DropSpawner> spawner = NewScenePart<Game::Battle::DropSpawner>(root, Game::Battle::DropSpawner::kObjectName);
    if (settings == nullptr || spawner == nullptr)
    {
        writer.Fail("the battle scene lacks its drop spawner or the game settings its chances come from");
        return false;
    }
    spawner->set_BonusChance(settings->DropChanceB());
    spawner->set_CoinChance(settings->DropChanceA());
    spawner->set_ExtraChance(settings->DropChanceC());
    return true;
}

// The effect each entrance spawns by name under the figure.
Ref<GameObject> WriteEntranceEffect(GameContentWriter& writer)
{
    const std::string path = writer.Manifest().Text("battle-scene.entrance-effect");
    if (path.substr(path.find_last_of('/') + 1) != Game::Battle::BattleManager::kEntranceEffect)
    {
        writer.Fail("the intro spawns its entrance effect by the name " + std::string(Game::Battle::BattleManager::kEntranceEffect) + ", not the prefab " + path);
        return nullptr;
    }
    return writer.NewPrefab(path);
}

// The arenas' ground: the block mesh, its material and its size.
struct ArenaGround
{
    Ref<NuvroEngine::Mesh> mesh;
    Ref<NuvroEngine::Material> material;
    float width = 0.0f, depth = 0.0f;
};

// Reads the ground's lines and makes its mesh and material; false, with the failure noted,
// when a line does not fit or an asset cannot be made.
bool WriteArenaGround(GameContentWriter& writer, ArenaGround& ground)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string meshPath = manifest.Text("battle-scene.ground-mesh");
    const std::string shader = manifest.Text("battle-scene.look-shader");
    const std::string line = manifest.Text("battle-scene.ground");
    std::istringstream fields(line);
    NuvroEngine::Color colour{};
    if (!(fields >> ground.width >> ground.depth) || !ContentLook::ParseColour(fields, colour) || !(ground.width > 0.0f) || !(ground.depth > 0.0f))
    {
        writer.Fail("the manifest's battle-scene.ground \"" + line + "\" is not \"<positive width> <positive depth> <red> <green> <blue> <alpha>\"");
        return false;
    }
    ground.mesh = writer.NewMeshOfPrimitive(meshPath, NuvroEngine::PrimitiveType::Cube);
    if (ground.mesh == nullptr)
        return false;
    ground.material = writer.NewMaterial(meshPath + "Material", shader,
                                         {GameContentWriter::MaterialProperty::Colour(NuvroEngine::Material::kMainColorProperty, colour)});
    return ground.material != nullptr;
}

// A stage for each arena the catalog lists, at its prefab path (each path once), standing
// on the ground.
void WriteArenas(GameContentWriter& writer)
{
    ArenaGround ground;
    const bool drawn = WriteArenaGround(writer, ground);
    std::set<std::string> written;
    for (const std::string& line : writer.Manifest().List("battle.arena"))
    {
        std::istringstream fields(line);
        std::string id, prefab;
        if (!(fields >> id >> prefab) || !written.insert(prefab).second)
            continue;
        Ref<GameObject> root = writer.NewPrefab(prefab);
        if (root == nullptr)
            continue;
        root->AddComponent<Game::Battle::BattleStage>();
        Ref<GameObject> floor = GameContentWriter::NewChild(root, "Ground");
        if (!drawn)
            continue;
        // A slab a tenth of a unit thick whose top is the figures' feet.
        constexpr float kThickness = 0.1f;
        floor->transform()->set_localPosition(NuvroEngine::Vector3{0.0f, -0.5f * kThickness, 0.0f});
        floor->transform()->set_localScale(NuvroEngine::Vector3{ground.width, kThickness, ground.depth});
        if (!ContentLook::DrawAsBlock(floor, ground.mesh, ground.material))
            writer.Fail("the arena " + prefab + " cannot draw its ground");
    }
}

// A directional light of the scene: its tilt down and turn about the vertical (degrees),
// its colour and intensity.
struct SceneLight
{
    float tilt = 0.0f, turn = 0.0f;
    NuvroEngine::Color colour{0.0f, 0.0f, 0.0f, 1.0f};
    float intensity = 0.0f;
};

// The lights of battle-scene.light, at least one; false, with the failure noted, when a
// line does not fit.
bool ReadSceneLights(GameContentWriter& writer, std::vector<SceneLight>& lights)
{
    for (const std::string& line : writer.Manifest().List("battle-scene.light"))
    {
        std::istringstream fields(line);
        SceneLight light;
        std::string extra;
        if (!(fields >> light.tilt >> light.turn >> light.colour.r >> light.colour.g >> light.colour.b >> light.intensity) || fields >> extra ||
            !(light.tilt > 0.0f && light.tilt <= 90.0f) || !(light.intensity > 0.0f))
        {
            writer.Fail("the manifest's battle-scene.light \"" + line +
                        "\" is not \"<tilt above 0 up to 90 degrees> <turn in degrees> <red> <green> <blue> <positive intensity>\"");
            return false;
        }
        lights.push_back(light);
    }
    if (lights.empty())
        writer.Fail("the manifest gives the battle scene no battle-scene.light");
    return !lights.empty();
}

// The default team of a manifest list: the figures' definitions in team order.
Game::Battle::BattleManager::DefinitionList ReadTeam(GameContentWriter& writer, const std::string& key)
{
    auto team = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Figures::FigureDefinition>>>();
    for (const std::string& path : writer.Manifest().List(key))
    {
        Ref<Game::Figures::FigureDefinition> definition = writer.AssetAt<Game::Figures::FigureDefinition>(path);
        if (definition == nullptr)
            writer.Fail("the manifest's " + key + " names " + path + ", which no battle-figures.definition writes");
        else
            team->Add(definition);
    }
    if (team->Count() == 0)
        writer.Fail("the manifest's " + key + " lists no figure: the battle's side cannot fight");
    return team;
}

// The intro camera's controller: one state playing a clip of the intro's cues, the clip
// given too.
ControllerRef WriteIntroController(GameContentWriter& writer, Ref<NuvroEngine::AnimationClip>& clip)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text("battle-scene.intro-controller");
    float seconds = 0.0f;
    std::istringstream secondsField(manifest.Text("battle-scene.intro-seconds"));
    if (!(secondsField >> seconds) || seconds <= 0.0f)
    {
        writer.Fail("the manifest's battle-scene.intro-seconds is no time above 0");
        return nullptr;
    }
    std::vector<GameContentWriter::ClipEvent> cues;
    bool handsOver = false;
    for (const std::string& line : manifest.List("battle-scene.intro-cue"))
    {
        std::istringstream fields(line);
        GameContentWriter::ClipEvent cue;
        std::string extra;
        cue.method = kIntroCueMethod;
        if (!(fields >> cue.time >> cue.text) || (fields >> cue.number && fields >> extra))
        {
            writer.Fail("the manifest's battle-scene.intro-cue \"" + line + "\" is not \"<seconds> <cue> [<number>]\"");
            return nullptr;
        }
        handsOver = handsOver || cue.text == Game::Battle::BattleManager::kHandOverCue;
        cues.push_back(cue);
    }
    if (!handsOver)
    {
        writer.Fail(std::string("the intro ends at the cue ") + Game::Battle::BattleManager::kHandOverCue + ", which battle-scene.intro-cue does not list");
        return nullptr;
    }
    clip = writer.NewAnimationClip(path + "Clip", seconds, false, cues);
    if (clip == nullptr)
        return nullptr;
    return writer.NewAnimatorController(path, {{"Intro", seconds, "", clip}});
}

// A controller of a manifest list of states, which must hold the state named.
ControllerRef WriteStateController(GameContentWriter& writer, const std::string& pathKey, const std::string& stateKey, const char* needed)
{
    std::vector<GameContentWriter::AnimatorState> states;
    if (!ReadSceneStates(writer, stateKey, states))
        return nullptr;
    bool found = needed == nullptr;
    for (const GameContentWriter::AnimatorState& state : states)
        found = found || state.name == needed;
    if (!found)
    {
        writer.Fail("the manifest's " + stateKey + " lacks the state " + std::string(needed) + ", which the battle plays");
        return nullptr;
    }
    return writer.NewAnimatorController(writer.Manifest().Text(pathKey), states);
}

// A battle camera of a side: its animator, event helper and rig with the view camera,
// which clears to the background.
Ref<Game::Battle::BattleCamera> WriteBattleCamera(const Ref<GameObject>& root, const std::string& name, bool firstSide, NuvroEngine::Color background)
{
    Ref<GameObject> object = GameContentWriter::NewChild(root, name);
    Ref<Game::Battle::BattleCamera> camera = object->AddComponent<Game::Battle::BattleCamera>();
    Ref<NuvroEngine::Animator> animator = object->AddComponent<NuvroEngine::Animator>();
    Ref<Game::Core::AnimatorHelper> helper = object->AddComponent<Game::Core::AnimatorHelper>();
    Ref<GameObject> rig = GameContentWriter::NewChild(object, "Rig");
    Ref<NuvroEngine::Camera> view = NewScenePart<NuvroEngine::Camera>(rig, "View");
    if (camera == nullptr || animator == nullptr || helper == nullptr || view == nullptr)
        return nullptr;
    camera->m_Animator = animator;
    camera->m_AnimatorHelper = helper;
    camera->m_Rig = rig->transform();
    camera->m_ViewCamera = view;
    camera->set_IsFirstSide(firstSide);
    view->set_clearFlags(kClearToColour);
    view->set_backgroundColor(background);
    view->set_cullingMask(~kUiLayerMask);
    return camera;
}

// The clips a side's meter bar and frame play, each one frame of the meter collection's
// sprite of its name: the speed statuses' clips and those they go back to.
std::vector<std::string> MeterClipNames(bool bar)
{
    using Game::AbilityEffects::SpeedLooks;
    if (bar)
        return {SpeedLooks::kMeterIdleClip, SpeedLooks::kMeterOtherIdleClip, SpeedLooks::kMeterHasteClip, SpeedLooks::kMeterSlowClip};
    return {SpeedLooks::kFrameIdleClip, SpeedLooks::kFrameHasteClip, SpeedLooks::kFrameSlowClip};
}

void GiveMeterClips(const Ref<Sprite2DToolkit::SpriteAnimatorComponent>& player, const std::string& collection, bool bar)
{
    std::vector<std::string> all = MeterClipNames(true);
    for (const std::string& name : MeterClipNames(false))
        all.push_back(name);
    player->m_CollectionPath = System::String::New(collection);
    player->m_Clips = ScriptRuntime::New<Sprite2DToolkit::SpriteAnimatorComponent::ClipList>();
    for (const std::string& name : MeterClipNames(bar))
    {
        Ref<Sprite2DToolkit::SpriteClipRecord> clip = ScriptRuntime::New<Sprite2DToolkit::SpriteClipRecord>();
        clip->m_Name = System::String::New(name);
        clip->m_Frames = ScriptRuntime::NewArray<int32_t>(1);
        (*clip->m_Frames.Get())[0] = static_cast<int32_t>(std::find(all.begin(), all.end(), name) - all.begin());
        player->m_Clips->Add(clip);
    }
}

// An ability marker of a side with the parts its look and its taps use; its frame and
// badge switch looks by name in the slots' collection.
Ref<Game::Abilities::AbilityBar> WriteMarker(const Ref<GameObject>& side, int32_t index, const std::string& slotCollection)
{
    using Sprite2DToolkit::SpriteComponent;
    Ref<GameObject> object = GameContentWriter::NewChild(side, "Marker" + std::to_string(index));
    Ref<Game::Abilities::AbilityBar> marker = object->AddComponent<Game::Abilities::AbilityBar>();
    Ref<Sprite2DToolkit::UIItemComponent> touch = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
    if (marker == nullptr || touch == nullptr)
        return nullptr;
    marker->m_TouchItem = touch;
    marker->m_StateBehaviour = touch;
    Ref<GameObject> scaleRoot = GameContentWriter::NewChild(object, "ScaleRoot");
    marker->m_ScaleRoot = scaleRoot->transform();
    marker->m_PipRoot = GameContentWriter::NewChild(scaleRoot, "Pips")->transform();
    marker->m_Frame = NewScenePart<SpriteComponent>(scaleRoot, "Frame");
    marker->m_Badge = NewScenePart<SpriteComponent>(scaleRoot, "Badge");
    marker->m_Icon = NewScenePart<SpriteComponent>(scaleRoot, "Icon");
    for (const Ref<SpriteComponent>& look : {marker->m_Frame, marker->m_Badge})
        look->m_CollectionPath = System::String::New(slotCollection);
    marker->m_Glow = GameContentWriter::NewChild(scaleRoot, "Glow");
    marker->m_RaisedArrow = GameContentWriter::NewChild(scaleRoot, "RaisedArrow");
    marker->m_RaisedArrowAnimator = marker->m_RaisedArrow->AddComponent<NuvroEngine::Animator>();
    marker->m_LoweredArrow = GameContentWriter::NewChild(scaleRoot, "LoweredArrow");
    marker->m_EqualMarker = GameContentWriter::NewChild(scaleRoot, "EqualMarker");
    for (const Ref<GameObject>& hidden : {marker->m_Glow, marker->m_RaisedArrow, marker->m_LoweredArrow, marker->m_EqualMarker})
        hidden->SetActive(false);
    return marker;
}

// A side's action manager with its meter, frame, touch item and markers.
Ref<Game::Battle::ActionManager> WriteActionManager(GameContentWriter& writer, const Ref<GameObject>& root, const std::string& name, int32_t side,
                                                    int32_t markers, const std::string& meterCollection, const std::string& slotCollection)
{
    using Game::Battle::ActionManager;
    using Sprite2DToolkit::SpriteAnimatorComponent;
    using Sprite2DToolkit::SpriteComponent;
    Ref<GameObject> object = GameContentWriter::NewChild(root, name);
    Ref<ActionManager> actions = object->AddComponent<ActionManager>();
    Ref<Sprite2DToolkit::UIItemComponent> touch = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
    Ref<GameObject> meter = GameContentWriter::NewChild(object, "Meter");
    Ref<Sprite2DToolkit::ProgressBarComponent> bar = meter->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
    // The speed statuses play their clips on the clip players beside the meter bar and
    // the frame.
    Ref<SpriteAnimatorComponent> meterClips = meter->AddComponent<SpriteAnimatorComponent>();
    Ref<SpriteComponent> meterSprite = NewScenePart<SpriteComponent>(object, "MeterSprite");
    Ref<GameObject> frame = GameContentWriter::NewChild(object, "Frame");
    Ref<SpriteComponent> frameSprite = frame->AddComponent<SpriteComponent>();
    Ref<SpriteAnimatorComponent> frameClips = frame->AddComponent<SpriteAnimatorComponent>();
    if (actions == nullptr || touch == nullptr || bar == nullptr || meterClips == nullptr || meterSprite == nullptr || frameSprite == nullptr ||
        frameClips == nullptr)
    {
        writer.Fail("the battle scene's " + name + " lacks a part of its meter");
        return nullptr;
    }
    GiveMeterClips(meterClips, meterCollection, true);
    GiveMeterClips(frameClips, meterCollection, false);
    actions->m_Side = side;
    actions->m_IsFirstSide = side == 0;
    actions->m_IsOpponentSide = side != 0;
    actions->m_MeterBar = bar;
    actions->m_MaxMeter = ActionManager::kFixedMeterWidth;
    actions->m_MeterSprite = meterSprite;
    actions->m_FrameSprite = frameSprite;
    actions->m_InputBehaviour = touch;
    actions->m_PanelRoot = object->transform();
    actions->m_OverlayAnchor = meter->transform();
    for (int32_t i = 0; i < markers; ++i)
    {
        Ref<Game::Abilities::AbilityBar> marker = WriteMarker(object, i, slotCollection);
        if (marker == nullptr)
        {
            writer.Fail("the battle scene's " + name + " lacks its marker " + std::to_string(i));
            return nullptr;
        }
        marker->m_Manager = actions;
        actions->m_Markers->Add(marker);
    }
    return actions;
}

// A side's accessory gauge under its edge anchor: the panel with the item's icon, drawn
// whole and filled, the charge bar, the percent label and the touch area, which the HUD
// camera places; the icons show the gauge collection's sprites (the first the placeholder
// the gauge measures), the bar the HUD's plain one.
Ref<Game::Battle::AccessoryGauge> WriteGauge(const Ref<GameObject>& root, const std::string& name, bool firstSide, const Ref<NuvroEngine::Camera>& hud,
                                             const std::string& iconCollection)
{
    Ref<GameObject> edge = GameContentWriter::NewChild(root, name + "Edge");
    Ref<Sprite2DToolkit::CameraAnchorComponent> anchor = edge->AddComponent<Sprite2DToolkit::CameraAnchorComponent>();
    Ref<GameObject> object = GameContentWriter::NewChild(edge, name);
    Ref<Game::Battle::AccessoryGauge> gauge = object->AddComponent<Game::Battle::AccessoryGauge>();
    Ref<GameObject> panel = GameContentWriter::NewChild(object, "Panel");
    Ref<Sprite2DToolkit::UIItemComponent> button = panel->AddComponent<Sprite2DToolkit::UIItemComponent>();
    if (anchor == nullptr || gauge == nullptr || button == nullptr)
        return nullptr;
    anchor->m_AnchorPoint = firstSide ? Sprite2D::Anchor::kMiddleLeft : Sprite2D::Anchor::kMiddleRight;
    anchor->m_AnchorCamera = hud;
    gauge->set_IsFirstSide(firstSide);
    const NuvroEngine::Vector3 place = firstSide ? kFirstGaugePlace : kSecondGaugePlace;
    gauge->m_PositionForTeamOf1 = place;
    gauge->m_PositionForTeamOf2 = place;
    gauge->m_PositionForTeamOf3 = place;
    object->transform()->set_localPosition(place);
    gauge->m_Panel = panel->transform();
    gauge->m_Button = button;
    TouchInHud(button, hud, kGaugeHitCorner, kGaugeHitSize, 0);
    gauge->m_IconBackground = NewScenePart<Sprite2DToolkit::SpriteComponent>(panel, "Icon");
    gauge->m_IconFill = NewScenePart<Sprite2DToolkit::ClippedSpriteComponent>(panel, "IconFill");
    gauge->m_FillBar = NewScenePart<Sprite2DToolkit::ClippedSpriteComponent>(panel, "Fill");
    gauge->m_PercentLabel = NewHudLabel(panel, "Percent", kPercentLabelSize, kPercentLabelPlace);
    if (gauge->m_IconBackground == nullptr || gauge->m_IconFill == nullptr || gauge->m_FillBar == nullptr || gauge->m_PercentLabel == nullptr)
        return nullptr;
    gauge->m_IconBackground->m_CollectionPath = System::String::New(iconCollection);
    gauge->m_IconFill->m_CollectionPath = System::String::New(iconCollection);
    gauge->m_IconFill->transform()->set_localPosition(kGaugeIconFillPlace);
    gauge->m_FillBar->transform()->set_localPosition(kGaugeBarPlace);
    return gauge;
}

// The sprites of the gauges' icons: a placeholder, then the icon of every accessory of the
// catalogue (accessory.item "<id> <name> <icon> ..."), each once.
std::vector<std::string> GaugeIconNames(GameContentWriter& writer)
{
    std::vector<std::string> names{"Placeholder"};
    for (const std::string& line : writer.Manifest().List("accessory.item"))
    {
        std::istringstream fields(line);
        std::string id, item, icon;
        if (fields >> id >> item >> icon && std::find(names.begin(), names.end(), icon) == names.end())
            names.push_back(icon);
    }
    return names;
}

// The accessory side one carries when the scene is the first the process opens: an id of
// the catalogue's accessories (accessory.item), or -1 for none.
bool ReadFirstAccessory(GameContentWriter& writer, int32_t& id)
{
    const std::string text = writer.Manifest().Text("battle-scene.first-accessory");
    if (!ParseSceneCount(text, id))
    {
        writer.Fail("the manifest's battle-scene.first-accessory \"" + text + "\" is no accessory id");
        return false;
    }
    if (id < 0)
        return true;
    for (const std::string& line : writer.Manifest().List("accessory.item"))
    {
        std::istringstream fields(line);
        int32_t listed = -1;
        if (fields >> listed && listed == id)
            return true;
    }
    writer.Fail("the manifest's battle-scene.first-accessory " + text + " is no accessory.item of the catalogue");
    return false;
}

Ref<Game::Battle::BattleAnnouncer> WriteAnnouncer(GameContentWriter& writer, const Ref<GameObject>& root)
{
    using Game::Battle::BattleAnnouncer;
    std::vector<GameContentWriter::AnimatorState> states;
    if (!ReadSceneStates(writer, "battle-scene.announcer-state", states))
        return nullptr;
    for (const char* needed : {BattleAnnouncer::kNumberState, BattleAnnouncer::kStartState, BattleAnnouncer::kSkipState})
    {
        bool found = false;
        for (const GameContentWriter::AnimatorState& state : states)
            found = found || state.name == needed;
        if (!found)
        {
            writer.Fail("the manifest's battle-scene.announcer-state lacks the state " + std::string(needed) + ", which the announcer plays");
            return nullptr;
        }
    }
    ControllerRef controller = writer.NewAnimatorController(writer.Manifest().Text("battle-scene.announcer-controller"), states);
    Ref<GameObject> object = GameContentWriter::NewChild(root, "Announcer");
    Ref<BattleAnnouncer> announcer = object->AddComponent<BattleAnnouncer>();
    Ref<GameObject> banner = GameContentWriter::NewChild(object, "Banner");
    Ref<NuvroEngine::Animator> animator = banner->AddComponent<NuvroEngine::Animator>();
    if (controller == nullptr || announcer == nullptr || animator == nullptr)
        return nullptr;
    animator->set_runtimeAnimatorController(controller);
    announcer->m_Animator = animator;
    announcer->m_Label = NewHudLabel(banner, "Label", kAnnouncerLabelSize, kAnnouncerLabelPlace);
    banner->SetActive(false);
    return announcer;
}

// The battle's coin counter at the HUD's top, drawn at no size until it shows: the
// player's coins on a HUD label that the counter's animator states scale in and out and
// bump, with the victory's coins and a mission's paid through it.
constexpr const char* kCoinCounterController = "Battle/CoinCounterStates";
constexpr const char* kCoinCounterClipFolder = "Battle/CoinCounter";
constexpr const char* kCoinCounterLabel = "Amount";
constexpr float kCoinCounterLabelSize = 36.0f;
constexpr NuvroEngine::Vector3 kCoinCounterPlace{0.0f, 60.0f, -160.0f};
constexpr float kCoinCounterSeconds = 0.2f;

Ref<Game::Figures::CurrencyDisplay> WriteCoinCounter(GameContentWriter& writer, const Ref<GameObject>& root)
{
    using Game::Figures::CurrencyDisplay;
    using Keys = std::vector<GameContentWriter::ScaleKey>;
    const auto scaling = [&](const char* state, Keys keys) {
        return writer.NewAnimationClip(std::string(kCoinCounterClipFolder) + state, kCoinCounterSeconds, false, {}, {{kCoinCounterLabel, std::move(keys)}});
    };
    const NuvroEngine::Vector3 none{0.0f, 0.0f, 0.0f};
    const NuvroEngine::Vector3 whole{1.0f, 1.0f, 1.0f};
    const NuvroEngine::Vector3 bumped{1.2f, 1.2f, 1.0f};
    const Ref<NuvroEngine::AnimationClip> hidden = scaling(CurrencyDisplay::kHiddenState, Keys{{0.0f, none}});
    const Ref<NuvroEngine::AnimationClip> shown = scaling(CurrencyDisplay::kShowState, Keys{{0.0f, none}, {kCoinCounterSeconds, whole}});
    const Ref<NuvroEngine::AnimationClip> hiding = scaling(CurrencyDisplay::kHideState, Keys{{0.0f, whole}, {kCoinCounterSeconds, none}});
    const Ref<NuvroEngine::AnimationClip> bump =
        scaling(CurrencyDisplay::kBumpState, Keys{{0.0f, whole}, {kCoinCounterSeconds * 0.5f, bumped}, {kCoinCounterSeconds, whole}});
    if (hidden == nullptr || shown == nullptr || hiding == nullptr || bump == nullptr)
        return nullptr;
    const Ref<NuvroEngine::RuntimeAnimatorController> controller =
        writer.NewAnimatorController(kCoinCounterController, {{CurrencyDisplay::kHiddenState, kCoinCounterSeconds, "", hidden},
                                                              {CurrencyDisplay::kShowState, kCoinCounterSeconds, "", shown},
                                                              {CurrencyDisplay::kHideState, kCoinCounterSeconds, CurrencyDisplay::kHiddenState, hiding},
                                                              {CurrencyDisplay::kBumpState, kCoinCounterSeconds, "", bump}});
    if (controller == nullptr)
        return nullptr;
    const Ref<GameObject> object = GameContentWriter::NewChild(root, "CoinCounter");
    object->transform()->set_localPosition(kCoinCounterPlace);
    const Ref<CurrencyDisplay> counter = object->AddComponent<CurrencyDisplay>();
    counter->label = NewHudLabel(object, kCoinCounterLabel, kCoinCounterLabelSize, none);
    counter->animator = object->AddComponent<NuvroEngine::Animator>();
    if (counter->label == nullptr || counter->animator == nullptr)
        return nullptr;
    counter->animator->set_runtimeAnimatorController(controller);
    return counter;
}

// The end's two screens under the root, inactive, each showing its text, the victory's
// level-up display, hidden, and the coin counter; false when a part is missing.
bool WriteResultScreens(GameContentWriter& writer, const Ref<GameObject>& root, Game::Battle::BattleManager& manager, const std::string& victoryText,
                        const std::string& defeatText)
{
    Ref<GameObject> victory = GameContentWriter::NewChild(root, "VictoryScreen");
    manager.m_VictoryScreen = WriteBattleVictoryScreen(writer, victory);
    manager.m_LevelUpDisplay = WriteBattleLevelUpDisplay(writer, root);
    manager.m_CoinCounter = WriteCoinCounter(writer, root);
    Ref<RichText::RichTextBase> victoryLabel = NewHudLabel(victory, "Label", kResultLabelSize, kResultLabelPlace);
    Ref<GameObject> defeat = GameContentWriter::NewChild(root, "DefeatScreen");
    Ref<RichText::RichTextBase> defeatLabel = MakeHudLabel(defeat, kResultLabelSize, kResultLabelPlace);
    if (manager.m_VictoryScreen == nullptr || manager.m_LevelUpDisplay == nullptr || manager.m_CoinCounter == nullptr || victoryLabel == nullptr ||
        defeatLabel == nullptr)
        return false;
    victoryLabel->set_text(System::String::New(victoryText));
    defeatLabel->set_text(System::String::New(defeatText));
    manager.m_DefeatScreen = defeatLabel;
    victory->SetActive(false);
    defeat->SetActive(false);
    return true;
}

// The pixel size of a manifest's sprite collection "<path> <texture name> <size in
// pixels>", or 0 when the line does not give one.
float CollectionPixels(GameContentWriter& writer, const std::string& key)
{
    std::istringstream fields(writer.Manifest().Text(key));
    std::string path, texture;
    float side = 0.0f;
    return fields >> path >> texture >> side && side > 0.0f ? side : 0.0f;
}

// Where the HUD's drawn parts sit about their owners: a marker's badge at the frame's
// upper right corner, a card's type badge at its face's, each before the part it marks;
// a side's meter strip along its markers' row, behind them.
constexpr NuvroEngine::Vector3 kMarkerBadgePlace{13.0f, 13.0f, -1.0f};
constexpr NuvroEngine::Vector3 kCardBadgePlace{20.0f, 22.0f, -1.0f};
constexpr float kMeterStripDepth = 5.0f;
// A marker's ability icon in the middle of its frame, before it.
constexpr NuvroEngine::Vector3 kMarkerIconPlace{0.0f, 0.0f, -0.5f};
// The layer of the field, which the sides' view cameras draw, and the depth of the drop
// capsule's collider in its own units, about its flat icon.
constexpr int32_t kFieldLayer = 0;
constexpr float kDropCapsuleDepth = 10.0f;
// The battery's colour, which the white of its look's material shows.
constexpr NuvroEngine::Color kBatteryColour{0.2f, 0.9f, 1.0f, 1.0f};
constexpr NuvroEngine::Color kDropTokenColour{1.0f, 0.85f, 0.2f, 1.0f};
// The heal, boost and coin pickups draw the battery's look in colours of their own.
constexpr NuvroEngine::Color kHealPickupColour{0.4f, 1.0f, 0.6f, 1.0f};
constexpr NuvroEngine::Color kBoostPickupColour{1.0f, 0.3f, 0.7f, 1.0f};
constexpr NuvroEngine::Color kCoinPickupColour{1.0f, 0.6f, 0.05f, 1.0f};

// The "<path> <cell side of 2 to 64 pixels>" of a manifest's cell texture; false with the
// line refused.
bool ReadCellTexture(GameContentWriter& writer, const std::string& key, std::string& texturePath, int32_t& cell)
{
    const std::string line = writer.Manifest().Text(key);
    std::istringstream fields(line);
    std::string extra;
    if (!(fields >> texturePath >> cell) || fields >> extra || cell < 2 || cell > 64)
    {
        writer.Fail("the manifest's " + key + " \"" + line + "\" is not \"<path> <cell side of 2 to 64 pixels>\"");
        return false;
    }
    return true;
}

// The shapes of a manifest list "<name> <row>..." (the cell's rows from the top, a 1 for
// each pixel drawn), each name once, in the list's order; false with the line refused.
bool ReadCellShapes(GameContentWriter& writer, const std::string& key, int32_t cell, std::vector<std::string>& names,
                    std::vector<std::vector<std::string>>& shapes)
{
    for (const std::string& line : writer.Manifest().List(key))
    {
        std::istringstream fields(line);
        std::string name, row;
        std::vector<std::string> rows;
        fields >> name;
        while (fields >> row)
            rows.push_back(row);
        bool fits = !name.empty() && std::find(names.begin(), names.end(), name) == names.end() && rows.size() == size_t(cell);
        for (const std::string& each : rows)
            fits = fits && each.size() == size_t(cell) && each.find_first_not_of("01") == std::string::npos;
        if (!fits)
        {
            writer.Fail("the manifest's " + key + " \"" + line + "\" is not \"<icon named once>\" and " + std::to_string(cell) + " rows of " +
                        std::to_string(cell) + " 0s and 1s");
            return false;
        }
        names.push_back(name);
        shapes.push_back(rows);
    }
    return true;
}

// A texture of the shapes' cells side by side, white with each shape in its alpha, and the
// collection's sprites, one a shape in the same order, each set to cover its cell; null
// when the texture cannot be made.
Ref<NuvroEngine::Texture2D> WriteCellTexture(GameContentWriter& writer, const std::string& texturePath, int32_t cell,
                                             const std::vector<std::vector<std::string>>& shapes, Sprite2DToolkit::SpriteCollectionAsset& collection)
{
    const int32_t cells = static_cast<int32_t>(shapes.size());
    const int32_t width = cell * cells;
    std::vector<NuvroEngine::Color32> pixels;
    pixels.reserve(size_t(width) * size_t(cell));
    // The texture's rows go from the bottom up.
    for (int32_t y = cell - 1; y >= 0; --y)
        for (int32_t x = 0; x < width; ++x)
        {
            const bool drawn = shapes[size_t(x / cell)][size_t(y)][size_t(x % cell)] == '1';
            pixels.push_back(NuvroEngine::Color32{255, 255, 255, static_cast<uint8_t>(drawn ? 255 : 0)});
        }
    Ref<NuvroEngine::Texture2D> texture = writer.NewTexture(texturePath, width, cell, pixels);
    if (texture == nullptr)
        return nullptr;
    // Each sprite covers its cell from the middle of its first texel to the middle of its
    // last, so that the bilinear filter never mixes in a neighbour's shape.
    for (int32_t i = 0; i < cells; ++i)
    {
        Sprite2DToolkit::SpriteCollectionAssetSprite& sprite = *(*collection.Sprites)[i].Get();
        sprite.U = (static_cast<float>(i * cell) + 0.5f) / static_cast<float>(width);
        sprite.Width = static_cast<float>(cell - 1) / static_cast<float>(width);
        sprite.V = 0.5f / static_cast<float>(cell);
        sprite.Height = static_cast<float>(cell - 1) / static_cast<float>(cell);
    }
    return texture;
}

// The markers' ability icons: a texture of one cell for each icon of
// battle-scene.ability-icon ("<icon> <row>...", the cell's rows from the top, a 1 for each
// pixel drawn, the plain icon first, which a marker without an icon shows), white with the
// icon's shape in its alpha, a collection of one sprite a cell by the icon's name, and the
// marker icon's look drawn over that texture. Every icon an ability of abilities.icon
// names must be listed. The collection's path, or empty with the failure noted.
std::string WriteAbilityIcons(GameContentWriter& writer, BattleHudLooks& looks)
{
    ContentManifest& manifest = writer.Manifest();
    std::string texturePath;
    int32_t cell = 0;
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> shapes;
    if (!ReadCellTexture(writer, "battle-scene.icon-texture", texturePath, cell) || !ReadCellShapes(writer, "battle-scene.ability-icon", cell, names, shapes))
        return std::string();
    for (const std::string& line : manifest.List("abilities.icon"))
    {
        std::istringstream fields(line);
        std::string id, icon;
        if (fields >> id >> icon && std::find(names.begin(), names.end(), icon) == names.end())
        {
            writer.Fail("the manifest's abilities.icon \"" + line + "\" names an icon that battle-scene.ability-icon does not shape");
            return std::string();
        }
    }
    if (names.empty())
    {
        writer.Fail("the manifest gives the markers no battle-scene.ability-icon");
        return std::string();
    }
    const std::string path = WriteNamedSpriteCollection(writer, "battle-scene.icon-collection", names);
    Ref<Sprite2DToolkit::SpriteCollectionAsset> collection = path.empty() ? nullptr : writer.AssetAt<Sprite2DToolkit::SpriteCollectionAsset>(path);
    if (collection == nullptr)
        return std::string();
    Ref<NuvroEngine::Texture2D> texture = WriteCellTexture(writer, texturePath, cell, shapes, *collection.Get());
    if (texture == nullptr)
        return std::string();
    looks.SetOwnTexture(BattleHudLooks::kMarkerIcon, texture);
    return path;
}

// The drop capsule's type icons: a texture of one cell for each drop type's icon of
// drops.icon-shape (as the markers' icons, each type's icon once, no two alike), under the
// sprites of the capsule's icon collection (drops.icon-collection), which the capsule's
// look draws over it. False with the failure noted.
bool WriteDropIcons(GameContentWriter& writer, BattleHudLooks& looks)
{
    std::string texturePath;
    int32_t cell = 0;
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> shapes;
    if (!ReadCellTexture(writer, "drops.icon-texture", texturePath, cell) || !ReadCellShapes(writer, "drops.icon-shape", cell, names, shapes))
        return false;
    const std::string collectionPath = writer.Manifest().Text("drops.icon-collection");
    Ref<Sprite2DToolkit::SpriteCollectionAsset> collection =
        writer.AssetAt<Sprite2DToolkit::SpriteCollectionAsset>(collectionPath.substr(0, collectionPath.find(' ')));
    if (collection == nullptr || collection->Sprites == nullptr)
    {
        writer.Fail("the battle draws the capsule's type icons over the collection of drops.icon-collection, which is not written");
        return false;
    }
    // The shapes in the order of the collection's sprites, one a drop type.
    std::vector<std::vector<std::string>> ordered;
    for (int32_t i = 0; i < collection->Sprites->Length(); ++i)
    {
        const std::string icon = System::String::Utf8Of((*collection->Sprites)[i]->Name);
        const auto found = std::find(names.begin(), names.end(), icon);
        if (found == names.end())
        {
            writer.Fail("the manifest's drops.icon-shape gives the drop icon " + icon + " no shape");
            return false;
        }
        const std::vector<std::string>& shape = shapes[size_t(found - names.begin())];
        if (std::find(ordered.begin(), ordered.end(), shape) != ordered.end())
        {
            writer.Fail("the manifest's drops.icon-shape gives the drop icon " + icon + " another type's shape");
            return false;
        }
        ordered.push_back(shape);
    }
    if (ordered.size() != names.size())
    {
        writer.Fail("the manifest's drops.icon-shape shapes an icon that no drop type shows");
        return false;
    }
    Ref<NuvroEngine::Texture2D> texture = WriteCellTexture(writer, texturePath, cell, ordered, *collection.Get());
    if (texture == nullptr)
        return false;
    looks.SetOwnTexture(BattleHudLooks::kDropCapsule, texture);
    return true;
}
// The pause button at the HUD camera's upper right corner: its touch item and its drawn
// sprite beside it on one object, which the button takes as it wakes.
bool WritePauseButton(GameContentWriter& writer, const Ref<GameObject>& root, const Ref<NuvroEngine::Camera>& hud, const BattleHudLooks& looks,
                      const std::string& plainCollection, float plainPixels)
{
    Ref<GameObject> corner = GameContentWriter::NewChild(root, "PauseButtonCorner");
    Ref<Sprite2DToolkit::CameraAnchorComponent> anchor = corner->AddComponent<Sprite2DToolkit::CameraAnchorComponent>();
    Ref<GameObject> object = GameContentWriter::NewChild(corner, "PauseButton");
    Ref<Sprite2DToolkit::UIItemComponent> touch = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
    Ref<Sprite2DToolkit::SpriteComponent> sprite = object->AddComponent<Sprite2DToolkit::SpriteComponent>();
    if (anchor == nullptr || touch == nullptr || sprite == nullptr || object->AddComponent<Game::Core::PauseButton>() == nullptr)
    {
        writer.Fail("the battle scene lacks a part of its pause button");
        return false;
    }
    anchor->m_AnchorPoint = Sprite2D::Anchor::kUpperRight;
    anchor->m_AnchorCamera = hud;
    object->transform()->set_localPosition(kPauseButtonPlace);
    TouchInHud(touch, hud, kPauseButtonHitCorner, kPauseButtonHitSize, 0);
    sprite->m_CollectionPath = System::String::New(plainCollection);
    return looks.Draw(writer, object, BattleHudLooks::kPauseButton, plainPixels);
}

// The pause menu, inactive: the backdrop of the menu's collection and the quit, resume and
// settings buttons, each drawn in its look and taking touches in the HUD camera's world.
Ref<Game::FrontEnd::PauseMenu> WritePauseMenu(GameContentWriter& writer, const Ref<GameObject>& root, const Ref<NuvroEngine::Camera>& hud,
                                              const BattleHudLooks& looks, const std::string& plainCollection, float plainPixels)
{
    using Game::FrontEnd::PauseMenu;
    const std::string menuCollection = WriteNamedSpriteCollection(writer, "battle-scene.menu-collection", {"Plain"});
    const float menuPixels = CollectionPixels(writer, "battle-scene.menu-collection");
    if (menuCollection.empty())
        return nullptr;
    Ref<GameObject> object = GameContentWriter::NewChild(root, "PauseMenu");
    Ref<PauseMenu> menu = object->AddComponent<PauseMenu>();
    Ref<GameObject> backdrop = GameContentWriter::NewChild(object, "Backdrop");
    menu->backdrop = backdrop->AddComponent<Sprite2DToolkit::SpriteComponent>();
    Ref<Sprite2DToolkit::UIItemComponent> backdropTouch = backdrop->AddComponent<Sprite2DToolkit::UIItemComponent>();
    if (menu == nullptr || menu->backdrop == nullptr || backdropTouch == nullptr)
    {
        writer.Fail("the battle scene lacks its pause menu or the menu's backdrop");
        return nullptr;
    }
    object->transform()->set_localPosition(kPauseMenuPlace);
    menu->backdrop->m_CollectionPath = System::String::New(menuCollection);
    TouchInHud(backdropTouch, hud, NuvroEngine::Vector2{-0.5f * kFaderHitSize.x, -0.5f * kFaderHitSize.x},
               NuvroEngine::Vector2{kFaderHitSize.x, kFaderHitSize.x}, kMenuBackdropHitOrder);
    if (!looks.Draw(writer, backdrop, BattleHudLooks::kMenuBackdrop, menuPixels))
        return nullptr;
    const struct
    {
        const char* name;
        PauseMenu::ButtonRef PauseMenu::*button;
        const char* look;
    } buttons[] = {
        {"QuitButton", &PauseMenu::quitButton, BattleHudLooks::kMenuQuit},
        {"ResumeButton", &PauseMenu::resumeButton, BattleHudLooks::kMenuResume},
        {"SettingsButton", &PauseMenu::settingsButton, BattleHudLooks::kMenuSettings},
    };
    for (const auto& entry : buttons)
    {
        Ref<GameObject> button = GameContentWriter::NewChild(object, entry.name);
        Ref<Sprite2DToolkit::UIItemComponent> touch = button->AddComponent<Sprite2DToolkit::UIItemComponent>();
        Ref<Sprite2DToolkit::SpriteComponent> sprite = button->AddComponent<Sprite2DToolkit::SpriteComponent>();
        if (touch == nullptr || sprite == nullptr)
        {
            writer.Fail(std::string("the battle scene's pause menu lacks its ") + entry.name);
            return nullptr;
        }
        TouchInHud(touch, hud, kMenuButtonHitCorner, kMenuButtonHitSize, kMenuButtonHitOrder);
        sprite->m_CollectionPath = System::String::New(plainCollection);
        if (!looks.Draw(writer, button, entry.look, plainPixels))
            return nullptr;
        (*menu.Get()).*entry.button = touch;
    }
    menu->buttonSpacing = kMenuButtonSpacing;
    object->SetActive(false);
    return menu;
}

// The accessory panel's component on its root, with its name above its description on
// the body.
bool AddAccessoryPanel(const Ref<GameObject>& root, const Ref<GameObject>& body)
{
    Ref<Game::Items::AccessoryInfoPanel> panel = root->AddComponent<Game::Items::AccessoryInfoPanel>();
    if (panel == nullptr)
        return false;
    panel->m_NameLabel = NewHudLabel(body, "Name", kPanelNameSize, kPanelNamePlace);
    panel->m_DescriptionLabel = NewHudLabel(body, "Description", kPanelDescriptionSize, kPanelDescriptionPlace);
    return panel->m_NameLabel != nullptr && panel->m_DescriptionLabel != nullptr;
}

// The ability panel's four texts; the second text's height is the panel's to set.
bool AddAbilityPanel(const Ref<GameObject>& root, const Ref<GameObject>& body)
{
    Ref<Game::Abilities::AbilityInfoPanel> panel = root->AddComponent<Game::Abilities::AbilityInfoPanel>();
    if (panel == nullptr)
        return false;
    panel->NameText = NewHudLabel(body, "Name", kPanelNameSize, kPanelNamePlace);
    panel->DescriptionText = NewHudLabel(body, "Description", kPanelDescriptionSize, kPanelDescriptionPlace);
    panel->SubtitleText = NewHudLabel(body, "Subtitle", kPanelDescriptionSize, {0.0f, panel->SubtitleY, -1.0f});
    panel->UpgradeText = NewHudLabel(body, "Upgrade", kPanelDescriptionSize, kPanelUpgradePlace);
    return panel->NameText != nullptr && panel->DescriptionText != nullptr && panel->SubtitleText != nullptr && panel->UpgradeText != nullptr;
}

// The prefabs of the information pauses' detail panels at the paths the pauses spawn them
// from: each panel's component on its root and a drawn body beside the widget it
// describes.
bool WriteInfoPanels(GameContentWriter& writer, const BattleHudLooks& looks, const std::string& plainCollection, float plainPixels)
{
    using Game::Battle::BattleManager;
    const struct
    {
        const char* path;
        bool (*add)(const Ref<GameObject>&, const Ref<GameObject>&);
        NuvroEngine::Vector3 bodyPlace;
    } panels[] = {
        {BattleManager::kAccessoryInfoPanelPath, &AddAccessoryPanel, kAccessoryPanelBodyPlace},
        {BattleManager::kAbilityInfoPanelPath, &AddAbilityPanel, kAbilityPanelBodyPlace},
    };
    for (const auto& panel : panels)
    {
        Ref<GameObject> root = writer.NewPrefab(panel.path);
        if (root == nullptr)
            return false;
        Ref<GameObject> body = GameContentWriter::NewChild(root, "Body");
        Ref<Sprite2DToolkit::SpriteComponent> sprite = body->AddComponent<Sprite2DToolkit::SpriteComponent>();
        if (!panel.add(root, body) || sprite == nullptr)
        {
            writer.Fail(std::string("the detail panel ") + panel.path + " lacks its component or its body");
            return false;
        }
        root->set_layer(BattleHudLooks::kUiLayer);
        body->transform()->set_localPosition(panel.bodyPlace);
        sprite->m_CollectionPath = System::String::New(plainCollection);
        if (!looks.Draw(writer, body, BattleHudLooks::kInfoPanel, plainPixels))
            return false;
    }
    return true;
}

// The drop capsule floats in the field by side one's figure, where the side's view camera
// draws it: its type icon takes the capsule's look on the field's layer, and the unit box
// collider of its hit part, which the tap's ray must hit, is scaled to cover the drawn
// icon (the capsule's own small scale makes the look's units the field's).
bool DrawDropCapsule(GameContentWriter& writer, const BattleHudLooks& looks)
{
    const std::string path = writer.Manifest().Text("drops.capsule-prefab");
    Ref<GameObject> prefab = writer.PrefabAt(path);
    Ref<Game::Battle::DropCapsule> capsule = prefab != nullptr ? prefab->GetComponent<Game::Battle::DropCapsule>() : nullptr;
    Ref<NuvroEngine::BoxCollider> collider = prefab != nullptr ? prefab->GetComponentInChildren<NuvroEngine::BoxCollider>() : nullptr;
    const float iconPixels = CollectionPixels(writer, "drops.icon-collection");
    if (capsule == nullptr || capsule->typeIcon == nullptr || collider == nullptr || !(iconPixels > 0.0f))
    {
        writer.Fail("the battle draws the drop capsule, which drops.capsule-prefab " + path + " does not hold with its type icon and collider");
        return false;
    }
    Ref<GameObject> icon = capsule->typeIcon->gameObject();
    if (!looks.Draw(writer, icon, BattleHudLooks::kDropCapsule, iconPixels))
        return false;
    icon->set_layer(kFieldLayer);
    const NuvroEngine::Vector3 scale = icon->transform()->localScale();
    const float units = iconPixels / Sprite2DToolkit::SpriteCollectionAsset::kDefaultPixelsPerUnit;
    collider->transform()->set_localPosition(icon->transform()->localPosition());
    collider->transform()->set_localScale(NuvroEngine::Vector3{scale.x * units, scale.y * units, kDropCapsuleDepth});
    return true;
}

// Gives the HUD's sprites what draws them: side one's and side two's markers and meter
// strips, both rosters' cards and the heal button's icon, the sprites without a
// collection of their own taking the HUD's plain one.
bool DrawHud(GameContentWriter& writer, Game::Battle::BattleManager& manager, const BattleHudLooks& looks, const std::string& iconCollection)
{
    const std::string plainCollection = WriteNamedSpriteCollection(writer, "battle-scene.hud-collection", {"Plain"});
    const float plainPixels = CollectionPixels(writer, "battle-scene.hud-collection");
    const float slotPixels = CollectionPixels(writer, "abilities.slot-collection");
    const float badgePixels = CollectionPixels(writer, "battle-figures.roster-collection");
    if (plainCollection.empty())
        return false;
    auto plain = [&](const Ref<Sprite2DToolkit::SpriteComponent>& sprite) { sprite->m_CollectionPath = System::String::New(plainCollection); };
    const float gaugePixels = CollectionPixels(writer, "battle-scene.gauge-collection");
    const float iconPixels = CollectionPixels(writer, "battle-scene.icon-collection");
    // The fader starts clear: its first dim grows from nothing.
    Ref<Sprite2DToolkit::SpriteComponent> fader = manager.m_PauseFader->m_Sprite;
    plain(fader);
    fader->m_StoresColour = true;
    fader->m_StoredColour = NuvroEngine::Color{1.0f, 1.0f, 1.0f, 0.0f};
    if (!looks.Draw(writer, fader->gameObject(), BattleHudLooks::kFader, plainPixels))
        return false;
    fader->transform()->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, kFaderDepth});
    for (const Ref<Game::Battle::ActionManager>& actions : {manager.m_FirstActions, manager.m_SecondActions})
    {
        for (const Ref<Game::Abilities::AbilityBar>& marker : *actions->m_Markers.Get())
        {
            marker->m_Badge->transform()->set_localPosition(kMarkerBadgePlace);
            marker->m_Icon->transform()->set_localPosition(kMarkerIconPlace);
            marker->m_Icon->m_CollectionPath = System::String::New(iconCollection);
            if (!looks.Draw(writer, marker->m_Frame->gameObject(), BattleHudLooks::kMarkerFrame, slotPixels) ||
                !looks.Draw(writer, marker->m_Badge->gameObject(), BattleHudLooks::kMarkerBadge, slotPixels) ||
                !looks.Draw(writer, marker->m_Icon->gameObject(), BattleHudLooks::kMarkerIcon, iconPixels))
                return false;
        }
        plain(actions->m_MeterSprite);
        actions->m_MeterSprite->transform()->set_localPosition(NuvroEngine::Vector3{0.5f * actions->m_MaxMeter, 0.0f, kMeterStripDepth});
        if (!looks.Draw(writer, actions->m_MeterSprite->gameObject(), BattleHudLooks::kMeter, plainPixels))
            return false;
    }
    for (const Ref<Game::Battle::TeamRoster>& roster : {manager.m_FirstRoster, manager.m_SecondRoster})
        for (const Ref<Game::Battle::RosterCard>& card : *roster->m_Cards.Get())
        {
            plain(card->m_Portrait);
            card->m_TypeBadge->transform()->set_localPosition(kCardBadgePlace);
            if (!looks.Draw(writer, card->m_Portrait->gameObject(), BattleHudLooks::kCardPortrait, plainPixels) ||
                !looks.Draw(writer, card->m_TypeBadge->gameObject(), BattleHudLooks::kCardBadge, badgePixels))
                return false;
        }
    for (const Ref<Game::Battle::AccessoryGauge>& gauge : {manager.m_FirstGauge, manager.m_SecondGauge})
    {
        gauge->m_FillBar->m_CollectionPath = System::String::New(plainCollection);
        if (!looks.Draw(writer, gauge->m_IconBackground->gameObject(), BattleHudLooks::kGaugeIcon, gaugePixels) ||
            !looks.Draw(writer, gauge->m_IconFill->gameObject(), BattleHudLooks::kGaugeIconFill, gaugePixels) ||
            !looks.Draw(writer, gauge->m_FillBar->gameObject(), BattleHudLooks::kGaugeBar, plainPixels))
            return false;
    }
    // The battery's and the drop token's bodies: their colours are their sprites', since
    // a launch tints the body's material by its side.
    auto drawBody = [&](const std::string& key, const Ref<GameObject>& prefab, NuvroEngine::Color colour) -> Ref<NuvroEngine::MeshRenderer> {
        Ref<GameObject> body = GameContentWriter::NewChild(prefab, "Body");
        Ref<Sprite2DToolkit::SpriteComponent> sprite = body->AddComponent<Sprite2DToolkit::SpriteComponent>();
        if (sprite == nullptr)
            return nullptr;
        plain(sprite);
        sprite->m_StoresColour = true;
        sprite->m_StoredColour = colour;
        if (!looks.Draw(writer, body, key, plainPixels))
            return nullptr;
        return body->GetComponent<NuvroEngine::MeshRenderer>();
    };
    const std::string batteryPath = writer.Manifest().Text("battle.battery-prefab");
    Ref<GameObject> battery = writer.PrefabAt(batteryPath);
    Ref<Game::Battle::BatteryPickup> pickup = battery != nullptr ? battery->GetComponent<Game::Battle::BatteryPickup>() : nullptr;
    const std::string tokenPath = writer.Manifest().Text("drops.token-prefab");
    Ref<GameObject> tokenPrefab = writer.PrefabAt(tokenPath);
    Ref<Game::Battle::DropToken> token = tokenPrefab != nullptr ? tokenPrefab->GetComponent<Game::Battle::DropToken>() : nullptr;
    if (pickup == nullptr || token == nullptr)
    {
        writer.Fail("the battle's HUD draws the battery pickup and the drop token, which battle.battery-prefab " + batteryPath +
                    " and drops.token-prefab " + tokenPath + " do not both hold");
        return false;
    }
    pickup->Body = drawBody(BattleHudLooks::kBattery, battery, kBatteryColour);
    token->tokenRenderer = drawBody(BattleHudLooks::kDropToken, tokenPrefab, kDropTokenColour);
    if (pickup->Body == nullptr || token->tokenRenderer == nullptr)
        return false;
    Ref<GameObject> bonusPrefab = writer.PrefabAt(writer.Manifest().Text("drops.bonus-prefab"));
    Ref<Game::Battle::DropToken> bonus = bonusPrefab != nullptr ? bonusPrefab->GetComponent<Game::Battle::DropToken>() : nullptr;
    if (bonus == nullptr)
        return false;
    bonus->tokenRenderer = drawBody(BattleHudLooks::kDropToken, bonusPrefab, kDropTokenColour);
    if (bonus->tokenRenderer == nullptr)
        return false;
    if (!DrawDropCapsule(writer, looks))
        return false;
    for (const auto& [key, colour] :
         {std::pair{"battle.heal-prefab", kHealPickupColour}, std::pair{"battle.boost-prefab", kBoostPickupColour}, std::pair{"battle.coin-prefab", kCoinPickupColour}})
    {
        Ref<GameObject> prefab = writer.PrefabAt(writer.Manifest().Text(key));
        Ref<Game::Battle::BattlePickup> found = prefab != nullptr ? prefab->GetComponent<Game::Battle::BattlePickup>() : nullptr;
        if (found == nullptr)
        {
            writer.Fail("the battle's HUD draws the pickup of " + std::string(key) + ", which " + writer.Manifest().Text(key) + " does not hold");
            return false;
        }
        found->Body = drawBody(BattleHudLooks::kBattery, prefab, colour);
        if (found->Body == nullptr)
            return false;
    }
    plain(manager.m_HealItemButton->m_IconSprite);
    if (!looks.Draw(writer, manager.m_HealItemButton->m_IconSprite->gameObject(), BattleHudLooks::kHealIcon, plainPixels))
        return false;
    Ref<GameObject> root = manager.gameObject();
    if (!WritePauseButton(writer, root, manager.m_HudCamera, looks, plainCollection, plainPixels))
        return false;
    manager.m_PauseMenu = WritePauseMenu(writer, root, manager.m_HudCamera, looks, plainCollection, plainPixels);
    return manager.m_PauseMenu != nullptr && WriteInfoPanels(writer, looks, plainCollection, plainPixels);
}

void WriteSounds(GameContentWriter& writer)
{
    using Game::Battle::BattleManager;
    namespace Texts = Game::Battle::VisualTexts;
    ContentSounds::WriteNamedSounds(
        writer, "battle-scene.sound",
        {BattleManager::kIntroSound, BattleManager::kEntranceSound, BattleManager::kLastEntranceSound, BattleManager::kInfoSound,
         BattleManager::kVictorySting, BattleManager::kVictoryMusic, Game::Battle::BattleSetup::kDefaultMusic, Texts::kVanishSound,
         Texts::kAvoidSound, Texts::kDefaultHitSound, Game::Abilities::AbilityBar::kReadySound, Game::Battle::ActionManager::kTapSound,
         Game::Battle::ActionManager::kRefusalSound, Game::Battle::HealItemButton::kHealSound,
         Game::Battle::HealItemButton::kSecondTargetSound, Game::Battle::HealItemButton::kStackSound, Game::Battle::TeamRoster::kOpenSound,
         Game::Battle::TeamRoster::kCloseSound, Game::Battle::BoostPickup::kBoostSound, Game::Battle::BatteryPickup::kBatterySound,
         Game::Battle::AccessoryGauge::kFullSound, Game::Battle::AccessoryVisual::kHideSound, Game::Battle::StatusKind4Visual::kPopSound,
         Game::Battle::DropToken::kCollectSound, Game::Battle::DropToken::kDropSound, Game::Battle::DropCapsule::kAppearSound,
         Game::Battle::DropCapsule::kRouletteSound, Game::Battle::DropCapsule::kStopSound, Game::Battle::BattleRuleRoulette::kSpinSound,
         Game::Battle::BattleRuleRoulette::kStopSound, Game::Battle::BattleRuleDriver::kExplosionSound,
         Game::AbilityEffects::PartEffectBehaviour::kSound},
        "the battle");
}

void WriteBattleScene(GameContentWriter& writer)
{
    using Game::Battle::BattleManager;
    ContentManifest& manifest = writer.Manifest();
    const std::string name = manifest.Text("battle.scene");
    const std::string victoryText = manifest.Text("battle-scene.victory-text");
    const std::string defeatText = manifest.Text("battle-scene.defeat-text");
    int32_t markers = 0;
    int32_t cards = 0;
    if (!ParseSceneCount(manifest.Text("battle-scene.markers"), markers) || markers < 1)
        return writer.Fail("the manifest's battle-scene.markers is no count above 0");
    if (!ParseSceneCount(manifest.Text("battle-figures.roster-cards"), cards) || cards < 2)
        return writer.Fail("the manifest's battle-figures.roster-cards is no count above 1");
    Ref<GameObject> entrance = WriteEntranceEffect(writer);
    Ref<NuvroEngine::AnimationClip> introClip;
    ControllerRef intro = WriteIntroController(writer, introClip);
    ControllerRef result = WriteStateController(writer, "battle-scene.result-controller", "battle-scene.result-state", nullptr);
    ControllerRef accessory = WriteStateController(writer, "battle-scene.accessory-controller", "battle-scene.accessory-state", BattleManager::kAccessoryShotState);
    BattleManager::DefinitionList firstTeam = ReadTeam(writer, "battle-scene.first-team");
    BattleManager::DefinitionList secondTeam = ReadTeam(writer, "battle-scene.second-team");
    WriteArenas(writer);
    WriteSounds(writer);
    NuvroEngine::Color background{};
    const std::string backgroundText = manifest.Text("battle-scene.background");
    std::istringstream backgroundFields(backgroundText);
    if (!ContentLook::ParseColour(backgroundFields, background))
        return writer.Fail("the manifest's battle-scene.background \"" + backgroundText + "\" is not \"<red> <green> <blue> <alpha>\"");
    std::vector<SceneLight> lights;
    if (!ReadSceneLights(writer, lights))
        return;
    BattleHudLooks hudLooks;
    const std::string iconCollection = WriteAbilityIcons(writer, hudLooks);
    if (iconCollection.empty() || !WriteDropIcons(writer, hudLooks) || !hudLooks.Write(writer))
        return;
    int32_t firstAccessory = -1;
    if (!ReadFirstAccessory(writer, firstAccessory))
        return;
    if (name.empty() || entrance == nullptr || intro == nullptr || result == nullptr || accessory == nullptr)
        return;

    Ref<GameObject> root = writer.NewScene(name);
    if (root == nullptr)
        return;
    Ref<BattleManager> manager = root->AddComponent<BattleManager>();
    Ref<GameObject> overlay = GameContentWriter::NewChild(root, kPauseFaderName);
    Ref<Sprite2DToolkit::SpriteComponent> sprite = overlay->AddComponent<Sprite2DToolkit::SpriteComponent>();
    Ref<Game::Battle::ScreenFader> fader = overlay->AddComponent<Game::Battle::ScreenFader>();
    if (manager == nullptr || sprite == nullptr || fader == nullptr)
        return writer.Fail("the battle scene " + name + " lacks its manager or its pause fader");
    fader->m_Sprite = sprite;
    fader->m_TouchArea = overlay->AddComponent<Sprite2DToolkit::UIItemComponent>();
    fader->m_IgnoreTimeScale = true;
    overlay->SetActive(false);
    manager->m_PauseFader = fader;
    if (!AddScenePool(writer, root, entrance) || !AddTutorialOverlay(writer, root, name))
        return;
    // The scene's swipe detector, whose swipes side one's roster reads while pressed.
    if (NewScenePart<Game::FrontEnd::SwipeDetector>(root, "SwipeDetector") == nullptr)
        return writer.Fail("the battle scene " + name + " lacks its swipe detector");
    if (!AddDropSpawner(writer, root))
        return;

    manager->m_HudCamera = NewScenePart<NuvroEngine::Camera>(root, "HudCamera");
    manager->m_FirstCamera = WriteBattleCamera(root, "FirstCamera", true, background);
    manager->m_SecondCamera = WriteBattleCamera(root, "SecondCamera", false, background);
    manager->m_SplitView = NewScenePart<Game::Battle::SplitScreenView>(root, "SplitView");
    if (manager->m_HudCamera == nullptr || manager->m_FirstCamera == nullptr || manager->m_SecondCamera == nullptr || manager->m_SplitView == nullptr)
        return writer.Fail("the battle scene " + name + " lacks a camera or its split view");
    for (const Ref<Game::Battle::BattleCamera>& view : {manager->m_FirstCamera, manager->m_SecondCamera})
        KeepTutorialOverlayOffCamera(writer, view->m_ViewCamera);
    // The HUD camera draws the UI layer over the view cameras' frame.
    manager->m_HudCamera->set_clearFlags(kClearDepthOnly);
    manager->m_HudCamera->set_cullingMask(kUiLayerMask);
    manager->m_HudCamera->set_depth(1.0f);
    manager->m_HudCamera->set_orthographic(true);
    manager->m_HudCamera->set_orthographicSize(kHudHalfHeight);
    manager->m_HudCamera->set_nearClipPlane(1.0f);
    manager->m_HudCamera->set_farClipPlane(2.0f * kHudCameraDistance);
    manager->m_HudCamera->transform()->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, -kHudCameraDistance});
    // While the fader shows, a touch anywhere else lands on it (the pauses close on its
    // press, an expanded roster collapses on its release).
    if (fader->m_TouchArea == nullptr)
        return writer.Fail("the battle scene " + name + " lacks its pause fader's touch area");
    TouchInHud(fader->m_TouchArea, manager->m_HudCamera, kFaderHitCorner, kFaderHitSize, kFaderHitOrder);
    for (size_t i = 0; i < lights.size(); ++i)
    {
        Ref<GameObject> light = GameContentWriter::NewChild(root, "Light" + std::to_string(i + 1));
        light->transform()->set_localRotation(ContentLook::TiltThenTurnRotation(lights[i].tilt, lights[i].turn));
        if (!writer.AddDirectionalLight(light, lights[i].colour, lights[i].intensity))
            return;
    }
    manager->m_SplitView->m_CameraA = manager->m_FirstCamera->m_ViewCamera;
    manager->m_SplitView->m_CameraB = manager->m_SecondCamera->m_ViewCamera;
    for (const Ref<Game::Battle::BattleCamera>& camera : {manager->m_FirstCamera, manager->m_SecondCamera})
    {
        camera->m_SplitView = manager->m_SplitView;
        camera->m_BattleManager = manager;
    }
    manager->m_FirstCamera->m_Partner = manager->m_SecondCamera;
    manager->m_SecondCamera->m_Partner = manager->m_FirstCamera;

    std::vector<std::string> meterSprites = MeterClipNames(true);
    for (const std::string& clip : MeterClipNames(false))
        meterSprites.push_back(clip);
    const std::string meterCollection = WriteNamedSpriteCollection(writer, "battle-scene.meter-collection", meterSprites);
    std::string slotCollection;
    std::istringstream(manifest.Text("abilities.slot-collection")) >> slotCollection;
    manager->m_FirstActions = WriteActionManager(writer, root, "FirstActions", 0, markers, meterCollection, slotCollection);
    manager->m_SecondActions = WriteActionManager(writer, root, "SecondActions", 1, markers, meterCollection, slotCollection);
    if (manager->m_FirstActions == nullptr || manager->m_SecondActions == nullptr)
        return;
    // Side two's meter runs along the top of the screen.
    writer.SetTag(manager->m_SecondActions->gameObject(), Game::AbilityEffects::SpeedLooks::kTopMeterTag);
    manager->m_FirstActions->transform()->set_localPosition(kFirstActionsPlace);
    manager->m_SecondActions->transform()->set_localPosition(kSecondActionsPlace);
    // Side one's markers take the player's taps; side two's are the computer's.
    for (const Ref<Game::Abilities::AbilityBar>& marker : *manager->m_FirstActions->m_Markers.Get())
        TouchInHud(marker->m_TouchItem, manager->m_HudCamera, kMarkerHitCorner, kMarkerHitSize, 0);

    std::string badgeCollection;
    std::istringstream(manifest.Text("battle-figures.roster-collection")) >> badgeCollection;
    for (Ref<Game::Battle::TeamRoster>* roster : {&manager->m_FirstRoster, &manager->m_SecondRoster})
    {
        Ref<GameObject> object = GameContentWriter::NewChild(root, roster == &manager->m_FirstRoster ? "FirstRoster" : "SecondRoster");
        if (const std::string failure = BuildTeamRoster(object, cards, badgeCollection); !failure.empty())
            return writer.Fail("the battle scene's roster lacks " + failure);
        *roster = object->GetComponent<Game::Battle::TeamRoster>();
    }
    // The rosters dim the screen through the pause fader, which a look-up by name would
    // not find while it is switched off.
    manager->m_FirstRoster->m_Fader = manager->m_PauseFader;
    manager->m_SecondRoster->m_Fader = manager->m_PauseFader;
    manager->m_FirstRoster->transform()->set_localPosition(kFirstRosterPlace);
    manager->m_SecondRoster->transform()->set_localPosition(kSecondRosterPlace);
    // Side one's roster takes presses; its cards take touches only while it is expanded,
    // which switches their touch behaviours on.
    TouchInHud(manager->m_FirstRoster->m_TouchItem, manager->m_HudCamera, kRosterHitCorner, kRosterHitSize, kRosterHitOrder);
    for (const Ref<Game::Battle::RosterCard>& card : *manager->m_FirstRoster->m_Cards.Get())
    {
        TouchInHud(card->m_TouchItem, manager->m_HudCamera, kCardHitCorner, kCardHitSize, kCardHitOrder);
        card->m_TouchItem->set_enabled(false);
    }
    const std::string gaugeCollection = WriteNamedSpriteCollection(writer, "battle-scene.gauge-collection", GaugeIconNames(writer));
    manager->m_FirstGauge = WriteGauge(root, "FirstGauge", true, manager->m_HudCamera, gaugeCollection);
    manager->m_SecondGauge = WriteGauge(root, "SecondGauge", false, manager->m_HudCamera, gaugeCollection);
    // The heal button slides along its place's x, which its holder gives, itself held at the
    // HUD camera's right edge.
    Ref<GameObject> healEdge = GameContentWriter::NewChild(root, "HealItemEdge");
    Ref<Sprite2DToolkit::CameraAnchorComponent> healAnchor = healEdge->AddComponent<Sprite2DToolkit::CameraAnchorComponent>();
    if (healAnchor == nullptr)
        return writer.Fail("the battle scene " + name + " lacks its heal button's edge anchor");
    healAnchor->m_AnchorPoint = Sprite2D::Anchor::kMiddleRight;
    healAnchor->m_AnchorCamera = manager->m_HudCamera;
    Ref<GameObject> healPlace = GameContentWriter::NewChild(healEdge, "HealItemPlace");
    healPlace->transform()->set_localPosition(kHealButtonPlace);
    Ref<GameObject> heal = GameContentWriter::NewChild(healPlace, "HealItemButton");
    manager->m_HealItemButton = heal->AddComponent<Game::Battle::HealItemButton>();
    manager->m_Announcer = WriteAnnouncer(writer, root);
    manager->m_StageRoot = NewScenePart<Game::Battle::BattleStage>(root, "Stage");
    if (manager->m_FirstGauge == nullptr || manager->m_SecondGauge == nullptr || manager->m_HealItemButton == nullptr || manager->m_Announcer == nullptr ||
        manager->m_StageRoot == nullptr)
        return writer.Fail("the battle scene " + name + " lacks a gauge, its heal button, its announcer or its stage");
    Ref<Sprite2DToolkit::UIItemComponent> healTouch = heal->AddComponent<Sprite2DToolkit::UIItemComponent>();
    manager->m_HealItemButton->m_InputBehaviour = healTouch;
    TouchInHud(healTouch, manager->m_HudCamera, kHealHitCorner, kHealHitSize, 0);
    manager->m_HealItemButton->m_IconSprite = NewScenePart<Sprite2DToolkit::SpriteComponent>(heal, "Icon");
    manager->m_HealItemButton->m_DragIcon = GameContentWriter::NewChild(heal, "DragIcon");
    manager->m_HealItemButton->m_DragIcon->SetActive(false);
    manager->m_HealItemButton->m_DragIconParent = heal->transform();

    Ref<GameObject> buttons = GameContentWriter::NewChild(root, "ButtonRow");
    manager->m_ButtonRow = buttons->AddComponent<Game::Battle::BattleButtonRow>();
    manager->m_FirstCountdownText = NewHudLabel(root, "FirstCountdown", kCountdownLabelSize, kFirstCountdownPlace);
    manager->m_SecondCountdownText = NewHudLabel(root, "SecondCountdown", kCountdownLabelSize, kSecondCountdownPlace);
    if (manager->m_ButtonRow == nullptr || manager->m_FirstCountdownText == nullptr || manager->m_SecondCountdownText == nullptr)
        return writer.Fail("the battle scene " + name + " lacks its button row or a countdown label");
    manager->m_ButtonRow->m_FirstButton = GameContentWriter::NewChild(buttons, "FirstButton");
    // The opponent's name under side two's meter, which the start shows only in a session
    // battle.
    manager->m_OpponentNameLabel = NewHudLabel(root, "OpponentName", kOpponentLabelSize, kOpponentLabelPlace);
    if (manager->m_OpponentNameLabel == nullptr)
        return writer.Fail("the battle scene " + name + " lacks its opponent label");
    manager->m_OpponentNameLabel->gameObject()->SetActive(false);
    for (const Ref<RichText::RichTextBase>& countdown : {manager->m_FirstCountdownText, manager->m_SecondCountdownText})
        countdown->gameObject()->SetActive(false);
    if (!WriteResultScreens(writer, root, *manager.Get(), victoryText, defeatText))
        return writer.Fail("the battle scene " + name + " lacks a part of its victory or defeat screen");

    if (!DrawHud(writer, *manager.Get(), hudLooks, iconCollection))
        return;

    manager->m_IntroCameraController = intro;
    manager->m_ResultCameraController = result;
    manager->m_AccessoryCameraController = accessory;
    manager->m_TestFirstAccessory = firstAccessory;
    manager->m_DefaultFirstFigures = firstTeam;
    manager->m_DefaultSecondFigures = secondTeam;
}
} // namespace

void WriteBattleSceneContent(GameContentWriter& writer)
{
    WriteBattleScene(writer);
}

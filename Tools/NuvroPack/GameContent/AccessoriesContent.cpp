// The battle's accessories: one accessory record in the item catalogue and the visuals it
// spawns from the pool.
// - the record: its id, name, icon, charge numbers and offsets from the manifest, added to
//   the catalogue the player data's area wrote, at "Items/<name>";
// - its visual at the record's resource path: a model cut-in visual on the root; "Model"
//   with the animator of the accessory's use and its animation-event helper; "CutIn", the
//   cut-in model with its own animator and a part; "Anchor", where the cut-in shows;
// - a particle cut-in visual beside it: the particle visual on the root, "Model" with the
//   same controller and helper, and "Particles", the particle system it clears and plays.
// The use's clip fires the cut-in's show and hide and the visual's release; the bundle is
// refused when the cues lack one of them.
//
// Manifest lines: accessory.item "<id> <name> <icon> <full> <cap> <passive seconds>
// <passive percent> <drain seconds> <drain percent>"; accessory.offsets "<spawn first x y z>
// <spawn second x y z> <framing A x y z> <framing B x y z>"; accessory.visual-prefab,
// accessory.particle-prefab, accessory.controller, accessory.cut-in-controller (paths);
// accessory.state, accessory.cut-in-state "<name> <seconds> [<next state>]";
// accessory.cue "<state> <seconds> <cue>"; accessory.effect "<type> <trigger> <target side>
// <int value> <float value> [<key>=<value> ...]", one effect of the record each, in order,
// the keys stat, meter, kind, int2, mode, int4 (numbers), flags (four 0 or 1), interval
// (<min>,<max> seconds), immediately and reapply (0 or 1), event and sound (texts) and
// override (<figure key>:<int value>); battery.item "<id> <name>" and battery.effect
// "<type> <int value> <float value> <int slot> <float slot>", a battery record beside it.

#include <sstream>
#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/Battle/AccessoryDefinition.h"
#include "Game/Battle/AccessoryVisual.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Items/AccessoryItem.h"
#include "Game/Items/BatteryItem.h"
#include "Game/Items/ItemCatalog.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;
using AccessoryControllerRef = Ref<NuvroEngine::RuntimeAnimatorController>;

// The animator helper's method that relays a clip's event to the visual.
constexpr const char* kAccessoryCueMethod = "ForwardEvent";

struct AccessoryCue
{
    std::string state;
    float time;
    std::string cue;
};

std::vector<GameContentWriter::AnimatorState> ReadAccessoryStates(GameContentWriter& writer, const std::string& key)
{
    std::vector<GameContentWriter::AnimatorState> states;
    for (const std::string& line : writer.Manifest().List(key))
    {
        std::istringstream fields(line);
        GameContentWriter::AnimatorState state;
        std::string extra;
        if (!(fields >> state.name >> state.seconds) || (fields >> state.next && fields >> extra))
        {
            writer.Fail("the manifest's " + key + " \"" + line + "\" is not \"<name> <seconds> [<next state>]\"");
            return {};
        }
        states.push_back(state);
    }
    if (states.empty())
        writer.Fail("the manifest lists no " + key);
    return states;
}

// The use's controller: its states, the first of which fires the listed cues; every
// trigger the visuals answer must be among them.
AccessoryControllerRef WriteAccessoryController(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text("accessory.controller");
    std::vector<GameContentWriter::AnimatorState> states = ReadAccessoryStates(writer, "accessory.state");
    std::vector<AccessoryCue> cues;
    for (const std::string& line : manifest.List("accessory.cue"))
    {
        std::istringstream fields(line);
        AccessoryCue cue;
        std::string extra;
        if (!(fields >> cue.state >> cue.time >> cue.cue) || fields >> extra)
        {
            writer.Fail("the manifest's accessory.cue \"" + line + "\" is not \"<state> <seconds> <cue>\"");
            return nullptr;
        }
        cues.push_back(cue);
    }
    using Game::Battle::AccessoryVisual;
    for (const char* needed : {AccessoryVisual::kShowTextA, AccessoryVisual::kShowTextD, AccessoryVisual::kHideTextA, AccessoryVisual::kReleaseText})
    {
        bool found = false;
        for (const AccessoryCue& cue : cues)
            found = found || cue.cue == needed;
        if (!found)
        {
            writer.Fail(std::string("the accessory's visuals wait for the cue ") + needed + ", which accessory.cue does not list");
            return nullptr;
        }
    }
    if (states.empty())
        return nullptr;
    for (GameContentWriter::AnimatorState& state : states)
    {
        std::vector<GameContentWriter::ClipEvent> events;
        for (const AccessoryCue& cue : cues)
            if (cue.state == state.name)
                events.push_back({cue.time, kAccessoryCueMethod, cue.cue});
        if (events.empty())
            continue;
        state.clip = writer.NewAnimationClip(path + "/" + state.name, state.seconds, false, events);
        if (state.clip == nullptr)
            return nullptr;
    }
    return writer.NewAnimatorController(path, states);
}

Ref<NuvroEngine::Animator> AddAccessoryAnimator(GameContentWriter& writer, const Ref<GameObject>& root, const Ref<GameObject>& owner,
                                                const AccessoryControllerRef& controller)
{
    Ref<NuvroEngine::Animator> animator = owner->AddComponent<NuvroEngine::Animator>();
    if (animator == nullptr)
        return nullptr;
    animator->set_runtimeAnimatorController(controller);
    return writer.LoadFirst(root.Get(), controller.Get()) ? animator : nullptr;
}

// The root's model: the use's animator and the helper that relays its clip's events.
bool AddAccessoryModel(GameContentWriter& writer, const Ref<GameObject>& root, Game::Battle::AccessoryVisual& visual,
                       const AccessoryControllerRef& controller)
{
    Ref<GameObject> model = GameContentWriter::NewChild(root, "Model");
    visual.m_ModelAnimator = AddAccessoryAnimator(writer, root, model, controller);
    visual.m_AnimationEvents = model->AddComponent<Game::Core::AnimatorHelper>();
    return visual.m_ModelAnimator != nullptr && visual.m_AnimationEvents != nullptr;
}

void WriteModelCutInPrefab(GameContentWriter& writer, const std::string& path, const AccessoryControllerRef& controller,
                           const AccessoryControllerRef& cutInController)
{
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<Game::Battle::ModelCutInVisual> visual = root->AddComponent<Game::Battle::ModelCutInVisual>();
    if (visual == nullptr || !AddAccessoryModel(writer, root, *visual, controller))
        return writer.Fail("the prefab " + path + " lacks its visual or its model's animator");
    visual->m_CutInModel = GameContentWriter::NewChild(root, "CutIn");
    GameContentWriter::NewChild(visual->m_CutInModel, "Part");
    visual->m_CutInAnimator = AddAccessoryAnimator(writer, root, visual->m_CutInModel, cutInController);
    Ref<GameObject> anchor = GameContentWriter::NewChild(root, "Anchor");
    anchor->transform()->set_localPosition(NuvroEngine::Vector3{0, 1, -2});
    visual->m_Anchor = anchor->transform();
    if (visual->m_CutInAnimator == nullptr)
        writer.Fail("the prefab " + path + " lacks its cut-in's animator");
}

void WriteParticleCutInPrefab(GameContentWriter& writer, const std::string& path, const AccessoryControllerRef& controller)
{
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<Game::Battle::ParticleCutInVisual> visual = root->AddComponent<Game::Battle::ParticleCutInVisual>();
    if (visual == nullptr || !AddAccessoryModel(writer, root, *visual, controller))
        return writer.Fail("the prefab " + path + " lacks its visual or its model's animator");
    visual->m_CutInParticles = GameContentWriter::NewChild(root, "Particles")->AddComponent<NuvroEngine::ParticleSystem>();
    if (visual->m_CutInParticles == nullptr)
        writer.Fail("the prefab " + path + " lacks its particle system");
}

bool ReadAccessoryVector(std::istringstream& fields, NuvroEngine::Vector3& value)
{
    return static_cast<bool>(fields >> value.x >> value.y >> value.z);
}

// One effect of the manifest's line; false when the line does not read.
bool ReadAccessoryEffect(const std::string& line, Game::Battle::AccessoryEffect& effect)
{
    std::istringstream fields(line);
    if (!(fields >> effect.Type >> effect.Trigger >> effect.TargetSide >> effect.IntValue >> effect.FloatValue))
        return false;
    std::string pair;
    while (fields >> pair)
    {
        const size_t equals = pair.find('=');
        if (equals == std::string::npos)
            return false;
        const std::string key = pair.substr(0, equals);
        std::string value = pair.substr(equals + 1);
        std::istringstream number(value);
        if (key == "flags")
        {
            if (value.size() != 4 || value.find_first_not_of("01") != std::string::npos)
                return false;
            effect.FlagA = value[0] == '1';
            effect.FlagB = value[1] == '1';
            effect.FlagC = value[2] == '1';
            effect.FlagD = value[3] == '1';
            continue;
        }
        if (key == "event" || key == "sound")
        {
            (key == "event" ? effect.EventName : effect.Sound) = System::String::New(value);
            effect.PlaySound = effect.PlaySound || key == "sound";
            continue;
        }
        if (key == "interval" || key == "override")
        {
            const char separator = key == "interval" ? ',' : ':';
            const size_t at = value.find(separator);
            if (at == std::string::npos)
                return false;
            value[at] = ' ';
            std::istringstream two(value);
            if (key == "interval")
            {
                if (!(two >> effect.IntervalRange.Min >> effect.IntervalRange.Max))
                    return false;
                continue;
            }
            Ref<Game::Battle::AccessoryEffectOverride> entry = ScriptRuntime::New<Game::Battle::AccessoryEffectOverride>();
            if (!(two >> entry->FigureKey >> entry->IntValue))
                return false;
            entry->IntValue2 = effect.IntValue2;
            entry->Mode = effect.Mode;
            entry->IntValue4 = effect.IntValue4;
            entry->FloatValue = effect.FloatValue;
            entry->Status = effect.Status;
            effect.Overrides->Add(entry);
            continue;
        }
        int32_t* target = key == "stat" ? &effect.Stat : key == "meter" ? &effect.MeterTarget : key == "kind" ? &effect.StatusKind
                        : key == "int2" ? &effect.IntValue2 : key == "mode" ? &effect.Mode : key == "int4" ? &effect.IntValue4 : nullptr;
        if (target != nullptr)
        {
            if (!(number >> *target))
                return false;
            continue;
        }
        int32_t flag = 0;
        if ((key != "immediately" && key != "reapply") || !(number >> flag) || (flag != 0 && flag != 1))
            return false;
        (key == "immediately" ? effect.StartImmediately : effect.Reapply) = flag == 1;
    }
    // A status effect reads its record, which every effect carries for it.
    if (effect.Status == nullptr)
        effect.Status = ScriptRuntime::New<Game::Abilities::StatusTimer>();
    return true;
}

void WriteAccessoryItem(GameContentWriter& writer, const std::string& visualPath)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string line = manifest.Text("accessory.item");
    const std::string offsets = manifest.Text("accessory.offsets");
    // An accessory without effects runs nothing.
    const std::vector<std::string> effectLines = manifest.Has("accessory.effect") ? manifest.List("accessory.effect") : std::vector<std::string>{};
    Ref<Game::Core::ItemCatalog> catalog = writer.AssetAt<Game::Core::ItemCatalog>(Game::Core::AssetRegistry::kItemCatalogPath);
    if (catalog == nullptr)
        return writer.Fail("the accessory's record needs the item catalogue, which no area before it wrote");
    std::istringstream fields(line);
    int32_t id = 0;
    std::string name;
    std::string icon;
    int32_t full = 0;
    int32_t cap = 0;
    float numbers[4] = {};
    if (!(fields >> id >> name >> icon >> full >> cap >> numbers[0] >> numbers[1] >> numbers[2] >> numbers[3]))
        return writer.Fail("the manifest's accessory.item \"" + line +
                           "\" is not \"<id> <name> <icon> <full> <cap> <passive seconds> <passive percent> <drain seconds> <drain percent>\"");
    Ref<Game::Battle::AccessoryDefinition> item = writer.NewAsset<Game::Battle::AccessoryDefinition>("Items/" + name);
    if (item == nullptr)
        return;
    for (const std::string& effectLine : effectLines)
    {
        Ref<Game::Battle::AccessoryEffect> effect = ScriptRuntime::New<Game::Battle::AccessoryEffect>();
        if (!ReadAccessoryEffect(effectLine, *effect.Get()))
            return writer.Fail("the manifest's accessory.effect \"" + effectLine +
                               "\" is not \"<type> <trigger> <target side> <int value> <float value> [<key>=<value> ...]\"");
        item->Effects->Add(effect);
    }
    std::istringstream places(offsets);
    if (!ReadAccessoryVector(places, item->m_SpawnOffsetFirstSide) || !ReadAccessoryVector(places, item->m_SpawnOffsetSecondSide) ||
        !ReadAccessoryVector(places, item->m_DisplayOffsetA) || !ReadAccessoryVector(places, item->m_DisplayOffsetB))
        return writer.Fail("the manifest's accessory.offsets \"" + offsets + "\" is not four \"<x> <y> <z>\"");
    item->Id = id;
    item->Name = System::String::New(name);
    item->m_IconSpriteName = System::String::New(icon);
    item->m_MaxCharge = full;
    item->m_ChargeCap = cap;
    item->m_VisualResourcePath = System::String::New(visualPath);
    item->m_PassiveInterval = numbers[0];
    item->m_PassivePercent = numbers[1];
    item->m_DrainInterval = numbers[2];
    item->m_DrainPercent = numbers[3];
    catalog->Items->Add(item);
    catalog->LastId = std::max(catalog->LastId, id);
    writer.LoadFirst(catalog.Get(), item.Get());
}
// The battery record in the catalogue, at "Items/<name>".
void WriteBatteryItem(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string line = manifest.Text("battery.item");
    const std::vector<std::string> effectLines = manifest.List("battery.effect");
    Ref<Game::Core::ItemCatalog> catalog = writer.AssetAt<Game::Core::ItemCatalog>(Game::Core::AssetRegistry::kItemCatalogPath);
    if (catalog == nullptr)
        return writer.Fail("the battery's record needs the item catalogue, which no area before it wrote");
    std::istringstream fields(line);
    int32_t id = 0;
    std::string name;
    if (!(fields >> id >> name))
        return writer.Fail("the manifest's battery.item \"" + line + "\" is not \"<id> <name>\"");
    Ref<Game::Items::BatteryItem> item = writer.NewAsset<Game::Items::BatteryItem>("Items/" + name);
    if (item == nullptr)
        return;
    for (const std::string& effectLine : effectLines)
    {
        Ref<Game::Items::BatteryEffect> effect = ScriptRuntime::New<Game::Items::BatteryEffect>();
        std::istringstream values(effectLine);
        if (!(values >> effect->Type >> effect->IntValue >> effect->FloatValue >> effect->IntSlot >> effect->FloatSlot))
            return writer.Fail("the manifest's battery.effect \"" + effectLine + "\" is not \"<type> <int value> <float value> <int slot> <float slot>\"");
        item->Effects->Add(effect);
    }
    item->Id = id;
    item->Name = System::String::New(name);
    catalog->Items->Add(item);
    catalog->LastId = std::max(catalog->LastId, id);
    writer.LoadFirst(catalog.Get(), item.Get());
}
} // namespace

void WriteAccessoriesContent(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string visualPath = manifest.Text("accessory.visual-prefab");
    const std::string particlePath = manifest.Text("accessory.particle-prefab");
    const AccessoryControllerRef controller = WriteAccessoryController(writer);
    std::vector<GameContentWriter::AnimatorState> cutInStates = ReadAccessoryStates(writer, "accessory.cut-in-state");
    const std::string cutInPath = manifest.Text("accessory.cut-in-controller");
    WriteAccessoryItem(writer, visualPath);
    WriteBatteryItem(writer);
    if (controller == nullptr || cutInStates.empty())
        return;
    const AccessoryControllerRef cutIn = writer.NewAnimatorController(cutInPath, cutInStates);
    if (cutIn == nullptr)
        return;
    WriteModelCutInPrefab(writer, visualPath, controller, cutIn);
    WriteParticleCutInPrefab(writer, particlePath, controller);
}

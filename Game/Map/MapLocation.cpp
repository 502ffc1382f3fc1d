#include "Game/Map/MapLocation.h"

#include "Game/Map/GameContext.h"
#include "Game/Map/MapTuning.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
bool LocationPartExists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

void SetLocationPartActive(const Ref<NuvroEngine::GameObject>& object, bool active)
{
    if (LocationPartExists(object.Get()))
        object->SetActive(active);
}
} // namespace

void MapLocationStage::ctor()
{
    Name = System::String::New("");
    RequiredKey = -1;
    ActiveEntryId = -1;
    ExcludedKey = -1;
}

void MapLocation::ctor()
{
    Stages = ScriptRuntime::New<StageList>();
}

void MapLocation::Awake()
{
    if (Button == nullptr)
        Button = GetComponent<Sprite2DToolkit::UIItemComponent>();
}

std::string MapLocation::PrefabPath() const
{
    std::string path;
    if (MapTuning* tuning = MapTuning::Installed(); tuning != nullptr && tuning->LocationPrefabPath(LocationId, path))
        return path;
    return kDefaultPrefabPath;
}

void MapLocation::Show()
{
    // Anything but a game object at the path counts as no prefab.
    if (!LocationPartExists(Visual.Get()))
        if (const std::string path = PrefabPath(); !path.empty())
            if (Ref<NuvroEngine::GameObject> prefab = NuvroEngine::AsCast<NuvroEngine::GameObject>(NuvroEngine::Resources::Load(System::String::New(path)).Get());
                LocationPartExists(prefab.Get()))
                Visual = NuvroEngine::Object::Instantiate(prefab);
    if (LocationPartExists(Visual.Get()))
    {
        Ref<NuvroEngine::Transform> visual = Visual->transform();
        visual->SetParent(transform(), false);
        visual->set_localPosition(NuvroEngine::Vector3{});
        visual->set_localRotation(NuvroEngine::Quaternion::identity());
        for (int32_t i = 0; i < visual->childCount(); ++i)
            if (Ref<NuvroEngine::GameObject> child = visual->GetChild(i)->gameObject(); System::String::Utf8Of(child->name()) == kAlertChildName)
                AlertObject = child;
    }
    if (LocationPartExists(Button.Get()))
        Button->set_enabled(true);
    Ref<NuvroEngine::Transform> own = transform();
    for (int32_t i = 0; i < own->childCount(); ++i)
        if (Ref<NuvroEngine::GameObject> child = own->GetChild(i)->gameObject(); child.Get() != AlertObject.Get())
            child->SetActive(true);
    // Showing the visual is the last of it: the place stands at once, also for a stage
    // that would come with an effect.
    SetLocationPartActive(Visual, true);
    if (Ref<GameContext> context = GameContext::Instance(); LocationPartExists(context.Get()) && !context->ShownLocations->Contains(Ref<MapLocation>(this)))
        context->ShownLocations->Add(Ref<MapLocation>(this));
}

void MapLocation::Hide()
{
    if (LocationPartExists(Visual.Get()))
    {
        if (CurrentStage != nullptr)
            SetLocationPartActive(CurrentStage->AlternateObject, true);
        Visual->SetActive(false);
    }
    if (LocationPartExists(Button.Get()))
        Button->set_enabled(false);
    Ref<NuvroEngine::Transform> own = transform();
    for (int32_t i = 0; i < own->childCount(); ++i)
        if (Ref<NuvroEngine::GameObject> child = own->GetChild(i)->gameObject(); child.Get() != Visual.Get())
            child->SetActive(false);
    if (Ref<GameContext> context = GameContext::Instance(); LocationPartExists(context.Get()))
        context->ShownLocations->Remove(Ref<MapLocation>(this));
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapLocationStage, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapLocationStage")
{
    using Game::Map::MapLocationStage;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Method("ctor", &MapLocationStage::ctor);
    c.Field("Name", &MapLocationStage::Name);
    c.Field("RequiredKey", &MapLocationStage::RequiredKey);
    c.Field("ActiveEntryId", &MapLocationStage::ActiveEntryId);
    c.Field("ExcludedKey", &MapLocationStage::ExcludedKey);
    c.Field("AppearWithEffect", &MapLocationStage::AppearWithEffect);
    c.Field("DisappearWithEffect", &MapLocationStage::DisappearWithEffect);
    c.Field("Relocates", &MapLocationStage::Relocates);
    c.Field("AlternateObject", &MapLocationStage::AlternateObject);
    c.Field("PositionMarker", &MapLocationStage::PositionMarker);
    c.Field("MainConversation", &MapLocationStage::MainConversation);
}

NUVRO_SCRIPT_CLASS(Game::Map::MapLocationPreset, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapLocationPreset")
{
    using Game::Map::MapLocationPreset;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Name", &MapLocationPreset::Name);
    c.Field("Stage", &MapLocationPreset::Stage);
}

NUVRO_SCRIPT_CLASS(Game::Map::MapLocation, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapLocation")
{
    using Game::Map::MapLocation;
    c.Method("ctor", &MapLocation::ctor);
    c.Method("Awake", &MapLocation::Awake);
    c.Field("AvailableByDay", &MapLocation::AvailableByDay);
    c.Field("AvailableAtNight", &MapLocation::AvailableAtNight);
    c.Field("Button", &MapLocation::Button);
    c.Field("AlertObject", &MapLocation::AlertObject);
    c.Field("LocationId", &MapLocation::LocationId);
    c.Field("Stages", &MapLocation::Stages);
    c.Field("CurrentStage", &MapLocation::CurrentStage);
    c.Field("Visual", &MapLocation::Visual);
    c.Method("get_AvailableByDay", &MapLocation::get_AvailableByDay);
    c.Method("get_AvailableAtNight", &MapLocation::get_AvailableAtNight);
    c.Method("Show", &MapLocation::Show);
    c.Method("Hide", &MapLocation::Hide);
}

/*
 * Registers the core types: first the value types as non-object records, then the abstract base
 * classes, and last the tag manager and resource manager through their own functions.
 * RegisterObjectClass turns a flat description into the registration that the type registry takes.
 * GetCoreValueType finds a value type's record by name in the same static table that
 * RegisterCoreClasses registers.
 */
#include "Runtime/BaseClasses/CoreTypeRegistration.h"

#include <cstring>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Misc/ResourceManager.h"

namespace
{
// A name's position gives both its type ID and its record: "int" gets 100000, "Vector3f" at index
// 5 gets 100005 and "void" gets 100011. Inserting a name in the middle shifts the IDs of those
// after it.
const char* const kValueTypeNames[] = {"int", "bool", "float", "NovaObject", "Collision", "Vector3f", "RootMotionData",
                                       "Collision2D", "AudioMixerLiveUpdateFloat", "AudioMixerLiveUpdateBool", "Polygon2D", "void"};
constexpr int kValueTypeCount = sizeof(kValueTypeNames) / sizeof(kValueTypeNames[0]);
TypeRecord s_ValueTypes[kValueTypeCount];
} // namespace

void RegisterObjectClass(const ObjectClassDescription& description)
{
    TypeRegistration registration;
    registration.record.base = description.base;
    registration.record.factory = description.factory;
    registration.record.className = description.className;
    registration.record.classNamespace = description.classNamespace;
    registration.record.module = description.module;
    registration.record.persistentTypeID = description.persistentTypeID;
    registration.record.size = description.size;
    // There is no separate flag in the description: a class without a factory counts as abstract.
    registration.record.isAbstract = description.factory == nullptr;
    registration.destination = description.destination;
    registration.initialize = description.initialize;
    registration.postInitialize = description.postInitialize;
    registration.cleanup = description.cleanup;
    RegisterRuntimeType(registration);
}

void RegisterCoreClasses()
{
    for (int i = 0; i < kValueTypeCount; ++i)
        RegisterNonObjectType(100000 + i, &s_ValueTypes[i], kValueTypeNames[i], "");

    // Each base comes before the classes derived from it, and the null factory makes all five
    // abstract.
    RegisterObjectClass({&GameManager::s_Type, Object::GetTypeStatic(), "GameManager", "", "Core", 9, sizeof(GameManager), nullptr});
    RegisterObjectClass({&GlobalGameManager::s_Type, GameManager::GetTypeStatic(), "GlobalGameManager", "", "Core", 6, sizeof(GlobalGameManager), nullptr});
    RegisterObjectClass({&LevelGameManager::s_Type, GameManager::GetTypeStatic(), "LevelGameManager", "", "Core", 3, sizeof(LevelGameManager), nullptr});
    RegisterObjectClass({&EditorExtension::s_Type, Object::GetTypeStatic(), "EditorExtension", "", "Core", 18, sizeof(EditorExtension), nullptr});
    RegisterObjectClass({&NamedObject::s_Type, EditorExtension::GetTypeStatic(), "NamedObject", "", "Core", 130, sizeof(NamedObject), nullptr});
    RegisterTagManagerClass();
    RegisterResourceManagerClass();
}

const TypeRecord* GetCoreValueType(const char* name)
{
    for (int i = 0; i < kValueTypeCount; ++i)
        if (std::strcmp(kValueTypeNames[i], name) == 0)
            return &s_ValueTypes[i];
    return nullptr;
}

#pragma once
// Registration of the "Core" module's types: the twelve value types that engine
// messages use as parameters, then the core classes.

#include "Runtime/BaseClasses/TypeRegistry.h"

struct ObjectClassDescription
{
    TypeRecord* destination;
    const TypeRecord* base;
    const char* className;
    const char* classNamespace;
    const char* module;
    int32_t persistentTypeID;
    int32_t size;
    ObjectFactory factory; // null for abstract classes
    TypeCallback initialize = nullptr;
    TypeCallback postInitialize = nullptr;
    TypeCallback cleanup = nullptr;
};

void RegisterObjectClass(const ObjectClassDescription& description);

void RegisterCoreClasses();
// The record of a value type registered by RegisterCoreClasses ("int", "bool", ...).
const TypeRecord* GetCoreValueType(const char* name);

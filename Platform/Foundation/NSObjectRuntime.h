#pragma once
// Classes that are linked into the application only when a plug-in is there, found by
// name at run time as the Objective-C runtime finds them: a class answers whether its
// class object responds to a selector and performs a selector with up to two object
// arguments (nil for the ones not passed), answering the method's object or nil.
// Plug-ins, and tests standing in for them, register their classes; none is registered
// by default. Main thread.

#include "Platform/Foundation/FoundationObject.h"

class NSObjectClass
{
public:
    virtual ~NSObjectClass() = default;
    virtual bool respondsToSelector(const char* selector) const = 0;
    virtual FoundationObjectRef performSelector(const char* selector, const FoundationObjectRef& first, const FoundationObjectRef& second) = 0;
};

// The class stays registered under the name until it is unregistered; a second
// registration of a name replaces the first.
void RegisterRuntimeClass(const char* name, NSObjectClass* runtimeClass);
void UnregisterRuntimeClass(const char* name);
// The registered class of that name; null for none or a null name.
NSObjectClass* NSClassNamed(const char* name);

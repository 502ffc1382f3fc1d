#pragma once
// The parts of the platform's object runtime that Metal code leans on: the Metal
// framework bundle that hands out classes by name, optional-method queries on the Metal
// protocols, autorelease scopes, and the validation record where every broken Metal rule
// is written down instead of stopping the process.

#include <memory>
#include <set>
#include <string>
#include <vector>

// A class found by name; it can gain methods at run time (the heap descriptor shim).
class MTLClass
{
public:
    explicit MTLClass(std::string name) : m_Name(std::move(name)) {}
    const std::string& name() const { return m_Name; }
    bool instancesRespondToSelector(const std::string& selector) const;
    // Adds a method; false when the class has one of that name already.
    bool AddMethod(const std::string& selector);
    void RemoveMethodForTests(const std::string& selector);

private:
    std::string m_Name;
    std::set<std::string> m_Selectors;
};

// The loaded Metal framework ("/System/Library/Frameworks/Metal.framework").
class MetalFrameworkBundle
{
public:
    static MetalFrameworkBundle& Get();
    // The class of that name, or null when the framework has none.
    MTLClass* classNamed(const std::string& name);
    // Tests stand for older systems that lack a class; Reset brings every class back.
    void HideClassForTests(const std::string& name);
    void Reset();

private:
    MetalFrameworkBundle();
    std::vector<std::unique_ptr<MTLClass>> m_Classes;
    std::set<std::string> m_Hidden;
};

// Whether a Metal protocol ("MTLRenderCommandEncoder", "MTLTexture", "MTLResource",
// "MTLDevice", ...) declares an optional method. Every method the stand-in implements is
// declared; tests can take some away for an older system.
bool MetalProtocolHasMethod(const std::string& protocol, const std::string& selector);
void MetalRemoveProtocolMethodForTests(const std::string& protocol, const std::string& selector);
void MetalResetProtocolMethods();

// An autorelease scope: objects handed to Autorelease stay alive until the innermost
// scope ends. Scopes nest per thread.
class MetalAutoreleasePool
{
public:
    MetalAutoreleasePool();
    ~MetalAutoreleasePool();
    MetalAutoreleasePool(const MetalAutoreleasePool&) = delete;
    MetalAutoreleasePool& operator=(const MetalAutoreleasePool&) = delete;

    // Keeps the object until the innermost scope of this thread ends; false (and a
    // validation record) when the thread has no scope, as the platform would leak it.
    static bool Autorelease(std::shared_ptr<void> object);
    static int DepthOnThisThread();
    size_t PendingCount() const { return m_Objects.size(); }

private:
    MetalAutoreleasePool* m_Outer;
    std::vector<std::shared_ptr<void>> m_Objects;
};

// Broken Metal rules, in the order they were found. Thread-safe.
void MetalReportValidationError(const std::string& message);
std::vector<std::string> MetalValidationErrors();
void MetalClearValidationErrors();

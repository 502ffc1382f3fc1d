#pragma once
// Registration of C++ script classes with the runtime, written next to each class:
//
//   NUVRO_SCRIPT_CLASS(NuvroEngine::Light, NuvroEngine::Behaviour, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Light")
//   {
//       c.Field("m_Range", &Light::m_Range);
//       c.Method("get_range", &Light::range);
//       c.Method("OnDestroy", &Light::OnDestroy).Virtual();
//   }
//
// Signature types come from the C++ types: arithmetic types and registered structs
// by value, Ref<T> for objects, T* and Ref<T>* for by-reference parameters, and
// Delegate<R(A...)> for a delegate of the core library's System.Action`N or
// System.Func`N (passed in and out as a DelegateObject).
// Include this header only in the .cpp files that register classes.

#include <bit>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptMemberEntry.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"

namespace ScriptRuntime
{
template<typename T>
struct IsRef : std::false_type
{
};
template<typename T>
struct IsRef<Ref<T>> : std::true_type
{
    using element = T;
};

template<typename T>
struct IsArrayOf : std::false_type
{
};
template<typename E>
struct IsArrayOf<Array<E>> : std::true_type
{
    using element = E;
};

template<typename T>
Type TypeOf();

// The class of a C++ type as an array element or field value.
template<typename T>
Class* ClassOfValue()
{
    using D = std::remove_cvref_t<T>;
    if constexpr (IsRef<D>::value)
        return TypeOf<D>().klass;
    else
        return ClassOf<D>();
}

// Sets the C++ construction of an array class's instances once.
void SetArrayConstruct(Class* arrayClass, ConstructFunction construct);

template<typename T>
Object* ConstructArrayOf(void* memory)
{
    return new (memory) Array<T>();
}

// The array class of a C++ element type; its instances are built as Array<E>.
template<typename E>
Class* ArrayClassOf()
{
    Class* arrayClass = GetArrayClass(ClassOfValue<E>(), 1);
    if (arrayClass != nullptr && arrayClass->construct == nullptr)
        SetArrayConstruct(arrayClass, &ConstructArrayOf<E>);
    return arrayClass;
}

// `new E[length]` of script code.
template<typename E>
Ref<Array<E>> NewArray(int32_t length)
{
    ArrayClassOf<E>();
    return Ref<Array<E>>(static_cast<Array<E>*>(AllocateArray(ClassOfValue<E>(), length)));
}

template<typename Signature>
struct DelegateClassOf;

// The delegate class of a C++ delegate signature, made on first use; null when a
// parameter or the result has no class (a plain pointer).
template<typename R, typename... A>
struct DelegateClassOf<R(A...)>
{
    static Class* Get()
    {
        Class*& slot = ClassSlot<Delegate<R(A...)>>::value;
        if (slot == nullptr)
        {
            Class* result = nullptr;
            if constexpr (!std::is_void_v<R>)
                result = ClassOfValue<R>();
            if ((slot = GetDelegateClass(result, {ClassOfValue<A>()...})) != nullptr)
                RememberClassSlot(&slot);
        }
        return slot;
    }
};

// A delegate as a new (floating) object of its class, null for an empty one.
template<typename S>
Object* BoxDelegate(const Delegate<S>& value)
{
    return MakeDelegateObject(DelegateClassOf<S>::Get(), value);
}

template<typename T>
Type TypeOf()
{
    using D = std::remove_cvref_t<T>;
    if constexpr (std::is_void_v<D>)
        return TypeOfClass(ClassOf<void>());
    else if constexpr (IsDelegate<D>::value)
    {
        static_assert(!std::is_lvalue_reference_v<T> || std::is_const_v<std::remove_reference_t<T>>, "a delegate is not taken by reference");
        return TypeOfClass(DelegateClassOf<typename IsDelegate<D>::signature>::Get());
    }
    else if constexpr (IsRef<D>::value)
    {
        using U = typename IsRef<D>::element;
        if constexpr (IsArrayOf<U>::value)
            return TypeOfClass(ArrayClassOf<typename IsArrayOf<U>::element>());
        else if constexpr (requires { U::SignatureClass(); })
            return TypeOfClass(U::SignatureClass());  // a C++ type that stands for another class
        else
            return TypeOfClass(ClassOf<U>());
    }
    else if constexpr (std::is_pointer_v<D>)
    {
        Type type = TypeOf<std::remove_pointer_t<D>>();
        type.byRef = true;
        return type;
    }
    else if constexpr (std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>)
    {
        Type type = TypeOf<D>();
        type.byRef = true;
        return type;
    }
    else
        return TypeOfClass(ClassOf<D>());
}

// One argument of an invocation, taken from its entry in the pointer array.
template<typename A>
struct Argument
{
    using D = std::remove_cvref_t<A>;
    explicit Argument(void* pointer) : m_Pointer(pointer) {}
    D& Get() { return *static_cast<D*>(m_Pointer); }
    void* m_Pointer;
};

// The callee holds its object arguments; afterwards an argument that nobody else
// took stays floating for the caller, as it came in.
template<typename U>
struct Argument<Ref<U>>
{
    explicit Argument(void* pointer) : m_Ref(static_cast<U*>(static_cast<Object*>(pointer))) {}
    ~Argument() { m_Ref.DetachFloating(); }
    Ref<U>& Get() { return m_Ref; }
    Ref<U> m_Ref;
};
template<typename U>
struct Argument<const Ref<U>&> : Argument<Ref<U>>
{
    using Argument<Ref<U>>::Argument;
};

// A by-reference object parameter: the callee works on a counted copy, which is
// written back to the caller's slot afterwards.
template<typename U>
struct Argument<Ref<U>*>
{
    explicit Argument(void* pointer) : m_Slot(static_cast<Object**>(pointer)), m_Ref(static_cast<U*>(*m_Slot)) {}
    ~Argument() { *m_Slot = m_Ref.DetachFloating(); }
    Ref<U>* Get() { return &m_Ref; }
    Object** m_Slot;
    Ref<U> m_Ref;
};
template<typename U>
struct Argument<Ref<U>&> : Argument<Ref<U>*>
{
    using Argument<Ref<U>*>::Argument;
    Ref<U>& Get() { return this->m_Ref; }
};

// A delegate parameter takes its delegate object's delegate: null is an empty one, an
// object of another class or signature raises System.InvalidCastException. A delegate
// whose signature has no class (a plain pointer parameter) comes as the address of its
// C++ value, as native callers pass it.
template<typename S>
struct Argument<Delegate<S>>
{
    explicit Argument(void* pointer)
        : m_Delegate(IsDelegateClass(DelegateClassOf<S>::Get()) ? DelegateOfObject<S>(static_cast<Object*>(pointer)) : *static_cast<const Delegate<S>*>(pointer))
    {
    }
    Delegate<S>& Get() { return m_Delegate; }
    Delegate<S> m_Delegate;
};
template<typename S>
struct Argument<const Delegate<S>&> : Argument<Delegate<S>>
{
    using Argument<Delegate<S>>::Argument;
};

template<typename U>
    requires(!IsRef<U>::value)
struct Argument<U*>
{
    static_assert(!IsDelegate<std::remove_cv_t<U>>::value, "a delegate is not taken by reference");
    explicit Argument(void* pointer) : m_Pointer(static_cast<U*>(pointer)) {}
    U* Get() { return m_Pointer; }
    U* m_Pointer;
};

template<typename R>
Object* BoxResult(R&& result)
{
    using D = std::remove_cvref_t<R>;
    if constexpr (IsRef<D>::value)
    {
        D copy(std::forward<R>(result));
        return copy.DetachFloating();
    }
    else if constexpr (IsDelegate<D>::value)
    {
        if (Class* delegateClass = DelegateClassOf<typename IsDelegate<D>::signature>::Get(); IsDelegateClass(delegateClass))
            return MakeDelegateObject(delegateClass, result);
        return Box(ClassOf<D>(), &result);
    }
    else
        return Box(ClassOf<D>(), &result);
}

template<typename R, typename... A, typename Call, size_t... I>
Object* CallWithArguments(Call& call, void** arguments, std::index_sequence<I...>)
{
    std::tuple<Argument<A>...> holders{Argument<A>(arguments[I])...};
    if constexpr (std::is_void_v<R>)
    {
        call(std::get<I>(holders).Get()...);
        return nullptr;
    }
    else
        return BoxResult<R>(call(std::get<I>(holders).Get()...));
}

template<typename T>
T* TargetAs(void* target)
{
    if constexpr (std::is_base_of_v<Object, T>)
        return static_cast<T*>(static_cast<Object*>(target));
    else
        return static_cast<T*>(target);
}

template<typename Function>
struct FunctionTraits;

template<typename R, typename... A>
struct FunctionTraits<R (*)(A...)>
{
    static constexpr bool kInstance = false;
    static constexpr bool kDirect = false;
    using Return = R;
    static std::vector<Type> Parameters() { return {TypeOf<A>()...}; }
    static Object* Invoke(const Method& method, void*, void** arguments)
    {
        R (*function)(A...);
        std::memcpy(&function, method.function, sizeof(function));
        return CallWithArguments<R, A...>(function, arguments, std::index_sequence_for<A...>{});
    }
};

template<typename T, typename R, typename... A>
struct MemberTraits
{
    static constexpr bool kInstance = true;
    static constexpr bool kDirect = std::is_base_of_v<Object, T>;
    using Signature = R(A...);
    using Return = R;
    static std::vector<Type> Parameters() { return {TypeOf<A>()...}; }
    template<typename Pointer>
    static Object* InvokeWith(const Method& method, void* target, void** arguments)
    {
        Pointer function;
        std::memcpy(&function, method.function, sizeof(function));
        T* self = TargetAs<T>(target);
        auto call = [self, function](auto&&... values) -> decltype(auto) { return (self->*function)(std::forward<decltype(values)>(values)...); };
        return CallWithArguments<R, A...>(call, arguments, std::index_sequence_for<A...>{});
    }
};

template<typename T, typename R, typename... A>
struct FunctionTraits<R (T::*)(A...)> : MemberTraits<T, R, A...>
{
    using Class = T;
    static Object* Invoke(const Method& method, void* target, void** arguments)
    {
        return MemberTraits<T, R, A...>::template InvokeWith<R (T::*)(A...)>(method, target, arguments);
    }
    static R Direct(const Method& method, void* target, A... arguments)
    {
        R (T::*function)(A...);
        std::memcpy(&function, method.function, sizeof(function));
        return (TargetAs<T>(target)->*function)(static_cast<A>(arguments)...);
    }
    static bool Entry(const Method& method, Object* target, MemberEntry& entry)
    {
        R (T::*function)(A...);
        std::memcpy(&function, method.function, sizeof(function));
        return target != nullptr && ResolveMemberEntry(function, TargetAs<T>(target), target, entry);
    }
};

template<typename T, typename R, typename... A>
struct FunctionTraits<R (T::*)(A...) const> : MemberTraits<T, R, A...>
{
    using Class = T;
    static Object* Invoke(const Method& method, void* target, void** arguments)
    {
        return MemberTraits<T, R, A...>::template InvokeWith<R (T::*)(A...) const>(method, target, arguments);
    }
    static R Direct(const Method& method, void* target, A... arguments)
    {
        R (T::*function)(A...) const;
        std::memcpy(&function, method.function, sizeof(function));
        return (TargetAs<T>(target)->*function)(static_cast<A>(arguments)...);
    }
    static bool Entry(const Method& method, Object* target, MemberEntry& entry)
    {
        R (T::*function)(A...) const;
        std::memcpy(&function, method.function, sizeof(function));
        return target != nullptr && ResolveMemberEntry(function, TargetAs<T>(target), target, entry);
    }
};

// Sets a method up to call a C++ function or member function.
template<typename Function>
void BindMethod(Method& method, Function function)
{
    static_assert(sizeof(Function) <= sizeof(method.function), "callable too large");
    std::memcpy(method.function, &function, sizeof(function));
    method.invoker = &FunctionTraits<Function>::Invoke;
    if constexpr (FunctionTraits<Function>::kDirect)
    {
        method.signature = &DirectCallSignature<typename FunctionTraits<Function>::Signature>::kTag;
        method.directCall = reinterpret_cast<const void*>(&FunctionTraits<Function>::Direct);
        method.memberEntry = &FunctionTraits<Function>::Entry;
    }
}

template<typename Function>
Method& AddBoundMethod(ClassBuilder& builder, const char* name, Function function, uint32_t flags)
{
    using Traits = FunctionTraits<Function>;
    if (!Traits::kInstance)
        flags |= kMethodStatic;
    Method& method = builder.AddMethod(name, TypeOf<typename Traits::Return>(), Traits::Parameters(), flags);
    BindMethod(method, function);
    return method;
}

// Chained settings of one registered method.
class MethodSettings
{
public:
    explicit MethodSettings(Method& method) : m_Method(method) {}
    // A virtual method: overrides of derived classes are found by name and count.
    MethodSettings& Virtual()
    {
        m_Method.flags |= kMethodVirtual;
        return *this;
    }
    MethodSettings& Attribute(Class* attributeClass)
    {
        m_Method.attributes.push_back(attributeClass);
        return *this;
    }
    // An attribute of class A declared with values: each request makes New<A>(values...).
    template<typename A, typename... Values>
    MethodSettings& CustomAttribute(Values... values)
    {
        AddMethodCustomAttribute(m_Method, ClassOf<A>(), [=]() -> Object* { return New<A>(values...).DetachFloating(); });
        return *this;
    }
    MethodSettings& ParameterAttributes(int index, uint16_t attributes)
    {
        m_Method.parameters.at(static_cast<size_t>(index)).attributes = attributes;
        return *this;
    }
    Method& Get() { return m_Method; }

private:
    Method& m_Method;
};

template<typename Owner, typename Member>
int32_t MemberOffset(Member Owner::*member)
{
    static_assert(sizeof(member) == sizeof(ptrdiff_t), "data member pointers are offsets");
    return static_cast<int32_t>(std::bit_cast<ptrdiff_t>(member));
}

// What the body of a registration sees as `c`.
template<typename T>
class ClassRegistrar
{
public:
    explicit ClassRegistrar(Class* klass) : m_Builder(klass) {}

    template<typename Owner, typename Member>
    ScriptRuntime::Field& Field(const char* name, Member Owner::*member, uint32_t flags = kFieldPublic)
    {
        // A delegate member is no reference slot: show its target from the traverse function.
        static_assert(!IsDelegate<Member>::value, "a delegate member is shown by the traverse function, not registered as a field");
        int32_t offset = MemberOffset(member) + (std::is_base_of_v<Object, T> ? 0 : 16);
        return m_Builder.AddFieldAt(name, TypeOf<Member>(), offset, flags);
    }
    template<typename Member>
    ScriptRuntime::Field& StaticField(const char* name, Member* address, uint32_t flags = kFieldPublic | kFieldStatic)
    {
        return m_Builder.AddStaticField(name, TypeOf<Member>(), address, flags);
    }
    // A named value of a registered enum, kept as a literal static field of the enum
    // class (what System.Enum's ToString looks names up in).
    template<typename E>
        requires(std::is_enum_v<E> && std::is_same_v<E, T>)
    ClassRegistrar& EnumValue(const char* name, E value)
    {
        m_Builder.AddLiteralField(name, Get()->byValue, &value, sizeof(value));
        return *this;
    }
    template<typename Function>
    MethodSettings Method(const char* name, Function function, uint32_t flags = kMethodPublic)
    {
        return MethodSettings(AddBoundMethod(m_Builder, name, function, flags));
    }
    // A method without implementation (interfaces, abstract methods).
    template<typename R, typename... A>
    MethodSettings AbstractMethod(const char* name)
    {
        return MethodSettings(m_Builder.AddMethod(name, TypeOf<R>(), {TypeOf<A>()...}, kMethodPublic | kMethodVirtual | kMethodAbstract));
    }
    template<typename I>
    ClassRegistrar& Implements()
    {
        m_Builder.Implements(ClassOf<I>());
        return *this;
    }
    ClassRegistrar& Attribute(Class* attributeClass)
    {
        m_Builder.Attribute(attributeClass);
        return *this;
    }
    // An attribute of class A declared with values: each request makes New<A>(values...).
    template<typename A, typename... Values>
    ClassRegistrar& CustomAttribute(Values... values)
    {
        m_Builder.CustomAttribute(ClassOf<A>(), [=]() -> Object* { return New<A>(values...).DetachFloating(); });
        return *this;
    }
    ClassRegistrar& Flags(uint32_t flags)
    {
        m_Builder.Flags(Get()->flags | flags);
        return *this;
    }
    ClassRegistrar& Kind(uint32_t kind)
    {
        m_Builder.Kind(kind);
        return *this;
    }
    ClassRegistrar& Code(TypeCode code)
    {
        Get()->byValue.code = code;
        Get()->byReference.code = code;
        return *this;
    }
    ClassRegistrar& Traverse(TraverseFunction function)
    {
        m_Builder.Traverse(function);
        return *this;
    }
    // The class's finaliser: see ScriptRuntime's README (Memory).
    ClassRegistrar& Finalizer(FinalizeFunction function)
    {
        m_Builder.Finalize(function);
        return *this;
    }
    Class* Get() const { return m_Builder.Get(); }
    ClassBuilder& Builder() { return m_Builder; }

private:
    ClassBuilder m_Builder;
};

// One registered C++ class; the runtime builds it at every domain start.
struct RegistrationNode
{
    const char* imageFileName;
    const char* nameSpace;
    const char* name;
    Class** slot;
    void (*create)(ClassBuilder& builder);
    void (*define)(const RegistrationNode& node, Class* klass);
    void* userDefine;
    RegistrationNode* next;
};
void AddRegistrationNode(RegistrationNode* node);

// One declared image: it exists, and opens, at every domain start whether or not a
// class names it (a facade assembly whose classes live in other images).
struct ImageRegistrationNode
{
    const char* fileName;
    ImageRegistrationNode* next;
};
void AddImageRegistrationNode(ImageRegistrationNode* node);

class ImageRegistration
{
public:
    explicit ImageRegistration(const char* fileName)
    {
        m_Node = ImageRegistrationNode{fileName, nullptr};
        AddImageRegistrationNode(&m_Node);
    }

private:
    ImageRegistrationNode m_Node;
};

template<typename T>
Object* ConstructInstance(void* memory)
{
    return new (memory) T();
}

template<typename T>
void CopyValueOf(void* destination, const void* source)
{
    *static_cast<T*>(destination) = *static_cast<const T*>(source);
}

template<typename T, typename Parent, bool kInterface = false>
class ClassRegistration
{
public:
    typedef void (*UserDefine)(ClassRegistrar<T>& c);

    ClassRegistration(const char* imageFileName, const char* nameSpace, const char* name, UserDefine define)
    {
        m_Node = RegistrationNode{imageFileName, nameSpace, name, &ClassSlot<T>::value, &Create, &Define, reinterpret_cast<void*>(define), nullptr};
        AddRegistrationNode(&m_Node);
    }

private:
    static void Create(ClassBuilder& builder)
    {
        if constexpr (kInterface)
            builder.Interface();
        else if constexpr (std::is_base_of_v<Object, T>)
        {
            builder.InstanceSize(static_cast<uint32_t>(sizeof(T)));
            if constexpr (std::is_abstract_v<T>)
                builder.Abstract();
            else if constexpr (std::is_default_constructible_v<T>)
                builder.Construct(&ConstructInstance<T>);
        }
        else
        {
            builder.ValueType(static_cast<uint32_t>(sizeof(T)), static_cast<uint32_t>(alignof(T)));
            if constexpr (std::is_enum_v<T>)
                builder.Kind(kKindEnum);
            if constexpr (!std::is_trivially_copyable_v<T>)
                builder.CopyValue(&CopyValueOf<T>);
        }
    }
    static void Define(const RegistrationNode& node, Class* klass)
    {
        ClassRegistrar<T> registrar(klass);
        if constexpr (kInterface)
        {
        }
        else if constexpr (!std::is_void_v<Parent>)
            registrar.Builder().Parent(ClassOf<Parent>());
        else if constexpr (std::is_enum_v<T>)
            registrar.Builder().Enum(ClassOf<std::underlying_type_t<T>>());
        else if constexpr (std::is_base_of_v<Object, T>)
            registrar.Builder().Parent(nullptr);
        if constexpr (!kInterface && requires(T* object) { object->ctor(); })
            registrar.Method(".ctor", static_cast<void (T::*)()>(&T::ctor));
        if (node.userDefine != nullptr)
            reinterpret_cast<UserDefine>(node.userDefine)(registrar);
    }

    RegistrationNode m_Node;
};

#define NUVRO_SCRIPT_CONCAT_INNER(a, b) a##b
#define NUVRO_SCRIPT_CONCAT(a, b) NUVRO_SCRIPT_CONCAT_INNER(a, b)

// The names a registration declares carry a number of their own (__COUNTER__, taken
// once per registration), so registration files that meet in one translation unit,
// as in a unity build, never declare the same name twice.
#define NUVRO_SCRIPT_REGISTRATION(Type, ParentType, isInterface, imageFileName, nameSpace, className, id)                      \
    static void NUVRO_SCRIPT_CONCAT(ScriptDefine_, id)(::ScriptRuntime::ClassRegistrar<Type> & c);                           \
    static ::ScriptRuntime::ClassRegistration<Type, ParentType, isInterface> NUVRO_SCRIPT_CONCAT(s_ScriptClass_, id)(        \
        imageFileName, nameSpace, className, &NUVRO_SCRIPT_CONCAT(ScriptDefine_, id));                                       \
    static void NUVRO_SCRIPT_CONCAT(ScriptDefine_, id)([[maybe_unused]] ::ScriptRuntime::ClassRegistrar<Type> & c)

// Registers a C++ class (deriving from ScriptRuntime::Object) under its script name.
// The braces that follow are the body, with the registrar as `c`.
#define NUVRO_SCRIPT_CLASS(Type, ParentType, imageFileName, nameSpace, className) \
    NUVRO_SCRIPT_REGISTRATION(Type, ParentType, false, imageFileName, nameSpace, className, __COUNTER__)

// Declares an image by file name, so that it opens even when it holds no class.
#define NUVRO_SCRIPT_IMAGE(imageFileName) \
    static ::ScriptRuntime::ImageRegistration NUVRO_SCRIPT_CONCAT(s_ScriptImage_, __COUNTER__)(imageFileName)

// Registers a script interface; the type is a tag that may stay incomplete.
#define NUVRO_SCRIPT_INTERFACE(Tag, imageFileName, nameSpace, className) \
    NUVRO_SCRIPT_REGISTRATION(Tag, void, true, imageFileName, nameSpace, className, __COUNTER__)

// Registers a C++ struct as a script value type; a C++ enum becomes a script enum
// over its underlying integer type.
#define NUVRO_SCRIPT_STRUCT(Type, imageFileName, nameSpace, className) \
    NUVRO_SCRIPT_CLASS(Type, void, imageFileName, nameSpace, className)
}

#pragma once
// The code address of a non-virtual member function, so that a delegate or a registered
// method bound to it calls it with one indirect call instead of a forwarding function
// followed by a call through the member function pointer.
//
// A member function pointer of the Itanium C++ ABI (g++ and clang on every target the
// engine builds for) is two words: the function's address, or a virtual-table offset,
// and the adjustment added to the object's address to make `this`. Generic targets flag
// a virtual function in the low bit of the first word; ARM targets, whose code addresses
// may be odd, flag it in the low bit of the second and keep the adjustment shifted left
// by one. Under that ABI a member function is called as a plain function whose first
// parameter is `this`, so the address can be called as R (*)(void* self, A...) when the
// parameter and return types are the member's own. A virtual member, or a compiler with
// another layout, resolves to nothing and is called as before.

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace ScriptRuntime
{
// Where a call can jump straight: the code, and the distance from the target object's
// address to the `this` the code expects.
struct MemberEntry
{
    const void* code = nullptr;
    std::ptrdiff_t thisOffset = 0;
};

// The class a member function pointer points into, and whether the member's parameters
// and result are those of a signature R(A...).
template<typename Member>
struct MemberFunctionOf;
template<typename C, typename R, typename... A>
struct MemberFunctionOf<R (C::*)(A...)>
{
    using Class = C;
    using Signature = R(A...);
};
template<typename C, typename R, typename... A>
struct MemberFunctionOf<R (C::*)(A...) const>
{
    using Class = const C;
    using Signature = R(A...);
};

template<typename Member, typename Signature>
concept MemberOfSignature = requires { typename MemberFunctionOf<Member>::Signature; } && std::is_same_v<typename MemberFunctionOf<Member>::Signature, Signature>;

// The entry of `member` called on `self`, whose address as the caller holds it is
// `held` (the same object through another base); false when the member is virtual or
// the layout of member function pointers is not known.
template<typename Member, typename Self>
    requires std::is_member_function_pointer_v<Member>
bool ResolveMemberEntry(Member member, Self* self, const void* held, MemberEntry& entry)
{
    // The adjustment applies to the object as the member's own class.
    const typename MemberFunctionOf<Member>::Class* own = self;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__))
    static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t), "an Itanium member function pointer is two words");
    std::ptrdiff_t words[2];
    std::memcpy(words, &member, sizeof(words));
#if defined(__aarch64__) || defined(__arm__)
    if ((words[1] & 1) != 0)
        return false;
    const std::ptrdiff_t adjustment = words[1] >> 1;
#else
    if ((words[0] & 1) != 0)
        return false;
    const std::ptrdiff_t adjustment = words[1];
#endif
    if (words[0] == 0 || own == nullptr)
        return false;
    entry.code = reinterpret_cast<const void*>(words[0]);
    entry.thisOffset = reinterpret_cast<const char*>(own) + adjustment - static_cast<const char*>(held);
    return true;
#else
    (void)member;
    (void)own;
    (void)held;
    (void)entry;
    return false;
#endif
}

// Calls a resolved entry on the object at `held`.
template<typename R, typename... A>
R CallMemberEntry(const MemberEntry& entry, void* held, A... arguments)
{
    using Code = R (*)(void*, A...);
    return reinterpret_cast<Code>(const_cast<void*>(entry.code))(static_cast<char*>(held) + entry.thisOffset, std::forward<A>(arguments)...);
}
} // namespace ScriptRuntime

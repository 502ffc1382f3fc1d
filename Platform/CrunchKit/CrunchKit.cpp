/*
 * Holds the process-wide kit pointer, which starts at a built-in kit that fails every call, so
 * callers need no null check. A kit that is set is not owned and must outlive its use.
 */
#include "Platform/CrunchKit/CrunchKit.h"

namespace
{
class UnavailableCrunchKit : public CrunchKit
{
public:
    bool GetTextureInfo(const void*, uint32_t, CrunchTextureInfo&) override { return false; }
    void* BeginUnpack(const void*, uint32_t) override { return nullptr; }
    bool UnpackLevel(void*, void**, uint32_t, uint32_t, uint32_t, uint32_t) override { return false; }
    bool EndUnpack(void*) override { return false; }
};

UnavailableCrunchKit s_Unavailable;
CrunchKit* s_Kit = &s_Unavailable;
}

CrunchKit& GetCrunchKit() { return *s_Kit; }
void SetCrunchKit(CrunchKit* kit) { s_Kit = kit != nullptr ? kit : &s_Unavailable; }

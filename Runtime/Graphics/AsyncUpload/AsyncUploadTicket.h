#pragma once
// A ticket names one upload queued with the asynchronous upload manager: the record it
// was queued on and that record's completion count at the time. It is finished once the
// record's count has moved on.

#include <cstdint>

struct AsyncUploadRecord;

struct AsyncUploadTicket
{
    AsyncUploadRecord* record = nullptr;
    uint32_t completion = 0;

    bool IsNull() const { return record == nullptr; }
};

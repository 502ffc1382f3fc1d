#pragma once
// The upload an object waits for, for loads that must not finish before it: a texture's
// pending upload, a mesh's pending streamed read. Lives above both classes.

#include "Runtime/Graphics/AsyncUpload/AsyncUploadTicket.h"

class Object;

// A null ticket for other objects, for null and when nothing is pending.
AsyncUploadTicket GetUploadTicketOfObject(const Object* object);

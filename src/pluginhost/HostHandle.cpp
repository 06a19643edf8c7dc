/*
 * Makes, resizes and frees the memory handles given to plug-ins, and records each live one in a
 * set. A handle is the address of a HostHandleRecord; the functions that take one look it up in
 * the set before reading behind it, so a foreign, null or already freed handle is turned away. The
 * set has no lock.
 */
#include "pluginhost/HostHandle.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>

namespace {

struct HostHandleRecord {
    // Must stay the first member: dereferencing the handle has to give the block's address.
    char* data;
    char signature[4];
    int32_t size;
};

std::set<Handle>& HostHandles()
{
    static std::set<Handle> handles;
    return handles;
}

} // namespace

Handle NewHostHandle(int size)
{
    if (size < 0)
        return nullptr;
    auto* rec = new (std::nothrow) HostHandleRecord{};
    if (!rec)
        return nullptr;
    rec->data = new (std::nothrow) char[size_t(size) + 1]();
    if (!rec->data) {
        delete rec;
        return nullptr;
    }
    std::memcpy(rec->signature, "OTOF", 4);
    rec->size = size;
    Handle h = reinterpret_cast<Handle>(rec);
    HostHandles().insert(h);
    return h;
}

void DisposeHostHandle(Handle h)
{
    if (!IsHostHandle(h))
        return;
    HostHandles().erase(h);
    auto* rec = reinterpret_cast<HostHandleRecord*>(h);
    delete[] rec->data;
    delete rec;
}

bool IsHostHandle(Handle h)
{
    return h && HostHandles().count(h) != 0;
}

int GetHostHandleSize(Handle h)
{
    return IsHostHandle(h) ? reinterpret_cast<HostHandleRecord*>(h)->size : 0;
}

bool SetHostHandleSize(Handle h, int size)
{
    if (!IsHostHandle(h) || size < 0)
        return false;
    auto* rec = reinterpret_cast<HostHandleRecord*>(h);
    char* data = new (std::nothrow) char[size_t(size) + 1]();
    if (!data)
        return false;
    std::memcpy(data, rec->data, size_t(std::min(size, rec->size)));
    delete[] rec->data;
    // A resize moves the block even when it shrinks, so addresses taken from the handle earlier go
    // stale.
    rec->data = data;
    rec->size = size;
    return true;
}

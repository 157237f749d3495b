#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "hid/HidBackend.h"

namespace hid {

// The words the systems' device layers refuse a call with, the same on every system.
// "attributes: no open device has handle 7"
std::string UnknownHandle(std::string_view operation, HidHandle handle);
// "/dev/hidraw3 is not among the HID devices present": only what the last listing found opens.
std::string NotListed(const std::string& path);
// "write: /dev/hidraw3 is open for queries only"
std::string QueriesOnly(std::string_view operation, const std::string& path);
// "read: /dev/hidraw3 has no input report"
std::string NoInputReport(const std::string& path);

// The open handles of a device layer and what each one reaches. Handles count up from 1 and
// are never given out twice by one table, so that a handle kept after its Close reaches no
// device opened later.
template <typename Entry>
class HandleTable {
public:
    HidHandle Add(Entry entry)
    {
        const HidHandle handle = m_nextHandle++;
        m_entries.emplace(handle, std::move(entry));
        return handle;
    }

    // The entry of handle; nullptr for one this table did not give out or has closed.
    Entry* Find(HidHandle handle)
    {
        const auto found = m_entries.find(handle);
        return found == m_entries.end() ? nullptr : &found->second;
    }
    const Entry* Find(HidHandle handle) const
    {
        const auto found = m_entries.find(handle);
        return found == m_entries.end() ? nullptr : &found->second;
    }

    // As Find; when there is none, error says which operation met which handle.
    Entry* Find(HidHandle handle, std::string_view operation, std::string& error)
    {
        Entry* entry = Find(handle);
        if (entry == nullptr)
            error = UnknownHandle(operation, handle);
        return entry;
    }

    // Removes the entry of handle and hands it back for closing; nullopt when there is none.
    std::optional<Entry> Take(HidHandle handle)
    {
        const auto found = m_entries.find(handle);
        if (found == m_entries.end())
            return std::nullopt;
        std::optional<Entry> taken(std::move(found->second));
        m_entries.erase(found);
        return taken;
    }

    std::size_t Size() const { return m_entries.size(); }
    // Every open entry, by handle, for closing what is still open when the layer goes.
    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }

private:
    std::map<HidHandle, Entry> m_entries;
    HidHandle m_nextHandle = 1;
};

}  // namespace hid

#pragma once

#include <map>
#include <string>
#include <vector>

#include "hid/HandleTable.h"
#include "hid/HidBackend.h"

namespace sim {

class SimBackend;

// Several simulated boards behind one device layer, as several boards plugged into one PC
// are behind the platform's: the listing is theirs together, in the order they were added,
// and each handle reaches the board it was opened on. The boards are not owned.
class SimBus final : public hid::HidBackend {
public:
    void Add(SimBackend& board) { m_boards.push_back(&board); }

    std::vector<hid::HidInterfaceInfo> EnumerateInterfaces() override;
    hid::HidHandle Open(const std::string& path, hid::HidAccess access) override;
    bool GetAttributes(hid::HidHandle handle, uint16_t& vendorId, uint16_t& productId) override;
    bool GetCaps(hid::HidHandle handle, hid::HidCaps& caps) override;
    bool Write(hid::HidHandle handle, const uint8_t* report, std::size_t length) override;
    hid::HidReadResult Read(hid::HidHandle handle, uint8_t* buffer, std::size_t length, int timeoutMs) override;
    void Cancel(hid::HidHandle handle) override;
    void Drain(hid::HidHandle handle) override;
    void Close(hid::HidHandle handle) override;
    std::string LastError() const override { return m_lastError; }

private:
    struct Route {
        SimBackend* board = nullptr;
        hid::HidHandle inner = hid::InvalidHidHandle;
    };
    // The route of a handle; none (a null board) for one this bus did not give out.
    Route Find(hid::HidHandle handle) const;

    std::vector<SimBackend*> m_boards;
    hid::HandleTable<Route> m_routes;
    // Which board listed each path in the last listing.
    std::map<std::string, SimBackend*> m_listedBy;
    std::string m_lastError;
};

}  // namespace sim

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hid/HandleTable.h"
#include "hid/HidBackend.h"

// The real board over the Windows HID class driver: the setup API lists the HID interfaces,
// the class driver gives their attributes and capabilities, and each handle is a file
// opened on the interface's path. Reads and writes are overlapped, so that both end within
// their time limit and a read that gave up can be cancelled.
// One backend serves one thread; backends in several threads may exist at once.
namespace platform::windows {

class HidClassBackend final : public hid::HidBackend {
public:
    HidClassBackend();
    ~HidClassBackend() override;
    HidClassBackend(const HidClassBackend&) = delete;
    HidClassBackend& operator=(const HidClassBackend&) = delete;

    std::vector<hid::HidInterfaceInfo> EnumerateInterfaces() override;
    hid::HidHandle Open(const std::string& path, hid::HidAccess access) override;
    bool GetAttributes(hid::HidHandle handle, uint16_t& vendorId, uint16_t& productId) override;
    bool GetCaps(hid::HidHandle handle, hid::HidCaps& caps) override;
    bool Write(hid::HidHandle handle, const uint8_t* report, std::size_t length) override;
    hid::HidReadResult Read(hid::HidHandle handle, uint8_t* buffer, std::size_t length, int timeoutMs) override;
    void Cancel(hid::HidHandle handle) override;
    void Drain(hid::HidHandle handle) override;
    void Close(hid::HidHandle handle) override;
    std::string LastError() const override;

private:
    struct OpenDevice;
    // The open device of handle; nullptr, with the refusal in m_lastError, when there is none.
    OpenDevice* Find(hid::HidHandle handle, const char* operation);

    // Each device stays where it was made: a pending read holds its overlapped record.
    hid::HandleTable<std::unique_ptr<OpenDevice>> m_devices;
    std::vector<hid::HidInterfaceInfo> m_lastEnumeration;
    std::string m_lastError;
};

// Whether two interface paths name the same interface: Windows gives a path in lower case
// from the setup API and in upper case in a device notification.
bool SameInterfacePath(const std::string& a, const std::string& b);

}  // namespace platform::windows

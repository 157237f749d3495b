/*
 * Checks IsBoardNotification, which decides whether a device notification concerns the board a
 * BoardLink has found. When both the notification and the found board carry an identity, only the
 * identity and device type decide, whatever the path. When either side lacks one, the path
 * decides, ignoring case. WithoutIdentities simulates a platform whose listing gives no
 * identities.
 */
#include "link/BoardNotification.h"

#include <gtest/gtest.h>

#include "hid/BackendDecorator.h"
#include "link/BoardLink.h"
#include "sim/SimBackend.h"

using namespace boardlink;

namespace {

// The simulated board on a platform that cannot tell devices apart: listed without identities.
class WithoutIdentities final : public hid::BackendDecorator {
public:
    explicit WithoutIdentities(hid::HidBackend& backend) : hid::BackendDecorator(backend) {}
    // Clears identities on the listing only; the wrapped backend still holds them.
    std::vector<hid::HidInterfaceInfo> EnumerateInterfaces() override
    {
        std::vector<hid::HidInterfaceInfo> listed = hid::BackendDecorator::EnumerateInterfaces();
        for (hid::HidInterfaceInfo& info : listed)
            info.identity.clear();
        return listed;
    }
};

// A notification whose type is not DeviceTypeInterface is refused even with a matching identity
// and path.
TEST(BoardNotification, TheBoardIsKnownByItsIdentityWhereBothSidesHaveOne)
{
    const std::string boardId = "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:0925:1299";
    const std::string mouseId = "/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/0003:046D:C077";
    const struct {
        const char* what;
        std::string boardIdentity;
        DeviceNotification notification;
        bool expected;
    } rows[] = {
        {"the board on its node", boardId, {DeviceTypeInterface, "/dev/hidraw3", boardId}, true},
        {"the board back on another node", boardId, {DeviceTypeInterface, "/dev/hidraw5", boardId}, true},
        {"a mouse on the board's node", boardId, {DeviceTypeInterface, "/dev/hidraw3", mouseId}, false},
        {"another device type", boardId, {2, "/dev/hidraw3", boardId}, false},
        {"a source without identities: the path, case aside", boardId, {DeviceTypeInterface, "/DEV/HIDRAW3", ""}, true},
        {"a source without identities, another path", boardId, {DeviceTypeInterface, "/dev/hidraw5", ""}, false},
        {"a board found without identity: the path", "", {DeviceTypeInterface, "/dev/hidraw3", mouseId}, true},
    };
    for (const auto& row : rows) {
        // The link knows the board's path and identity from the search that found it.
        sim::SimBackend board;
        board.Plug("/dev/hidraw3", row.boardIdentity);
        WithoutIdentities anonymous(board);
        // An empty board identity routes the search through the decorator, so the link knows the
        // board by path alone.
        BoardLink link(row.boardIdentity.empty() ? static_cast<hid::HidBackend&>(anonymous) : board);
        ASSERT_TRUE(link.FindBoard()) << row.what;
        EXPECT_EQ(IsBoardNotification(row.notification, link), row.expected) << row.what;
    }
}

}  // namespace

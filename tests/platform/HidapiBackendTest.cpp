/*
 * Checks the Linux hidapi backend's failure texts. OpenFailureReason swaps hidapi's text for the
 * system's reason when the node itself can't be opened, and keeps hidapi's text otherwise. Every
 * backend call on an unknown path or handle fails and leaves a LastError naming the call and its
 * argument.
 */
#include "platform/linux/HidapiBackend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/TempFolder.h"

using namespace platform;

TEST(HidapiBackend, OpenFailureGivesTheSystemsReason)
{
    TempFolder dir;
    // A missing node gives the system's words, not the text passed in.
    EXPECT_EQ(OpenFailureReason(dir / "hidraw7", "hidapi text"), "No such file or directory");

    const std::string node = dir / "hidraw8";
    ASSERT_TRUE(std::ofstream(node).good());
    // Accessible node: the failure came from hidapi's later steps, so its text stays.
    EXPECT_EQ(OpenFailureReason(node, "hidapi text"), "hidapi text");
}

TEST(HidapiBackend, NodeTheUserMayNotOpenReadsPermissionDenied)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root, which may open every node: permission denied cannot happen here";
    TempFolder dir;
    const std::string node = dir / "hidraw8";
    ASSERT_TRUE(std::ofstream(node).good());
    // With only owner read left, this non-root user can't open the node for writing.
    std::filesystem::permissions(node, std::filesystem::perms::owner_read);
    EXPECT_EQ(OpenFailureReason(node, "hidapi text"), "Permission denied");
}

TEST(HidapiBackend, CallsOnUnknownPathsAndHandlesFailWithTheirCause)
{
    HidapiBackend backend;
    // Open checks the path against the enumerated interfaces, so an absent path is named as not
    // present.
    backend.EnumerateInterfaces();
    EXPECT_EQ(backend.Open("/dev/hidraw-not-there", hid::HidAccess::Write), hid::InvalidHidHandle);
    EXPECT_EQ(backend.LastError(), "/dev/hidraw-not-there is not among the HID devices present");

    uint8_t report[65] = {};
    hid::HidCaps caps;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    // Handle 42 was never opened, so every call on it fails with a message naming the call.
    EXPECT_FALSE(backend.GetAttributes(42, vendorId, productId));
    EXPECT_EQ(backend.LastError(), "attributes: no open device has handle 42");
    EXPECT_FALSE(backend.GetCaps(42, caps));
    EXPECT_FALSE(backend.Write(42, report, sizeof report));
    EXPECT_EQ(backend.LastError(), "write: no open device has handle 42");
    EXPECT_EQ(backend.Read(42, report, sizeof report, 0), hid::HidReadResult::Failed);
    EXPECT_EQ(backend.LastError(), "read: no open device has handle 42");
    // Cancel and Close give no result, so they are only called on the unknown handle.
    backend.Cancel(42);
    backend.Close(42);
}

#include "hid/HandleTable.h"

#include <gtest/gtest.h>

#include <string>

using hid::HandleTable;
using hid::HidHandle;

// A handle closed and a handle never given out are refused alike, and a number is never
// given out twice: a caller holding a stale handle cannot reach a device opened later.
TEST(HandleTableTest, HandlesAreNeverReused)
{
    HandleTable<std::string> table;
    const HidHandle first = table.Add("/dev/hidraw0");
    const HidHandle second = table.Add("/dev/hidraw1");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_NE(first, hid::InvalidHidHandle);

    EXPECT_EQ(table.Take(first), "/dev/hidraw0");
    EXPECT_EQ(table.Take(first), std::nullopt) << "closed twice";
    EXPECT_EQ(table.Find(first), nullptr);
    const HidHandle third = table.Add("/dev/hidraw0");
    EXPECT_EQ(third, 3);
    ASSERT_NE(table.Find(second), nullptr);
    EXPECT_EQ(*table.Find(second), "/dev/hidraw1");
    EXPECT_EQ(table.Size(), 2u);
}

TEST(HandleTableTest, UnknownHandleNamesTheOperationAndTheHandle)
{
    HandleTable<int> table;
    std::string error = "before";
    EXPECT_EQ(table.Find(7, "attributes", error), nullptr);
    EXPECT_EQ(error, "attributes: no open device has handle 7");
    EXPECT_EQ(table.Find(hid::InvalidHidHandle, "read", error), nullptr);
    EXPECT_EQ(error, "read: no open device has handle -1");

    const HidHandle handle = table.Add(5);
    error.clear();
    ASSERT_NE(table.Find(handle, "write", error), nullptr);
    EXPECT_EQ(error, "") << "a handle found leaves the last error alone";
}

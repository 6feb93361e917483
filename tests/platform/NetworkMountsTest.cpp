/*
 * Feeds mount-table text to ParseNetworkMounts and checks which lines become network mounts and
 * how their fields are rewritten. In the tables below, the lines kept are those of the cifs, smb3
 * and smbfs types that have a server, a share and an absolute mount point. Their names come out
 * with backslashes, and their \040 escapes become spaces.
 */
#include "platform/NetworkMounts.h"

#include <gtest/gtest.h>

#include "support/System.h"

namespace pld {
namespace {

TEST(NetworkMountsTest, TakesTheSmbSharesOfAMountTable)
{
    PLD_SKIP_ON_WINDOWS("a mount table and its mount points are Linux's; Windows reaches network names itself");
    const char* table =
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "//fileserver/pld /mnt/pld cifs rw,vers=3.0 0 0\n"
        "//FILER/Apps/Sub\\040Dir /mnt/with\\040space smb3 rw 0 0\n"
        "\\\\old\\share\t/mnt/old\tsmbfs rw 0 0\n"
        "server:/export /mnt/nfs nfs rw 0 0\n"
        "//lonely /mnt/lonely cifs rw 0 0\n"
        "//x/y relative cifs rw 0 0\n"
        "garbage\n"
        "\n"
        "//last/one /mnt/last cifs rw 0 0";
    const std::vector<NetworkMount> mounts = ParseNetworkMounts(table);
    // Of the ten lines, four are kept. The ones dropped are the ext4 and nfs types, "//lonely"
    // with no share, the relative mount point, the line with a single field and the blank line.
    // The last line has no newline and still counts.
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[0].networkName, "\\\\fileserver\\pld");
    EXPECT_EQ(mounts[0].mountPoint, "/mnt/pld");
    EXPECT_EQ(mounts[1].networkName, "\\\\FILER\\Apps\\Sub Dir");
    EXPECT_EQ(mounts[1].mountPoint, "/mnt/with space");
    EXPECT_EQ(mounts[2].networkName, "\\\\old\\share");
    EXPECT_EQ(mounts[2].mountPoint, "/mnt/old");
    EXPECT_EQ(mounts[3].networkName, "\\\\last\\one");
    EXPECT_EQ(mounts[3].mountPoint, "/mnt/last");
}

TEST(NetworkMountsTest, TruncatedEscapesAreKeptAsText)
{
    PLD_SKIP_ON_WINDOWS("a mount table and its mount points are Linux's; Windows reaches network names itself");
    // "\04" lacks the third octal digit of an escape, so it stays in the mount point as the three
    // characters it was.
    const std::vector<NetworkMount> mounts = ParseNetworkMounts("//s/t /mnt/a\\04 cifs rw 0 0\n");
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(mounts[0].mountPoint, "/mnt/a\\04");
}

} // namespace
} // namespace pld

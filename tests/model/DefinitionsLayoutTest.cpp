/*
 * Tests DefinitionsLayout, which picks where program definitions are kept from a server's version
 * text. Versions below 2.9, compared byte by byte, keep them in PLD.INI under [Pellucidor] with
 * keys "Application<number><suffix>". Later versions use PLDAPPS.INI beside it, under
 * [Applications], with the bare number and suffix. When no version is passed, it is read from the
 * server's PLD.INI.
 */
#include "model/DefinitionsLayout.h"

#include <gtest/gtest.h>

#include "ServerFixture.h"

namespace pld {
namespace {

class DefinitionsLayoutTest : public test::ServerFixture {};

TEST_F(DefinitionsLayoutTest, VersionTextChoosesFileSectionAndKeys)
{
    struct Case {
        std::string version;
        std::string file;
        std::string section;
        std::string key;
    };
    // "2.10" and "10.0" count as older than 2.9 because the comparison goes by bytes, not by
    // number.
    const Case cases[] = {
        {"", "F:\\PLD\\SYSTEM\\PLD.INI", "Pellucidor", "Application12W"},
        {"2.8", "F:\\PLD\\SYSTEM\\PLD.INI", "Pellucidor", "Application12W"},
        {"2.10", "F:\\PLD\\SYSTEM\\PLD.INI", "Pellucidor", "Application12W"},
        {"10.0", "F:\\PLD\\SYSTEM\\PLD.INI", "Pellucidor", "Application12W"},
        {"2.9", "F:\\PLD\\SYSTEM\\PLDAPPS.INI", "Applications", "12W"},
        {"2.9.1", "F:\\PLD\\SYSTEM\\PLDAPPS.INI", "Applications", "12W"},
        {"3.0", "F:\\PLD\\SYSTEM\\PLDAPPS.INI", "Applications", "12W"},
    };
    for (const Case& c : cases) {
        const DefinitionsLayout layout(GetProfile(), "F:\\PLD\\SYSTEM\\PLD.INI", c.version);
        EXPECT_EQ(layout.File(), c.file) << c.version;
        EXPECT_EQ(layout.Section(), c.section) << c.version;
        EXPECT_EQ(layout.Key(12, "W"), c.key) << c.version;
    }
    EXPECT_EQ(ApplicationKey(101), "Application101");
    EXPECT_EQ(ApplicationKey(7, "E"), "Application7E");
}

TEST_F(DefinitionsLayoutTest, VersionIsReadFromTheServersPldIni)
{
    const DefinitionsLayout newer(GetProfile(), MakeServerOfVersion("2.9", "NEW"));
    EXPECT_EQ(newer.Version(), "2.9");
    EXPECT_EQ(newer.File(), ServerDirectory("NEW") + "\\SYSTEM\\PLDAPPS.INI");

    // A missing PLD.INI gives an empty version, which falls back to the older layout.
    const DefinitionsLayout missing(GetProfile(), ServerDirectory("GONE") + "\\SYSTEM\\PLD.INI");
    EXPECT_EQ(missing.Version(), "");
    EXPECT_EQ(missing.Key(1), "Application1");
}

TEST(VersionComparisonTest, ComparesTextByteByByte)
{
    struct Case {
        std::string version;
        std::string threshold;
        bool below;
    };
    // Comparison is on raw bytes: '1' < '7' makes "2.10" below "2.7". A version that extends the
    // threshold is not below it, and an empty version is below any threshold that is not empty.
    const Case cases[] = {
        {"", "2.7", true},     {"2.6", "2.7", true},  {"2.7", "2.7", false}, {"2.10", "2.7", true},
        {"10.0", "2.8", true}, {"2.8a", "2.8", false}, {"2.8", "2.8 ", true}, {"3", "2.9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVersionBelow(c.version, c.threshold), c.below) << c.version << " against " << c.threshold;
}

} // namespace
} // namespace pld

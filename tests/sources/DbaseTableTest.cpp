/*
 * Tests of DbaseTable, reading dBASE tables built in memory with DbaseTableWriter and, in the last
 * test, opened from disk. They cover how each cell becomes a DbaseValue by column type, ordering
 * rows by a column, leaving out deleted rows, finding columns by name, which header version bytes
 * open, and how damaged headers and records are bounded by the file. FromBytes and Open give null
 * for a table that does not open, and every test checks that before reading.
 */
#include "platform/DbaseTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/DbaseTableWriter.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {

// Readable failure messages for the values.
void PrintTo(const DbaseDate& date, std::ostream* out)
{
    *out << date.year << '-' << date.month << '-' << date.day;
}

namespace {

// Parses the writer's bytes; null when the table does not open.
std::unique_ptr<DbaseTable> Read(const DbaseTableWriter& writer)
{
    return DbaseTable::FromBytes(writer.Bytes());
}

// The text of a column in every row, in the table's current order.
std::vector<std::string> TextColumn(const DbaseTable& table, std::string_view name)
{
    std::vector<std::string> texts;
    const size_t column = table.FindColumn(name).value();
    for (size_t row = 0; row < table.GetRowCount(); ++row)
        texts.push_back(std::get<std::string>(table.GetValue(row, column)));
    return texts;
}

// Each field is name, type, width and decimals.
TEST(DbaseTableTest, ValuesComeAsTheEngineDeliversThemByColumnType)
{
    struct Case {
        DbaseField field;
        std::string cell;
        DbaseValue expected;
    };
    const Case cases[] = {
        // Every numeric column is a double, however narrow and whatever its decimals.
        {{"N", 'N', 2, 0}, "2", 2.0},
        {{"N", 'N', 12, 2}, "1234.50", 1234.5},
        {{"N", 'N', 20, 0}, "12345678901234", 12345678901234.0},
        {{"N", 'N', 10, 0}, "-17", -17.0},
        {{"F", 'F', 10, 3}, "-0.125", -0.125},
        {{"N", 'N', 5, 0}, "", std::monostate{}},
        {{"N", 'N', 5, 0}, "*****", std::monostate{}},
        {{"N", 'N', 5, 0}, "1x2", std::monostate{}},
        {{"N", 'N', 5, 0}, "+5", 5.0},
        {{"N", 'N', 5, 0}, "1e3", 1000.0},
        {{"N", 'N', 5, 0}, "1e999", std::monostate{}},
        {{"N", 'N', 5, 0}, "nan", std::monostate{}},
        {{"N", 'N', 5, 0}, "-inf", std::monostate{}},
        {{"N", 'N', 5, 0}, "0x1F", std::monostate{}},
        {{"N", 'N', 5, 0}, "1 2", std::monostate{}},
        {{"N", 'N', 5, 0}, "--1", std::monostate{}},
        {{"N", 'N', 5, 0}, ".", std::monostate{}},
        {{"L", 'L', 1, 0}, "T", true},
        {{"L", 'L', 1, 0}, "y", true},
        {{"L", 'L', 1, 0}, "F", false},
        {{"L", 'L', 1, 0}, "n", false},
        {{"L", 'L', 1, 0}, "?", std::monostate{}},
        {{"L", 'L', 1, 0}, "", std::monostate{}},
        {{"D", 'D', 8, 0}, "19980704", DbaseDate{1998, 7, 4}},
        {{"D", 'D', 8, 0}, "", std::monostate{}},
        {{"D", 'D', 8, 0}, "00000000", std::monostate{}},
        {{"D", 'D', 8, 0}, "19981304", std::monostate{}},
        // Trailing blanks are padding; leading ones are part of the text.
        {{"C", 'C', 12, 0}, "  Editor", std::string("  Editor")},
        {{"C", 'C', 12, 0}, "", std::string()},
        {{"C", 'C', 12, 0}, "Caf\xE9", std::string("Caf\xE9")},
        // A memo column holds a block number, not a value.
        {{"M", 'M', 10, 0}, "0000000001", std::monostate{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.field.type) + std::to_string(c.field.width) + " '" + c.cell + "'");
        // A one-column table with one row, whose cell holds the case's text.
        const auto table = Read(DbaseTableWriter({c.field}).AddRow({{c.field.name, c.cell}}));
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->GetRowCount(), 1u);
        EXPECT_EQ(table->GetValue(0, 0), c.expected);
    }
}

TEST(DbaseTableTest, RowsAreOrderedAsATextSortWithoutRegardToCase)
{
    auto table = Read(DbaseTableWriter({{"PROD_NAME", 'C', 20}, {"ROW", 'C', 2}})
                          .AddRow({{"PROD_NAME", "beta"}, {"ROW", "1"}})
                          .AddRow({{"PROD_NAME", "Alpha"}, {"ROW", "2"}})
                          .AddRow({{"PROD_NAME", "\xE9" "crit"}, {"ROW", "3"}})
                          .AddRow({{"ROW", "4"}})
                          .AddRow({{"PROD_NAME", "alpha"}, {"ROW", "5"}})
                          .AddRow({{"PROD_NAME", "ZETA"}, {"ROW", "6"}})
                          .AddRow({{"PROD_NAME", "\xC9" "CRIT"}, {"ROW", "7"}}));
    ASSERT_NE(table, nullptr);
    // Column names match in any case.
    ASSERT_TRUE(table->OrderBy("prod_name"));
    // Empty first; rows equal but for case keep the table's order; accented capitals fold.
    EXPECT_EQ(TextColumn(*table, "ROW"), (std::vector<std::string>{"4", "2", "5", "1", "6", "3", "7"}));

    // An unknown column returns false and keeps the order of the last OrderBy.
    EXPECT_FALSE(table->OrderBy("MISSING"));
    EXPECT_EQ(TextColumn(*table, "ROW"), (std::vector<std::string>{"4", "2", "5", "1", "6", "3", "7"}));
}

TEST(DbaseTableTest, NumbersAreOrderedAsNumbersWithNullsFirst)
{
    auto table = Read(DbaseTableWriter({{"SIZE", 'N', 6}, {"ROW", 'C', 2}})
                          .AddRow({{"SIZE", "10"}, {"ROW", "1"}})
                          .AddRow({{"SIZE", "9"}, {"ROW", "2"}})
                          .AddRow({{"ROW", "3"}})
                          .AddRow({{"SIZE", "-1"}, {"ROW", "4"}}));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->OrderBy("SIZE"));
    // Ordered by value, not by text: the null row 3 first, then -1, 9 and 10, where a text sort
    // would put "10" before "9".
    EXPECT_EQ(TextColumn(*table, "ROW"), (std::vector<std::string>{"3", "4", "2", "1"}));
}

TEST(DbaseTableTest, DeletedRowsAreLeftOut)
{
    // MarkLastRowDeleted sets the deletion flag of the "gone" row only.
    auto table = Read(DbaseTableWriter({{"NAME", 'C', 10}})
                          .AddRow({{"NAME", "kept"}})
                          .AddRow({{"NAME", "gone"}})
                          .MarkLastRowDeleted()
                          .AddRow({{"NAME", "also kept"}}));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(TextColumn(*table, "NAME"), (std::vector<std::string>{"kept", "also kept"}));
}

TEST(DbaseTableTest, ColumnsAreFoundByNameInAnyCase)
{
    auto table = Read(DbaseTableWriter({{"PLATFORM", 'N', 1}, {"Prod_Name", 'C', 10}}));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetColumnCount(), 2u);
    // The name keeps its stored case.
    EXPECT_EQ(table->GetColumnName(1), "Prod_Name");
    EXPECT_EQ(table->FindColumn("PROD_NAME"), 1u);
    EXPECT_EQ(table->FindColumn("platform"), 0u);
    // A prefix of a name is not a match.
    EXPECT_EQ(table->FindColumn("PROD"), std::nullopt);
    // A table with columns but no rows opens with zero rows.
    EXPECT_EQ(table->GetRowCount(), 0u);
}

TEST(DbaseTableTest, DbaseThreeAndFourHeadersOpenAndOtherVersionsDoNot)
{
    const DbaseTableWriter base = DbaseTableWriter({{"NAME", 'C', 10}}).AddRow({{"NAME", "row"}});
    // Each accepted version byte opens the same table with the same row.
    for (const unsigned version : {0x03u, 0x83u, 0x8Bu, 0x43u, 0x63u, 0xCBu}) {
        SCOPED_TRACE(version);
        const auto table = Read(DbaseTableWriter(base).SetVersion(static_cast<unsigned char>(version)));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(TextColumn(*table, "NAME"), std::vector<std::string>{"row"});
    }
    // Level 7 tables lay their fields out in 48-byte descriptors; FoxPro has its own.
    for (const unsigned version : {0x00u, 0x02u, 0x04u, 0x30u, 0xF5u}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(Read(DbaseTableWriter(base).SetVersion(static_cast<unsigned char>(version))), nullptr);
    }
}

// Writes a 16-bit value at the given offset, low byte first.
void SetWord(std::string& bytes, size_t at, unsigned value)
{
    bytes[at] = static_cast<char>(value & 0xff);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xff);
}

// A table's column names and every value of its rows, in the table's order.
struct Contents {
    std::vector<std::string> columns;
    std::vector<std::vector<DbaseValue>> rows;

    // The defaulted == compares names and all values in order, so one check covers the whole
    // table.
    bool operator==(const Contents&) const = default;
};

void PrintTo(const Contents& contents, std::ostream* out)
{
    *out << ::testing::PrintToString(contents.columns) << " rows " << ::testing::PrintToString(contents.rows);
}

Contents ContentsOf(const DbaseTable& table)
{
    Contents contents;
    for (size_t column = 0; column < table.GetColumnCount(); ++column)
        contents.columns.push_back(table.GetColumnName(column));
    for (size_t row = 0; row < table.GetRowCount(); ++row) {
        contents.rows.emplace_back();
        for (size_t column = 0; column < table.GetColumnCount(); ++column)
            contents.rows.back().push_back(table.GetValue(row, column));
    }
    return contents;
}

TEST(DbaseTableTest, DamagedTablesAreReadOnlyWithinTheFile)
{
    // 32-byte header, two 32-byte descriptors and the terminator; records of 1 + 10 + 4 bytes.
    const std::string good = DbaseTableWriter({{"NAME", 'C', 10}, {"SIZE", 'N', 4}})
                                 .AddRow({{"NAME", "first"}, {"SIZE", "1"}})
                                 .AddRow({{"NAME", "second"}, {"SIZE", "2"}})
                                 .Bytes();
    // The header length, 97, is stored at bytes 8 and 9. The record length is set at bytes 10 and
    // 11 and the record count at bytes 4 to 7. The 15-byte record is a deletion flag, then NAME's
    // 10 bytes, then SIZE's 4.
    const size_t headerLength = 32 + 2 * 32 + 1;
    const size_t recordLength = 15;
    ASSERT_EQ(static_cast<unsigned char>(good[8]) | static_cast<unsigned char>(good[9]) << 8, headerLength);
    // 97 + 2 × 15 + 1 = 128 bytes.
    ASSERT_EQ(good.size(), headerLength + 2 * recordLength + 1); // and the end-of-file mark

    const std::vector<DbaseValue> first = {std::string("first"), 1.0};
    const std::vector<DbaseValue> second = {std::string("second"), 2.0};
    const Contents whole = {{"NAME", "SIZE"}, {first, second}};
    const Contents names = {{"NAME"}, {{std::string("first")}, {std::string("second")}}};
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        std::optional<Contents> expected; // none: the table does not open
    };
    // Descriptors start at byte 32 and 64, and the terminator is at byte 96.
    const Case cases[] = {
        {"intact", [](std::string&) {}, whole},
        {"empty file", [](std::string& b) { b.clear(); }, std::nullopt},
        {"header cut short", [](std::string& b) { b.resize(20); }, std::nullopt},
        {"descriptors cut short", [&](std::string& b) { b.resize(headerLength - 10); }, std::nullopt},
        {"header length beyond the file", [](std::string& b) { SetWord(b, 8, 0xFFFF); }, std::nullopt},
        {"header length one past the file", [](std::string& b) { SetWord(b, 8, static_cast<unsigned>(b.size() + 1)); }, std::nullopt},
        {"header length without descriptors", [](std::string& b) { SetWord(b, 8, 32); }, std::nullopt},
        {"header length below the file header", [](std::string& b) { SetWord(b, 8, 8); }, std::nullopt},
        // Only descriptors wholly inside the header length count; the records follow it.
        {"second descriptor past the header length", [](std::string& b) { b.erase(80, 17); SetWord(b, 8, 80); }, names},
        {"no terminator after the descriptors", [](std::string& b) { b[96] = ' '; }, whole},
        {"no terminator, the header ends with the descriptors", [](std::string& b) { b.erase(96, 1); SetWord(b, 8, 96); }, whole},
        {"terminator after the first descriptor", [](std::string& b) { b[64] = '\r'; }, names},
        {"record length 0", [](std::string& b) { SetWord(b, 10, 0); }, std::nullopt},
        {"fields wider than the record", [](std::string& b) { SetWord(b, 10, 11); }, std::nullopt},
        {"record length beyond the file", [](std::string& b) { SetWord(b, 10, 0xFFFF); }, Contents{{"NAME", "SIZE"}, {}}},
        {"record count above the records", [](std::string& b) { b[4] = 9; }, whole},
        {"record count near 2^31", [](std::string& b) { SetWord(b, 4, 0xFFFF); SetWord(b, 6, 0x7FFF); }, whole},
        {"record count 2^32 - 1", [](std::string& b) { SetWord(b, 4, 0xFFFF); SetWord(b, 6, 0xFFFF); }, whole},
        // The count is 32 bits without sign: its top bit makes it no smaller.
        {"record count 2^31 + 1", [](std::string& b) { SetWord(b, 4, 1); SetWord(b, 6, 0x8000); }, whole},
        {"last record cut short", [&](std::string& b) { b.resize(headerLength + recordLength + 7); }, Contents{{"NAME", "SIZE"}, {first}}},
        {"record count below the records", [](std::string& b) { b[4] = 1; }, Contents{{"NAME", "SIZE"}, {first}}},
        {"no end-of-file mark", [](std::string& b) { b.pop_back(); }, whole},
        {"deletion flag neither blank nor star", [&](std::string& b) { b[headerLength] = 'x'; }, whole},
        {"bytes of no number in a numeric cell",
         [&](std::string& b) { b.replace(headerLength + 11, 4, std::string("\0\xFF-.", 4)); },
         Contents{{"NAME", "SIZE"}, {{std::string("first"), std::monostate{}}, second}}},
        {"a NUL byte ends a text cell",
         [&](std::string& b) { b.replace(headerLength + 1, 5, std::string("fi\0st", 5)); },
         Contents{{"NAME", "SIZE"}, {{std::string("fi"), 1.0}, second}}},
        // The width is one byte whatever the type.
        {"decimals byte of a text field set", [](std::string& b) { b[32 + 17] = 1; }, whole},
        // Blanks before the NUL padding of a name are padding too.
        {"name padded with blanks", [](std::string& b) { b[32 + 4] = ' '; b[32 + 5] = ' '; }, whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.damage(bytes);
        const auto table = DbaseTable::FromBytes(bytes);
        if (!c.expected) {
            EXPECT_EQ(table, nullptr);
            continue;
        }
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(ContentsOf(*table), *c.expected);
    }
}

TEST(DbaseTableTest, OpenFindsTheFileInAnyLetterCase)
{
    const test::TempDir dir;
    test::TestPlatform platform;
    const DbaseTableWriter table = DbaseTableWriter({{"NAME", 'C', 10}}).AddRow({{"NAME", "row"}});
    dir.Write("lower/system/prodlist.dbf", table.Bytes());
    dir.Write("mixed/SYSTEM/Prodlist.Dbf", table.Bytes());

    for (const char* server : {"lower", "mixed", "LOWER"}) {
        SCOPED_TRACE(server);
        // The server part uses a backslash before SYSTEM. "LOWER" finds the folder stored as
        // "lower", and the name PRODLIST finds the file in either stored case.
        const auto opened = DbaseTable::Open(platform.Files(), platform.Paths(), dir / server + "\\SYSTEM", "PRODLIST");
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(TextColumn(*opened, "NAME"), std::vector<std::string>{"row"});
    }
    // An unknown table name or a missing server folder gives null.
    EXPECT_EQ(DbaseTable::Open(platform.Files(), platform.Paths(), dir / "lower\\SYSTEM", "OTHER"), nullptr);
    EXPECT_EQ(DbaseTable::Open(platform.Files(), platform.Paths(), dir / "absent\\SYSTEM", "PRODLIST"), nullptr);
}

} // namespace
} // namespace pld

/*
 * Checks the dBASE table writer byte for byte against a hand-built header, field descriptors,
 * records and end marker. It also probes the limits on name length, field width, field count and
 * record length at which Bytes() throws std::invalid_argument. Tables that can be stored are read
 * back through DbaseTable::FromBytes, so writer and reader are tested against each other.
 */
#include "platform/DbaseTableWriter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/DbaseTable.h"

namespace pld {
namespace {

// Builds one 32-byte field descriptor to match what the writer emits. The name is zero-padded from
// offset 0, the type sits at 11, the width at 16 and the decimal count at 17, and every other byte
// stays zero. Width and decimals are cast to char, so only values up to 255 come out unchanged.
std::string Descriptor(const std::string& name, char type, int width, int decimals)
{
    std::string descriptor(32, '\0');
    descriptor.replace(0, name.size(), name);
    descriptor[11] = type;
    descriptor[16] = static_cast<char>(width);
    descriptor[17] = static_cast<char>(decimals);
    return descriptor;
}

TEST(DbaseTableWriterTest, TablesAreWrittenInTheDbaseThreeLayout)
{
    const std::string bytes = DbaseTableWriter({{"NAME", 'C', 6}, {"SIZE", 'N', 4, 1}})
                                  .AddRow({{"NAME", "abc"}, {"SIZE", "1.5"}})
                                  .AddRow({{"NAME", "too long"}})
                                  .MarkLastRowDeleted()
                                  .Bytes();

    std::string header(32, '\0');
    header[0] = 0x03; // dBASE III, no memo
    header[1] = 95;   // updated 1995-07-26, whatever the day: equal tables, equal bytes
    header[2] = 7;
    header[3] = 26;
    header[4] = 2;                // records
    // Worked out: a 32-byte header, plus 2 descriptors of 32 bytes, plus the one terminator byte
    // appended below as "\r", gives 97.
    header[8] = 32 + 2 * 32 + 1;  // header length
    // One deletion-flag byte, then widths 6 and 4, gives 11; each record literal below is exactly
    // 11 characters.
    header[10] = 1 + 6 + 4;       // record length
    header[29] = 0x57;            // Windows ANSI
    const std::string expected = header + Descriptor("NAME", 'C', 6, 0) + Descriptor("SIZE", 'N', 4, 1) + "\r" +
                                 " abc    1.5" + // text left-aligned, numbers right-aligned
                                 "*too lo    " + // deleted; cut to the width; missing cell blank
                                 "\x1A";
    EXPECT_EQ(bytes, expected);
}

TEST(DbaseTableWriterTest, FieldsTheFormatCannotHoldAreRefused)
{
    struct Case {
        const char* what;
        std::vector<DbaseField> fields;
        bool storable;
    };
    // 2046 one-byte fields give a header of 32 + 2046 * 32 + 1 = 65 505 bytes. The extra field
    // pushed below brings it to 32 + 2047 * 32 + 1 = 65 537, which the case table expects to be
    // refused.
    const std::vector<DbaseField> mostFields(2046, DbaseField{"F", 'C', 1});
    std::vector<DbaseField> tooManyFields = mostFields;
    tooManyFields.push_back({"F", 'C', 1});
    // The deletion flag and 256 fields of 255 bytes, then one more field.
    std::vector<DbaseField> widestRecord(256, DbaseField{"F", 'C', 255});
    std::vector<DbaseField> tooWideRecord = widestRecord;
    // 1 + 256 * 255 + 254 = 65 535 bytes per record, while the 255-wide field in tooWideRecord
    // makes 65 536. The two vectors share the 256 leading fields so that only the last width
    // differs.
    widestRecord.push_back({"F", 'C', 254});
    tooWideRecord.push_back({"F", 'C', 255});
    const Case cases[] = {
        {"name of 10 characters", {{"ABCDEFGHIJ", 'C', 1}}, true},
        {"name of 11 characters", {{"ABCDEFGHIJK", 'C', 1}}, false},
        {"width 255", {{"F", 'C', 255}}, true},
        {"width 256", {{"F", 'C', 256}}, false},
        {"width 0", {{"F", 'N', 0}}, false},
        {"header of 65 505 bytes", mostFields, true},
        {"header of 65 537 bytes", tooManyFields, false},
        {"record of 65 535 bytes", widestRecord, true},
        {"record of 65 536 bytes", tooWideRecord, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DbaseTableWriter writer(c.fields);
        // The writer is constructed for every case, refused ones included, so the limit is
        // enforced when Bytes() is called, not in the constructor.
        if (!c.storable) {
            EXPECT_THROW(writer.Bytes(), std::invalid_argument);
            continue;
        }
        // A storable table has to parse again with the same column count and the first field's
        // name intact; names of exactly 10 characters check that no byte is cut.
        const auto table = DbaseTable::FromBytes(writer.Bytes());
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->GetColumnCount(), c.fields.size());
        EXPECT_EQ(table->GetColumnName(0), c.fields[0].name);
    }
}

} // namespace
} // namespace pld

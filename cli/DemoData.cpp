/*
 * Builds the demonstration product table once per process. Every product line is paired with every
 * kind of program, 240 rows, with each field worked out by fixed arithmetic from the row's
 * position so every run gives the same table. MakeProducts walks the pairs, MakeProduct fills one
 * row, DemoProducts keeps the result, and YearMonthDay formats the dates.
 */
#include "DemoData.h"

#include <array>
#include <string_view>

#include "platform/Text.h"

namespace pld {

namespace {

// Product lines, each sold by the maker at the same position modulo the makers' count.
constexpr std::array<std::string_view, 20> kLines = {
    "Quillwork",  "Ledgerly",  "Inkmoss",    "Tidegrid",   "Plumbline", "Cobblepath", "Glimmerbox",
    "Hearthnote", "Ravelstone", "Thistledown", "Driftmark", "Mossgate", "Lumenreed",  "Brackenfold",
    "Emberwick",  "Wickerlane", "Starlingpad", "Marlowpen", "Nettlebase", "Larkvale",
};
constexpr std::array<std::string_view, 12> kMakers = {
    "Brightfern Software", "Copperlane Systems", "Tallowmere Works",  "Bluequarry Data",
    "Pebblestack Labs",    "Lanternfield Ltd",   "Orchardine Software", "Wrenmoor Tools",
    "Kettlebrook Computing", "Fernhollow Systems", "Gullwing Digital",  "Cinderpost Inc",
};
struct Kind {
    std::string_view word;
    std::string_view windowSuffix;
    int platform;
};
// The first four letters of a line and of a kind make a file name of their own.
constexpr std::array<Kind, 12> kKinds = {{
    {"Writer", " - [Untitled]", 2},
    {"Sheets", " - Book1", 2},
    {"Draw", " - Drawing1", 2},
    {"Mail", " - Inbox", 2},
    {"Planner", " - This Week", 2},
    {"Viewer", "", 2},
    {"Studio", " - New Project", 2},
    {"Backup", "", 1},
    {"Terminal", " - Offline", 1},
    {"Charts", " - Chart1", 2},
    {"Scanner", "", 2},
    {"Ledger", " - Accounts", 2},
}};
// 5 and 8 share no factor, so position * 5 cycles through all eight models every eight positions.
constexpr std::array<std::string_view, 8> kModels = {"", "2", "3.1", "95", "Pro", "Lite", "Plus", "4"};

DemoProduct MakeProduct(size_t line, size_t kind, int position)
{
    const Kind& k = kKinds[kind];
    DemoProduct p;
    p.platform = k.platform;
    p.name = std::string(kLines[line]) + " " + std::string(k.word);
    p.model = std::string(kModels[static_cast<size_t>(position * 5) % kModels.size()]);
    p.maker = std::string(kMakers[line % kMakers.size()]);
    p.fileName = ToUpperAscii(kLines[line].substr(0, 4)) + ToUpperAscii(k.word.substr(0, 4)) + ".EXE";
    // Every third product, positions 0, 3, 6 and so on, has early termination off.
    p.earlyTermination = position % 3 != 0;
    // All four size criteria occur: none, a lower bound, and a range.
    p.minSize = position % 10 == 9 ? 0 : 65536L + (position * 7919L) % 977L * 512L;
    // Only positions 1, 4, 7 and so on that have a lower bound get an upper one. Position 1 gives
    // 118272 + 4096 * 2 = 126464.
    p.maxSize = position % 3 == 1 && p.minSize > 0 ? p.minSize + 4096L * (1 + position % 5) : 0;
    const int year = 1994 + position % 6;
    // Position 1 gives year 1995, month 2, day 8, so "19950208". Days stay within 1 to 28, valid
    // in every month, and positions 6, 13, 20 and so on get no lower date.
    p.minDate = position % 7 == 6 ? "" : YearMonthDay(year, 1 + position % 12, 1 + (position * 7) % 28);
    // An upper date goes only to multiples of 4 that have a lower date. It falls in the following
    // year, so it always comes after the lower date.
    p.maxDate = position % 4 == 0 && !p.minDate.empty() ? YearMonthDay(year + 1, 1 + (position + 5) % 12, 1 + (position * 3) % 28) : "";
    // DOS programs (platform 1) have no window title or class to match.
    p.windowTitle = p.platform == 1 ? "" : p.name + std::string(k.windowSuffix);
    p.windowClass = p.platform == 1 ? "" : std::string(kLines[line]) + std::string(k.word) + "Frame";
    p.version = std::to_string(1 + position % 5) + "." + std::to_string(position % 4) + ".0." +
                std::to_string(100 + position * 13 % 900);
    return p;
}

std::vector<DemoProduct> MakeProducts()
{
    std::vector<DemoProduct> products;
    products.reserve(kLines.size() * kKinds.size());
    for (size_t line = 0; line < kLines.size(); ++line) {
        for (size_t kind = 0; kind < kKinds.size(); ++kind)
            products.push_back(MakeProduct(line, kind, static_cast<int>(products.size())));
    }
    return products;
}

} // namespace

std::string YearMonthDay(int year, int month, int day)
{
    // 1999, 3, 15 gives "19990315".
    return Format("%04d%02d%02d", year, month, day);
}

const std::vector<DemoProduct>& DemoProducts()
{
    // Built on the first call only; later calls return the same vector.
    static const std::vector<DemoProduct> products = MakeProducts();
    return products;
}

} // namespace pld

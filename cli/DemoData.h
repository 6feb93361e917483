#pragma once

#include <string>
#include <vector>

namespace pld {

// One product of the demonstration site's predefined table. Every name is invented.
struct DemoProduct {
    int platform = 2; // 1 DOS, 2 Windows
    std::string name;
    std::string model;
    std::string maker;
    std::string fileName; // 8.3, unique among the products
    bool earlyTermination = false;
    long minSize = 0; // bytes; 0 for none
    long maxSize = 0;
    std::string minDate; // YYYYMMDD; "" for none
    std::string maxDate;
    std::string windowTitle;
    std::string windowClass;
    std::string version; // of the version resource
};

// A date as the product table's cells and the auto-discovery logs hold it: YYYYMMDD.
std::string YearMonthDay(int year, int month, int day);

// Every pairing of an invented product line with a kind of program, in a fixed order, with
// sizes, dates and windows derived from its position so that each run gives the same table.
const std::vector<DemoProduct>& DemoProducts();

} // namespace pld

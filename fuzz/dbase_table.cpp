// Any bytes as the predefined applications table: opened as the loader opens it, ordered by
// product name, every value of every row turned into text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/CDateFormat.h"
#include "platform/DbaseTable.h"
#include "sources/PredefinedList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto table = pld::DbaseTable::FromBytes(std::string(reinterpret_cast<const char*>(data), size));
    if (!table)
        return 0;
    table->OrderBy("PROD_NAME");

    pld::RegionalSettings settings;
    settings.dateSeparator = "/";
    pld::CDateFormat dateFormat;
    dateFormat.Init(settings);
    for (std::size_t row = 0; row < table->GetRowCount(); ++row) {
        for (std::size_t column = 0; column < table->GetColumnCount(); ++column)
            pld::VariantToText(table->GetValue(row, column), dateFormat);
    }
    return 0;
}

// DATA statements: a translated program holds its DATA values as a constant
// table of items wrapped in a DataBlock.  RESTORE makes a block current and
// rewinds it; READ takes the next item into a number or a text, and reading past
// the last item is run-time error 20.
#pragma once

#include <cstdint>

#include "config/build_constants.h"
#include "runtime/string/basic_string.h"

struct DataItem {
    BasicNumber number;
    const char* text;  // null for a numeric item
};

struct DataBlock {
    const DataItem* items;
    std::int32_t count;
    std::int32_t readIndex;
};

void DataRestore(DataBlock& block);
void DataRead(BasicNumber& out);
void DataReadText(BasicString& out);

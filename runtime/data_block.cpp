// RESTORE and READ.
#include "runtime/data_block.h"

#include "runtime/error_state.h"
#include "runtime/string/number_text.h"

namespace {
// The block of the last RESTORE; READ always works on it, so a READ before any RESTORE raises
// kOutOfData.
DataBlock* g_current = nullptr;

const DataItem& NextItem() {
    if (!g_current || g_current->readIndex < 0 || g_current->readIndex >= g_current->count)
        RaiseRuntimeError(errcode::kOutOfData);
    return g_current->items[g_current->readIndex];
}
}  // namespace

void DataRestore(DataBlock& block) {
    block.readIndex = 0;
    g_current = &block;
}

void DataRead(BasicNumber& out) {
    const DataItem& item = NextItem();
    if (item.text) {
        // A text item read into a number goes through the text's own conversion.
        BasicString t(item.text);
        out = t.ToNumber();
    } else {
        out = item.number;
    }
    // The index moves only after the value has been stored.
    ++g_current->readIndex;
}

void DataReadText(BasicString& out) {
    const DataItem& item = NextItem();
    if (item.text) {
        out.AssignText(item.text);
    } else {
        out.AssignNumber(static_cast<double>(item.number));
    }
    ++g_current->readIndex;
}

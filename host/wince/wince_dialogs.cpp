// The scripted open and save dialogs (see wince_dialogs.h).
#include "host/wince/wince_dialogs.h"

#include <cstdio>
#include <string>

#include "host/common/wide_names.h"
#include "host/wince/wince_device.h"

namespace {

// The filter's units up to and with its double zero, at most limit units.
std::u16string FilterUnits(const char16_t* filter, std::size_t limit) {
    std::u16string units;
    if (!filter) return units;
    for (std::size_t i = 0; i < limit; ++i) {
        units.push_back(filter[i]);
        if (filter[i] == 0 && i > 0 && filter[i - 1] == 0) break;
    }
    return units;
}

// The filter as text for the log: '|' between its strings.
std::string FilterText(const std::u16string& units) {
    std::string text;
    for (std::size_t i = 0; i + 1 < units.size(); ++i)
        text.push_back(units[i] == 0 ? '|' : static_cast<char>(units[i] & 0xFF));
    return text;
}

wce::BOOL Answer(wce::OPENFILENAMEW* request, bool save) {
    wcehost::DeviceState& device = wcehost::Device();
    wcehost::DialogRequest record;
    record.save = save;
    if (!request || request->lStructSize != sizeof(wce::OPENFILENAMEW) || !request->lpstrFile) {
        device.dialogs.push_back(record);
        return wce::FALSE;
    }
    record.initialFolder = request->lpstrInitialDir ? hostcommon::NarrowUnits(request->lpstrInitialDir) : "";
    // A filter is a list of strings ending in a double zero; one without it
    // is read no further than a generous bound.
    record.filter = FilterUnits(request->lpstrFilter, 4096);
    record.flags = request->Flags;
    record.owner = request->hwndOwner;

    std::string answer = "cancel";
    if (!device.dialogAnswers.empty()) {
        answer = device.dialogAnswers.front();
        device.dialogAnswers.pop_front();
    }
    const bool chosen = answer != "cancel" && answer.size() < request->nMaxFile;
    if (chosen) {
        const std::u16string wide = hostcommon::WidenBytes(answer);
        for (std::size_t i = 0; i < wide.size(); ++i) request->lpstrFile[i] = wide[i];
        request->lpstrFile[wide.size()] = 0;
        record.answer = answer;
    }
    std::printf("%s dialog in \"%s\" (filter \"%s\"): %s\n", save ? "save" : "open", record.initialFolder.c_str(),
                FilterText(record.filter).c_str(), chosen ? answer.c_str() : "cancelled");
    std::fflush(stdout);
    device.dialogs.push_back(record);
    return chosen ? wce::TRUE : wce::FALSE;
}

}  // namespace

namespace wce {

BOOL GetOpenFileNameW(OPENFILENAMEW* request) { return Answer(request, false); }
BOOL GetSaveFileNameW(OPENFILENAMEW* request) { return Answer(request, true); }

}  // namespace wce

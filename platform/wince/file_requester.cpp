// The pocket device's file requester (see file_requester.h).
#include "platform/wince/file_requester.h"

#include <string>

#include "host/common/wide_names.h"
#include "host/wince/wince_dialogs.h"
#include "platform/wince/wince_display.h"
#include "platform/wince/wince_file.h"
#include "platform/wince/wince_window.h"

namespace {

constexpr std::size_t kNameUnits = wce::MAX_PATH;

}  // namespace

void MakeDialogFilter(const char* filter, char16_t (&units)[kFilterUnits]) {
    for (char16_t& u : units) u = 0;
    const std::size_t room = kFilterUnits - 1;
    std::size_t n = 0;
    for (const char* p = filter ? filter : ""; *p && n < room; ++p, ++n)
        units[n] = *p == '|' ? u'\0' : static_cast<char16_t>(static_cast<unsigned char>(*p));
    // A text cut at the buffer's end loses one more character when that is
    // what keeps the list's final double zero.
    if (n == room && units[n - 1] != 0) units[n - 1] = 0;
}

BasicString CmdRequestFile(BasicNumber open, const BasicString& filter) {
    char16_t filterUnits[kFilterUnits];
    MakeDialogFilter(filter.CStr(), filterUnits);
    char16_t name[kNameUnits] = {};
    const std::string folder = GetWorkingDir();
    const std::u16string initialFolder = hostcommon::WidenBytes(folder);

    wce::OPENFILENAMEW request;
    request.lStructSize = sizeof(wce::OPENFILENAMEW);
    request.hwndOwner = gWinCeDisplay.window;
    request.lpstrFilter = filterUnits;
    request.lpstrFile = name;
    request.nMaxFile = kNameUnits;
    request.lpstrInitialDir = initialFolder.c_str();
    request.Flags = wce::OFN_HIDEREADONLY;

    if (gWinCeWindow) SetFullScreen(*gWinCeWindow, 0);
    // A cancelled dialog leaves the name empty: its answer itself tells nothing
    // more.
    if (open != 0)
        wce::GetOpenFileNameW(&request);
    else
        wce::GetSaveFileNameW(&request);
    // The folder the dialog started in is the working folder again, whatever
    // the dialog did.
    SetWorkingDirText(folder.c_str());
    if (gWinCeWindow) SetFullScreen(*gWinCeWindow, 1);

    // A name without its zero inside the buffer did not fit: cancelled.
    std::size_t length = 0;
    while (length < kNameUnits && name[length] != 0) ++length;
    if (length == 0 || length == kNameUnits) return BasicString("NO_FILE");
    std::string chosen = hostcommon::NarrowUnits(std::u16string_view(name, length));
    for (char& c : chosen)
        if (c == '\\') c = '/';
    return BasicString(chosen.c_str());
}

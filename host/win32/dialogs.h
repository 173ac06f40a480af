// The desktop host's dialogs.  Nothing here waits for a person: a message box
// goes to standard error, and the file dialog answers from the environment.
//
//   GAME_FILE_DIALOG=path   the file chosen in every open or save dialog;
//                           unset or empty, every dialog is cancelled
#pragma once

#include <string>

namespace win32host {

// The caption and the text on standard error.
void ShowMessageBox(const char* caption, const char* text);

// The file an open (or save) dialog gives for the filter list and starting
// folder; false when it is cancelled.
bool AskForFile(bool open, const char* filter, const char* folder, std::string& chosen);

}  // namespace win32host

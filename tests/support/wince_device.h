// A fresh simulated pocket device for a test: a device root of its own (so
// tests that run at once never share a log or a lock), the environment's other
// settings, and every table of the host layer empty.  For the test programs of
// the pocket-device engine only.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/wince/wince_device.h"
#include "host/wince/wince_files.h"
#include "host/wince/wince_gdi.h"
#include "host/wince/wince_input.h"
#include "host/wince/wince_panel.h"
#include "host/wince/wince_windows.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

class FreshDevice {
public:
    FreshDevice() {
        ::setenv("GAME_DEVICE_ROOT", (dir_.Path() + "/device").c_str(), 1);
        ResetHost();
    }
    ~FreshDevice() {
        ResetHost();
        ::unsetenv("GAME_DEVICE_ROOT");
    }
    FreshDevice(const FreshDevice&) = delete;
    FreshDevice& operator=(const FreshDevice&) = delete;

    // Every host table as at the start of a run, on the device the
    // environment describes.
    static void ResetHost() {
        wcehost::CloseAllFiles();
        wcehost::ResetWindows();
        wcehost::ResetGdi();
        wcehost::ResetInput();
        wcehost::ResetDevice();
        wcehost::ResetPanel();
        wcehost::PrepareDeviceFolders();
    }

    // The device root's host folder, and a host path in it.
    std::string Root() const { return dir_.Path() + "/device"; }
    std::string HostPath(const std::string& inRoot) const { return Root() + "/" + inRoot; }

    // The error log's bytes, and its lines without their "\r\n".
    std::string LogText() const {
        std::ifstream in(HostPath("Temp/ErrorLog.txt"), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        const std::string text = LogText();
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

private:
    TempDir dir_;
};

// The error code of the pocket device's end report in the log: the line after
// "Code", n x 100 followed by "/100".
inline std::optional<int> ReportedCode(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "Code") return std::atoi(lines[i + 1].c_str()) / 100;
    return std::nullopt;
}

}  // namespace testsupport

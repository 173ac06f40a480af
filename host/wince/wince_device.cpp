// The simulated pocket device and its settings from the environment (see
// wince_device.h).  A setting that cannot be read ends the program at its start
// with status 2 and a line naming it, as every host setting does
// (host/common/setting_values.h): a run must not go on with another device than
// the one asked for.
#include "host/wince/wince_device.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/common/setting_values.h"

namespace wcehost {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string ProgramFolder() {
    char path[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0) return ".";
    std::string folder(path, static_cast<std::size_t>(n));
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : folder.substr(0, slash);
}

bool IsKnownAbsentItem(const std::string& item) {
    static const char* const kWhole[] = {"gx.dll", "aygshell.dll", "coredll.dll", "platform-type",
                                         "power-status", "device-id", "shell"};
    for (const char* w : kWhole)
        if (item == w) return true;
    const std::size_t colon = item.find(':');
    if (colon == std::string::npos || colon + 1 == item.size()) return false;
    const std::string library = item.substr(0, colon);
    return library == "gx.dll" || library == "aygshell.dll" || library == "coredll.dll";
}

std::vector<std::uint8_t> DefaultDeviceId() {
    std::vector<std::uint8_t> id;
    for (int i = 0; i < 16; ++i) id.push_back(static_cast<std::uint8_t>(i * 0x11));
    return id;
}

DeviceState FromEnvironment() {
    DeviceState d;
    d.deviceId = DefaultDeviceId();
    const char* root = std::getenv("GAME_DEVICE_ROOT");
    d.root = (root && *root) ? root : ProgramFolder() + "/device";
    if (d.root[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd)) d.root = std::string(cwd) + "/" + d.root;
    }
    while (d.root.size() > 1 && d.root.back() == '/') d.root.pop_back();

    using hostcommon::RefuseSetting;
    using hostcommon::SettingText;
    if (std::optional<std::string> p = SettingText("GAME_PROGRAM_PATH")) {
        if ((*p)[0] != '\\' && (*p)[0] != '/')
            RefuseSetting("GAME_PROGRAM_PATH", *p, "expected a path from the root of the device");
        d.programPath = *p;
    }
    if (std::optional<std::string> p = SettingText("GAME_PANEL")) {
        if (!PanelNamed(*p, d.panel)) RefuseSetting("GAME_PANEL", *p, "expected raw, gapi, 480x640, landscape or none");
    }
    if (std::optional<std::string> p = SettingText("GAME_HELD")) {
        const std::string way = Lower(*p);
        if (way != "landscape" && way != "portrait") RefuseSetting("GAME_HELD", *p, "expected landscape or portrait");
        d.heldLandscape = way == "landscape";
    }
    if (const char* p = std::getenv("GAME_PLATFORM_TYPE")) d.platformType = std::string(p);
    if (const char* p = std::getenv("GAME_OEM_INFO")) d.oemInfo = p;
    if (std::optional<std::string> p = SettingText("GAME_BATTERY")) {
        const std::optional<long> v = hostcommon::ParseWholeNumber(*p, 0, 255);
        if (!v || (*v > 100 && *v != 255))
            RefuseSetting("GAME_BATTERY", *p, "expected a percentage from 0 to 100, or 255 for unknown");
        d.batteryPercent = static_cast<int>(*v);
    }
    if (std::optional<std::string> hex = SettingText("GAME_DEVICE_ID")) {
        if (hex->size() % 2 != 0 || hex->size() > 1024 ||
            !std::all_of(hex->begin(), hex->end(), [](unsigned char c) { return std::isxdigit(c); }))
            RefuseSetting("GAME_DEVICE_ID", *hex, "expected an even number of hexadecimal digits, at most 1024");
        d.deviceId.clear();
        for (std::size_t i = 0; i < hex->size(); i += 2)
            d.deviceId.push_back(static_cast<std::uint8_t>(std::stoul(hex->substr(i, 2), nullptr, 16)));
    }
    if (std::optional<std::string> p = SettingText("GAME_ABSENT")) {
        std::string list = *p;
        std::replace(list.begin(), list.end(), ',', ' ');
        std::istringstream words(list);
        std::string word;
        while (words >> word) {
            const std::string item = Lower(word);
            if (!IsKnownAbsentItem(item))
                RefuseSetting("GAME_ABSENT", *p,
                              "expected libraries, entries or probes of the device separated by blanks or commas; \"" +
                                  word + "\" is none");
            d.absent.insert(item);
        }
    }
    if (std::optional<std::string> p = SettingText("GAME_DIALOG_ANSWERS")) {
        std::ifstream in(*p, std::ios::binary);
        if (!in) RefuseSetting("GAME_DIALOG_ANSWERS", *p, "expected a readable file");
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            d.dialogAnswers.push_back(line);
        }
    }
    return d;
}

DeviceState* g_device = nullptr;

}  // namespace

bool PanelNamed(const std::string& word, Panel& panel) {
    const std::string w = Lower(word);
    Panel p;
    if (w == "raw") {
    } else if (w == "gapi") {
        p.rawFrameBuffer = false;
    } else if (w == "480x640") {
        p.width = 480;
        p.height = 640;
        p.yPitch = 960;
    } else if (w == "landscape") {
        p.width = 320;
        p.height = 240;
        p.yPitch = 640;
        p.rawFrameBuffer = false;
    } else if (w == "none") {
        p.rawFrameBuffer = false;
        p.gameApi = false;
    } else {
        return false;
    }
    panel = p;
    return true;
}

DeviceState& Device() {
    if (!g_device) g_device = new DeviceState(FromEnvironment());
    return *g_device;
}

void ResetDevice() {
    if (!g_device) g_device = new DeviceState();
    *g_device = FromEnvironment();
}

bool IsAbsent(const std::string& item) { return Device().absent.count(Lower(item)) != 0; }

}  // namespace wcehost

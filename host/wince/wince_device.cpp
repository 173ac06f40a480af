// The simulated pocket device and its settings from the environment (see
// wince_device.h).  A setting that cannot be read ends the program at its start
// with status 2 and a message: a run must not go on with another device than
// the one asked for.
#include "host/wince/wince_device.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace wcehost {

namespace {

// Returns a copy with each byte passed through std::tolower; bytes are taken as unsigned char so
// values of 128 and above reach tolower without a negative argument.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Prints the variable, its value and the accepted forms to standard error, then leaves at once
// with status 2 through _Exit, which runs no atexit handlers and does not flush stdio buffers.
[[noreturn]] void BadSetting(const char* name, const std::string& value, const char* why) {
    std::fprintf(stderr, "%s=\"%s\": %s\n", name, value.c_str(), why);
    std::_Exit(2);
}

// readlink does not add a terminating zero, so only the n bytes it reports are used; a path whose
// only slash is the first, such as "/game", gives "/" rather than an empty folder.
std::string ProgramFolder() {
    char path[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0) return ".";
    std::string folder(path, static_cast<std::size_t>(n));
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : folder.substr(0, slash);
}

// Expects an item already lowered; an item with a colon passes when its library is one of the
// three and its entry part is not empty, so "gx.dll:" is refused but any entry name after a known
// library is accepted.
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

// Sixteen bytes counting up in steps of 0x11: 0x00, 0x11, 0x22 and so on up to i = 15, which gives
// 0xFF.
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
    // A relative root is made absolute against the current folder; when getcwd fails it stays
    // relative.
    if (d.root[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd)) d.root = std::string(cwd) + "/" + d.root;
    }
    while (d.root.size() > 1 && d.root.back() == '/') d.root.pop_back();

    if (const char* p = std::getenv("GAME_PROGRAM_PATH"); p && *p) {
        if (p[0] != '\\' && p[0] != '/') BadSetting("GAME_PROGRAM_PATH", p, "the path must start at the root");
        d.programPath = p;
    }
    if (const char* p = std::getenv("GAME_PANEL"); p && *p) {
        if (!PanelNamed(p, d.panel)) BadSetting("GAME_PANEL", p, "raw, gapi, 480x640, landscape or none");
    }
    if (const char* p = std::getenv("GAME_HELD"); p && *p) {
        const std::string way = Lower(p);
        if (way != "landscape" && way != "portrait") BadSetting("GAME_HELD", p, "landscape or portrait");
        d.heldLandscape = way == "landscape";
    }
    // Only the presence of the variable is tested, so an empty GAME_PLATFORM_TYPE or GAME_OEM_INFO
    // sets an empty text rather than keeping the default.
    if (const char* p = std::getenv("GAME_PLATFORM_TYPE")) d.platformType = std::string(p);
    if (const char* p = std::getenv("GAME_OEM_INFO")) d.oemInfo = p;
    if (const char* p = std::getenv("GAME_BATTERY"); p && *p) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        // end must reach the terminator, so "50%" or " 50x" fail; a number too large for long is
        // clamped by strtol and then fails the range test.
        if (*end != 0 || !((v >= 0 && v <= 100) || v == 255))
            BadSetting("GAME_BATTERY", p, "a percentage 0 to 100, or 255 for unknown");
        d.batteryPercent = static_cast<int>(v);
    }
    if (const char* p = std::getenv("GAME_DEVICE_ID"); p && *p) {
        const std::string hex = p;
        // At most 1024 digits, so at most 512 bytes; "0A1b" gives the two bytes 0x0A and 0x1B.
        if (hex.size() % 2 != 0 || hex.size() > 1024 ||
            !std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c); }))
            BadSetting("GAME_DEVICE_ID", p, "an even number of hexadecimal digits, at most 1024");
        d.deviceId.clear();
        for (std::size_t i = 0; i < hex.size(); i += 2)
            d.deviceId.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    if (const char* p = std::getenv("GAME_ABSENT"); p && *p) {
        std::string list = p;
        // Commas become blanks, so "GX.dll, shell" reads as the two words "gx.dll" and "shell"
        // once lowered.
        std::replace(list.begin(), list.end(), ',', ' ');
        std::istringstream words(list);
        std::string word;
        while (words >> word) {
            const std::string item = Lower(word);
            if (!IsKnownAbsentItem(item)) BadSetting("GAME_ABSENT", word, "not a library, entry or probe of the device");
            d.absent.insert(item);
        }
    }
    return d;
}

DeviceState* g_device = nullptr;

}  // namespace

bool PanelNamed(const std::string& word, Panel& panel) {
    const std::string w = Lower(word);
    // Starts from the default panel, so each word only overrides the fields it names, and an
    // unknown word leaves the caller's panel untouched.
    Panel p;
    if (w == "raw") {
    } else if (w == "gapi") {
        p.rawFrameBuffer = false;
    } else if (w == "480x640") {
        p.width = 480;
        p.height = 640;
        // The row pitch is the width times xPitch: 480 × 2 = 960 bytes, and for the landscape
        // panel 320 × 2 = 640.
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
    // Made once on first use and never deleted, so the reference it returns stays valid for the
    // whole run.
    if (!g_device) g_device = new DeviceState(FromEnvironment());
    return *g_device;
}

void ResetDevice() {
    // The existing object is overwritten in place, so references taken earlier from Device() stay
    // valid; recorded vibrations, stops and foreground requests are cleared along with the
    // settings.
    if (!g_device) g_device = new DeviceState();
    *g_device = FromEnvironment();
}

// Goes through Device(), so the first call may read the environment.
bool IsAbsent(const std::string& item) { return Device().absent.count(Lower(item)) != 0; }

}  // namespace wcehost

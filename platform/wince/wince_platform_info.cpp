// The pocket device's answers to the platform-query command: "WINCE" for the
// empty key, "0" for every graphics extension, the device identity from the
// kernel, the device kind from the platform type, the local time and the
// battery charge (see runtime/platform_info.h for the shared parts).
#include <cstring>
#include <ctime>
#include <string>

#include "host/common/wide_names.h"
#include "host/wince/wince_modules.h"
#include "host/wince/wince_system.h"
#include "runtime/platform_info.h"
#include "runtime/string/number_text.h"

namespace {

constexpr wce::DWORD kIdentityRoom = 512;
constexpr wce::DWORD kShortIdentity = 16;

BasicString DeviceIdentity() {
    const wce::HMODULE core = wce::LoadLibraryW(u"coredll.dll");
    if (!core) return BasicString("FA17ED");
    BasicString answer;
    auto control = reinterpret_cast<wce::KernelIoControlProc>(wce::GetProcAddressW(core, u"KernelIoControl"));
    if (control) {
        unsigned char buffer[kIdentityRoom] = {};
        wce::DWORD returned = 0, asked = kIdentityRoom;
        bool ok = control(wce::IOCTL_HAL_GET_DEVICEID, nullptr, 0, buffer, asked, &returned) != 0;
        if (!ok) {
            asked = kShortIdentity;
            ok = control(wce::IOCTL_HAL_GET_DEVICEID, nullptr, 0, buffer, asked, &returned) != 0;
        }
        if (ok) {
            // A count above what was asked for names bytes that were never
            // written: only the buffer's part is read.
            if (returned > asked) returned = asked;
            static const char kHex[] = "0123456789ABCDEF";
            std::string text;
            for (wce::DWORD i = 0; i < returned; ++i) {
                text.push_back(kHex[buffer[i] >> 4]);
                text.push_back(kHex[buffer[i] & 0x0F]);
            }
            answer.AssignText(text.c_str());
        } else {
            answer.AssignText("FA17ED");
        }
    }
    wce::FreeLibrary(core);
    return answer;
}

BasicString DeviceKind() {
    char16_t type[256] = {};
    if (!wce::SystemParametersInfoW(wce::SPI_GETPLATFORMTYPE, sizeof type, type, 0)) return BasicString("WINCE");
    const std::string narrow = hostcommon::NarrowUnits(type);
    if (narrow == "Smartphone") return BasicString("SMARTPHONE");
    if (narrow == "PocketPC") return BasicString("POCKETPC");
    return BasicString("WINCE");
}

BasicString BatteryCharge() {
    wce::SYSTEM_POWER_STATUS_EX2 status;
    if (!wce::GetSystemPowerStatusEx2(&status, sizeof status, 1)) return BasicString("255");
    return NumberToString(static_cast<BasicNumber>(status.BatteryLifePercent));
}

}  // namespace

BasicString CmdPlatformInfo(BasicString& key) {
    UpperCaseKey(key);
    const char* k = key.CStr();
    if (k[0] == 0) return BasicString("WINCE");
    if (std::strncmp(k, "GLEXT:", 6) == 0) return BasicString("0");
    if (std::strcmp(k, "ID") == 0) return DeviceIdentity();
    if (std::strcmp(k, "DEVICE") == 0) return DeviceKind();
    if (std::strcmp(k, "TIME") == 0) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return FormatPlatformTime(local);
    }
    if (std::strcmp(k, "BATTERY") == 0) return BatteryCharge();
    return BasicString("NO_DATA");
}

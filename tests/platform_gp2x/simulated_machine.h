// A fixture that gives each test a freshly powered-on simulated handheld: the
// display shut, the allocator unmapped, memory and registers zero, no window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/gp2x/gp2x_machine.h"
#include "host/gp2x/gp2x_presentation.h"
#include "platform/gp2x/gp2x_display.h"
#include "platform/gp2x/upper_memory.h"

class SimulatedMachineTest : public ::testing::Test {
protected:
    void SetUp() override { PowerOn(gp2xhost::MachineSetup{}); }
    void TearDown() override { PowerOff(); }

    static void PowerOff() {
        ::testing::internal::CaptureStdout();
        gDisplay.Shutdown();
        ReleaseUpperMemory();
        ::testing::internal::GetCapturedStdout();
    }
    static void PowerOn(const gp2xhost::MachineSetup& setup) {
        PowerOff();
        gp2xhost::ResetMachine(setup);
        gDisplay.SetBlendMode(0);  // opening leaves the blend value as it was
        gp2xhost::SetPresentationSettings(gp2xhost::PresentationSettings{});
    }
    // Opens the display as the graphics context does, keeping its log lines.
    std::string OpenDisplay() {
        ::testing::internal::CaptureStdout();
        gDisplay.Open(0, 320, 240, 0);
        return ::testing::internal::GetCapturedStdout();
    }
    // The simulated memory at a physical address.
    static std::uint16_t* PixelsAt(std::uint32_t physical) {
        return reinterpret_cast<std::uint16_t*>(gp2xhost::UpperMemoryAt(physical, 2));
    }
};

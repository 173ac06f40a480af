// The handheld's probes behind its platform answers (PlatformAnswer): the
// battery devices and the identity chip on the system chip's bus.
#pragma once

// 0..100, from /dev/batt, else from /dev/mmsp2adc, else 0.
int ReadBatteryLevel();
// Reads the 24 identity bytes from the bus's identity chip into buffer (at
// least 25 bytes); 1 when all 24 were read.
int ReadDeviceId(char* buffer);
// 1 when the bus controller signals a finished transfer, 0 after 10,000,000 polls.
int WaitBusTransfer();

// Loses one block of 77 bytes on purpose and exits with 0: run with the tests'
// sanitizer settings, the leak checker must report it and fail the program
// (expect_leak_report.cmake).  Were it silent, so could it be for every test.
#include <cstdlib>
#include <cstring>

namespace {
// Out of line, so that no register or live stack slot of main still holds the
// block's address when the leak checker looks at exit.
[[gnu::noinline]] void LoseOneBlock() {
    void* block = std::malloc(77);
    std::memset(block, 0x5a, 77);
    asm volatile("" : : "r"(block) : "memory");
}
}  // namespace

int main() {
    LoseOneBlock();
    return 0;
}

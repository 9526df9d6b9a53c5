#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t ShowForm(void) { return 0; }

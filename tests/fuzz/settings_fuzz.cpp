// Any bytes read as Settings.ini must load without a fault, and what is then
// saved must read back to the very same file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/settings/settings.h"

namespace {

std::string saved(dorvane::TSettings& settings) {
    std::ostringstream out;
    settings.SaveToStream(out);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dorvane::TSettings first;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    first.LoadFromStream(in);
    const std::string text = saved(first);

    dorvane::TSettings second;
    std::istringstream again(text);
    second.LoadFromStream(again);
    if (saved(second) != text)
        std::abort();
    return 0;
}

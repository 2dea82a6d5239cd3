// Any location text parses without a fault, and the text written from the
// result parses back to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/settings/formlocation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dorvane::TFormLocation parsed;
    parsed.LocationFromText(std::string_view(reinterpret_cast<const char*>(data), size));

    dorvane::TFormLocation again;
    again.LocationFromText(parsed.LocationToText());
    if (again.Enabled != parsed.Enabled || again.Valid != parsed.Valid || again.Left != parsed.Left ||
        again.Top != parsed.Top || again.Width != parsed.Width || again.Height != parsed.Height ||
        again.WindowState != parsed.WindowState)
        std::abort();

    // The desktop fit must stay within 32 bits whatever the stored numbers are.
    const dorvane::TRect desktop{-1920, -200, 3840, 1280};
    const dorvane::TRect fitted = dorvane::TFormLocation::FitRectToDesktop(
        {parsed.Left, parsed.Top, parsed.Width, parsed.Height}, desktop);
    if (parsed.Width >= 0 && parsed.Width <= desktop.Width &&
        (fitted.Width != parsed.Width || fitted.Left < desktop.Left ||
         int64_t(fitted.Left) + fitted.Width > int64_t(desktop.Left) + desktop.Width))
        std::abort();
    return 0;
}

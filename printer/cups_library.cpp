#include "cups_library.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace mvprn::cups_library {
namespace {

// The soname of the Debian package libcups2, whose interface this program is built against.
constexpr const char* kLibrary = "libcups.so.2";

struct Loaded {
    Functions functions;
    std::string problem; // empty when every function was found
};

Loaded load() {
    Loaded loaded;
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        loaded.problem = std::string("印刷サーバーを使うためのライブラリ ") + kLibrary +
                         " を読み込めません (" + (why ? why : "") + ")";
        return loaded;
    }
    // Kept loaded for the rest of the program: its objects may live until the end.
    std::string missing;
#define MIVO_CUPS_FIND(name)                                                                       \
    loaded.functions.name =                                                                        \
        reinterpret_cast<decltype(loaded.functions.name)>(dlsym(handle, #name));                   \
    if (!loaded.functions.name)                                                                    \
        missing += (missing.empty() ? "" : ", ") + std::string(#name);
    MIVO_CUPS_FUNCTIONS(MIVO_CUPS_FIND)
#undef MIVO_CUPS_FIND
    if (!missing.empty())
        loaded.problem = std::string("印刷サーバーを使うためのライブラリ ") + kLibrary +
                         " が古いため使えません (見つからない関数: " + missing + ")";
    return loaded;
}

} // namespace

const Functions& functions() {
    static const Loaded loaded = load(); // once, whichever thread comes first
    if (!loaded.problem.empty())
        throw PrinterSystemError(loaded.problem);
    return loaded.functions;
}

} // namespace mvprn::cups_library

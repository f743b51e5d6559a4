#pragma once
// libcups, loaded when the program first talks to the print server instead of when it starts:
// with GnuTLS, Kerberos and Avahi behind it, it costs about 3 MiB and several milliseconds that
// a window not yet printing need not pay. Within namespace mvprn every function below stands for
// the library's own of the same name, so calls read as plain libcups calls. Each is an object,
// not a function: unqualified calls then find it and never the library's declaration (argument
// dependent lookup does not apply), so the program is not linked against libcups. A function
// missing here is an undefined reference when the program is linked: add it to the list.
#include "printer/printer_platform.h"

#include <cups/cups.h>

#include <utility>

#define MIVO_CUPS_FUNCTIONS(X)                                                                     \
    X(cupsAddOption)                                                                               \
    X(cupsCancelDestJob)                                                                           \
    X(cupsCopyDest)                                                                                \
    X(cupsCopyDestInfo)                                                                            \
    X(cupsCreateDestJob)                                                                           \
    X(cupsDoRequest)                                                                               \
    X(cupsEncryption)                                                                              \
    X(cupsFindDestDefault)                                                                         \
    X(cupsFindDestSupported)                                                                       \
    X(cupsFinishDestDocument)                                                                      \
    X(cupsFreeDestInfo)                                                                            \
    X(cupsFreeDests)                                                                               \
    X(cupsFreeJobs)                                                                                \
    X(cupsFreeOptions)                                                                             \
    X(cupsGetDest)                                                                                 \
    X(cupsGetDestMediaByIndex)                                                                     \
    X(cupsGetDestMediaCount)                                                                       \
    X(cupsGetDestMediaDefault)                                                                     \
    X(cupsGetDests2)                                                                               \
    X(cupsGetFd)                                                                                   \
    X(cupsGetJobs2)                                                                                \
    X(cupsGetNamedDest)                                                                            \
    X(cupsGetOption)                                                                               \
    X(cupsLastError)                                                                               \
    X(cupsLastErrorString)                                                                         \
    X(cupsLocalizeDestValue)                                                                       \
    X(cupsParseOptions)                                                                            \
    X(cupsServer)                                                                                  \
    X(cupsSetEncryption)                                                                           \
    X(cupsSetServer)                                                                               \
    X(cupsStartDestDocument)                                                                       \
    X(cupsWriteRequestData)                                                                        \
    X(httpClose)                                                                                   \
    X(httpConnect2)                                                                                \
    X(httpSetTimeout)                                                                              \
    X(ippAddStrings)                                                                               \
    X(ippDelete)                                                                                   \
    X(ippFindAttribute)                                                                            \
    X(ippGetCollection)                                                                            \
    X(ippGetCount)                                                                                 \
    X(ippGetInteger)                                                                               \
    X(ippGetResolution)                                                                            \
    X(ippGetString)                                                                                \
    X(ippNewRequest)                                                                               \
    X(ippPort)                                                                                     \
    X(pwgMediaForLegacy)                                                                           \
    X(pwgMediaForPPD)                                                                              \
    X(pwgMediaForPWG)                                                                              \
    X(pwgMediaForSize)

namespace mvprn::cups_library {

struct Functions {
#define MIVO_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    MIVO_CUPS_FUNCTIONS(MIVO_CUPS_POINTER)
#undef MIVO_CUPS_POINTER
};

// The library's functions, every one of them found, loaded on the first call (any thread).
// Throws PrinterSystemError, on this and every later call, when the library or one of the
// functions cannot be found.
const Functions& functions();

template <auto Member> struct Call {
    template <class... Args> decltype(auto) operator()(Args&&... args) const {
        return (functions().*Member)(std::forward<Args>(args)...);
    }
};

} // namespace mvprn::cups_library

namespace mvprn {
#define MIVO_CUPS_CALL(name)                                                                       \
    inline constexpr cups_library::Call<&cups_library::Functions::name> name{};
MIVO_CUPS_FUNCTIONS(MIVO_CUPS_CALL)
#undef MIVO_CUPS_CALL
} // namespace mvprn

/*
 * Turns a shared library file into a started table of function pointers, or into one line of error
 * text. The path overload loads the file and looks up each export, then hands the table to the
 * other overload, which checks it again and calls Init. Both checks expand the same function list,
 * so a new entry there is covered by both.
 */
#include "device/request_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "abi/portmux_functions.h"

namespace tessel {

namespace {

constexpr const char* kRealLibraryName = "libportmux.so";
constexpr const char* kSimulatedLibraryName = "libportmux-sim.so";

// Fn is deduced from the table member, so the address is cast to that member's type; dlsym itself
// checks no signature.
template <typename Fn>
bool Resolve(void* handle, const char* name, Fn& slot) {
    slot = reinterpret_cast<Fn>(dlsym(handle, name));
    return slot != nullptr;
}

// Returns the name of the first export that did not resolve, or nullptr when all did.
const char* ResolveAll(void* handle, RequestLibrary& lib) {
// One name serves as both export string and table member, so the two must be spelled alike. The
// first miss returns at once.
#define TESSEL_RESOLVE(name, params, args) \
    if (!Resolve(handle, #name, lib.name)) return #name;
    TESSEL_PORTMUX_FUNCTIONS(TESSEL_RESOLVE)
#undef TESSEL_RESOLVE
    return nullptr;
}

const char* FirstMissing(const RequestLibrary& lib) {
#define TESSEL_CHECK_PRESENT(name, params, args) \
    if (lib.name == nullptr) return #name;
    TESSEL_PORTMUX_FUNCTIONS(TESSEL_CHECK_PRESENT)
#undef TESSEL_CHECK_PRESENT
    return nullptr;
}

}  // namespace

std::string SelectRequestLibraryPath(const char* overridePath, bool simulate, const std::string& programDir) {
    // An override is used as given, not joined to programDir. Without one, "/opt/t" with simulate
    // set gives "/opt/t/libportmux-sim.so".
    if (overridePath != nullptr && overridePath[0] != '\0') return overridePath;
    const char* name = simulate ? kSimulatedLibraryName : kRealLibraryName;
    return (std::filesystem::path(programDir) / name).string();
}

LibraryBinding BindRequestLibrary(const RequestLibrary& table, const std::string& name) {
    LibraryBinding result;
    // Must precede Init, which is itself called through the table.
    if (const char* missing = FirstMissing(table)) {
        result.error = "The request library " + name + " lacks the export " + missing + ".";
        return result;
    }
    const int ready = table.Init(0);
    if (ready <= 0) {
        result.error =
            "The request library " + name + " failed to start (Init returned " + std::to_string(ready) + ").";
        return result;
    }
    // Set only after Init succeeded, so a filled library is always a started one.
    result.library = table;
    return result;
}

LibraryBinding BindRequestLibrary(const std::string& path) {
    LibraryBinding result;
    // RTLD_NODELETE: the library stays loaded for the life of the process, whatever happens to the handle.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        // dlerror clears its message when read, so it is called once and kept; it may also return
        // null.
        const char* why = dlerror();
        result.error = "Cannot load the request library " + path + ": " + (why ? why : "unknown error") + ".";
        return result;
    }
    RequestLibrary table;
    if (const char* missing = ResolveAll(handle, table)) {
        result.error = "The request library " + path + " lacks the export " + missing + ".";
        return result;
    }
    return BindRequestLibrary(table, path);
}

}  // namespace tessel

#pragma once
// What the launcher (the program `zenmora`, which links only GTK) and its web module (the windows,
// their web views, the commands and the update service) hand each other. The launcher puts the
// status item on the bus first, then loads the module from its own directory: mapping WebKitGTK and
// its many libraries takes far longer than the status item, which the user looks for after login.
// Both halves come from the same build and are installed together.

#include <gio/gio.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "shell/src/lib/panel.hpp"

namespace zenmora::shell::linux_backend {

// The status item as the launcher keeps it: the web module sets its title and takes its presses.
class StatusItemHost {
public:
    virtual void setTitle(const std::string& title, const std::string& dateLine) = 0;
    // Presses go to `handler` from now on; the last press that came before it is handed on at once.
    virtual void takePresses(std::function<void(const StatusEvent&)> handler) = 0;

protected:
    ~StatusItemHost() = default;
};

struct WebModuleStart {
    std::vector<std::string> arguments;
    GDBusConnection* bus = nullptr;  // may be null: no session bus
    gint64 startedAtUs = 0;
    bool traceStartup = false;
    StatusItemHost* statusItem = nullptr;
};

struct WebModule {
    // The program version the module was built with; the launcher uses only its own.
    const char* version;
    // The command-line forms that need the update service (--update-check, --update-install): the
    // exit status.
    int (*runCommand)(int argc, char** argv);
    // Creates the windows and loads their pages, on the main thread with GTK initialised; the
    // error text that ends the start, or empty.
    std::string (*start)(WebModuleStart start);
    // The exit status asked for once the event loop has ended.
    int (*exitStatus)();
};

// WebKit's switches, set by the launcher before any thread starts, for WebKit in this process and
// in the web process, which inherits them. Programs the app starts for the user do not inherit
// them, and a value the user set for one of them stands, for the app and for what it starts.
//
// WebKit runs no watch of the system's memory in this process: that watch reads the system's
// memory figures every five seconds from app start to exit, the most frequent wakeup of the app at
// rest, on behalf of pages that hold a few megabytes of cache between them. The web process still
// watches its own size (the memory pressure settings of the web context).
//
// The JavaScript engine's collector marks with one thread and stops the pages while it does: with
// its defaults it starts a helper thread for every other processor (up to seven) and a thread of
// its own at its first collection, and each of them ends ten seconds after the collection, setting
// the web process's allocator to give memory back for a second, in the app's first quiet moments.
// The pages' heaps are a few megabytes, which one thread marks in a few milliseconds.
//
// It compiles the page's WebAssembly core and the pages' busiest functions on one thread each. By
// default it starts a compiler thread for every other processor, and each ends ten seconds after
// the start's last compilation, again with the allocator giving memory back. The start does not
// wait for them: the core runs in the engine's interpreter until its compiled code is ready.
struct WebKitSwitch {
    const char* name;
    const char* value;
};
inline constexpr std::array<WebKitSwitch, 5> webKitSwitches{{
    {"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1"},
    {"JSC_numberOfGCMarkers", "1"},
    {"JSC_useConcurrentGC", "false"},
    {"JSC_numberOfWasmCompilerThreads", "1"},
    {"JSC_maxNumberOfWorklistThreads", "1"},
}};

// The one symbol the module exports.
inline constexpr const char* webModuleSymbol = "zenmora_web_module_v1";
// The module's file beside the program: the program's own file name with this ending.
inline constexpr const char* webModuleSuffix = "-web.so";

}  // namespace zenmora::shell::linux_backend

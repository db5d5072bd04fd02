// zenmora: the desktop shell on Linux. This program links only GTK: it puts the status item on the
// session bus at once, then loads the web module (web_module.cpp: the windows, their pages, the
// commands and the update service) from its own directory.
#include <dlfcn.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/src/lib/identity.hpp"
#include "shell/src/lib/press_relay.hpp"
#include "shell/src/linux/status_item.hpp"
#include "shell/src/linux/web_module.hpp"
#include "shell/src/xdg/desktop.hpp"

#ifndef ZM_PROGRAM_VERSION
#error "ZM_PROGRAM_VERSION must be defined"
#endif

namespace {

using namespace zenmora::shell;
using namespace zenmora::shell::linux_backend;

// How long the windows wait for a status area that does not answer the item's registration.
constexpr guint statusAreaPatienceMs = 500;

[[noreturn]] void failStart(const std::string& error) {
    std::fprintf(stderr, "the calendar could not start: %s\n", error.c_str());
    std::exit(1);
}

// The web module beside this program's own file, found through the kernel's link to the running
// program: never through the environment, the working directory or the library path, so that no
// planted library is loaded in its place.
const WebModule* loadWebModule(std::string& error) {
    std::error_code failure;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure || !program.is_absolute()) {
        error = "the program's own file cannot be found: " + failure.message();
        return nullptr;
    }
    const std::filesystem::path path = program.parent_path() / (program.filename().string() + webModuleSuffix);
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        error = "the web module cannot be loaded: " + std::string{reason != nullptr ? reason : path.string()};
        return nullptr;
    }
    using Entry = const WebModule* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(library, webModuleSymbol));
    const WebModule* module = entry != nullptr ? entry() : nullptr;
    if (module == nullptr) {
        error = "the web module " + path.string() + " is not Zenmora's";
        return nullptr;
    }
    if (std::strcmp(module->version, ZM_PROGRAM_VERSION) != 0) {
        error = "the web module " + path.string() + " is of version " + module->version + ", not " +
                ZM_PROGRAM_VERSION;
        return nullptr;
    }
    return module;
}

// The status item lent to the web module, which takes its presses once the windows exist.
class LauncherItem final : public StatusItemHost {
public:
    void adopt(std::unique_ptr<StatusItem> item) { item_ = std::move(item); }
    StatusItem* item() const { return item_.get(); }

    void press(const StatusEvent& event) { presses_.press(event); }
    void setTitle(const std::string& title, const std::string& dateLine) override {
        if (item_) item_->setTitle(title, dateLine);
    }
    void takePresses(std::function<void(const StatusEvent&)> handler) override { presses_.take(std::move(handler)); }

private:
    std::unique_ptr<StatusItem> item_;
    PressRelay presses_;
};

std::unique_ptr<StatusItem> createStatusItem(GDBusConnection* bus, LauncherItem& host, xdg::TitleForm form) {
    std::string error;
    auto icon = decodePng(statusIconPng(), error);
    if (!icon) failStart("the menu bar icon cannot be decoded: " + error);
    // Without its icon theme the item still shows its pictures.
    StatusItem::Options options{form, std::string{g_get_user_runtime_dir()} + "/zenmora/icons"};
    if (std::string themeError; !writeIconTheme(options.iconThemePath, themeError)) {
        std::fprintf(stderr, "zenmora: %s\n", themeError.c_str());
        options.iconThemePath.clear();
    }
    auto item = StatusItem::create(
        bus, std::move(icon), std::move(options), [&host](const StatusEvent& event) { host.press(event); }, error);
    if (!item) failStart(error);
    return item;
}

// Runs `next` once the status item is registered with the status area (or no status area is there),
// or after `limitMs` if the status area does not answer.
void afterRegistered(StatusItem& item, std::function<void()> next, guint limitMs) {
    // Whichever comes first runs `next`; the other finds it gone.
    struct Once {
        std::function<void()> next;
        guint limit = 0;
        void run() {
            if (limit != 0) g_source_remove(std::exchange(limit, 0));
            if (auto work = std::exchange(next, nullptr)) work();
        }
    };
    auto once = std::make_shared<Once>();
    once->next = std::move(next);
    auto* held = new std::shared_ptr<Once>(once);
    once->limit = g_timeout_add_full(
        G_PRIORITY_DEFAULT, limitMs,
        [](gpointer data) -> gboolean {
            auto& pending = **static_cast<std::shared_ptr<Once>*>(data);
            pending.limit = 0;  // this source ends by returning G_SOURCE_REMOVE
            pending.run();
            return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::shared_ptr<Once>*>(data); });
    item.whenRegistered([once] { once->run(); });
}

}  // namespace

int main(int argc, char** argv) {
    const gint64 startedAtUs = g_get_monotonic_time();
    // The command-line forms that run without a display: the version, and the update service for
    // administrators and scripts (in the web module, with the rest of the update service).
    if (argc >= 2) {
        const std::string_view first = argv[1];
        if (first == "--version") {
            std::printf("%s %s\n", std::string{productName}.c_str(), ZM_PROGRAM_VERSION);
            return 0;
        }
        if (first == "--update-check" || first == "--update-install") {
            std::string error;
            const WebModule* module = loadWebModule(error);
            if (module == nullptr) {
                std::fprintf(stderr, "zenmora: %s\n", error.c_str());
                return 1;
            }
            return module->runCommand(argc, argv);
        }
    }
    std::vector<std::string> arguments(argv, argv + argc);
    std::string optionError;
    const auto forcedForm = xdg::forcedTitleForm(arguments, optionError);
    if (!optionError.empty()) {
        std::fprintf(stderr, "zenmora: %s\n", optionError.c_str());
        return 2;
    }
    const xdg::TitleForm titleForm = forcedForm.value_or(xdg::titleFormFor(std::getenv("XDG_CURRENT_DESKTOP")));
    // Before GTK and the session bus start their threads, which may read the environment meanwhile.
    for (const WebKitSwitch& webKitSwitch : webKitSwitches) g_setenv(webKitSwitch.name, webKitSwitch.value, FALSE);
    g_set_prgname("zenmora");
    g_set_application_name(std::string{productName}.c_str());

    // The panel is placed under the status item by moving it, which Wayland does not allow an
    // application to do; X11 (XWayland on a Wayland desktop) is preferred where it is there.
    gdk_set_allowed_backends("x11,*");
    if (!gtk_init_check(&argc, &argv)) failStart("no display to open");

    // Notifications and the status item live on the session bus; without one the shell still runs.
    GError* busError = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &busError);
    if (busError != nullptr) g_error_free(busError);

    const char* trace = std::getenv("ZENMORA_STARTUP_TRACE");
    // Kept until the process ends, as the module holds on to it.
    auto* item = new LauncherItem;
    item->adopt(createStatusItem(bus, *item, titleForm));

    // The status item comes first: it is what the user looks for after login, and the pages take
    // a while to start. The windows follow as soon as it is registered.
    static const WebModule* module = nullptr;
    static int status = 0;
    afterRegistered(
        *item->item(),
        [&arguments, bus, startedAtUs, trace, item] {
            std::string error;
            module = loadWebModule(error);
            if (module == nullptr) {
                std::fprintf(stderr, "the calendar could not start: %s\n", error.c_str());
            } else {
                error = module->start(WebModuleStart{std::move(arguments), bus, startedAtUs,
                                                     trace != nullptr && trace[0] == '1', item});
                if (error.empty()) return;
                std::fprintf(stderr, "%s\n", error.c_str());
                module = nullptr;
            }
            status = 1;
            gtk_main_quit();
        },
        statusAreaPatienceMs);
    gtk_main();
    if (module != nullptr) status = module->exitStatus();
    if (bus != nullptr) g_object_unref(bus);
    return status;
}

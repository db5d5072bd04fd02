#include "shell/src/linux/gtk_platform.hpp"

#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "shell/src/linux/bridge_script.hpp"
#include "shell/src/linux/icons.hpp"
#include "shell/src/linux/monitors.hpp"
#include "shell/src/linux/page_scheme.hpp"

namespace zenmora::shell::linux_backend {

struct GtkPlatform::PageWindow {
    GtkPlatform* owner = nullptr;
    WindowLabel label = WindowLabel::main;
    GtkWindow* window = nullptr;  // owned by GTK as a toplevel; null once destroyed
    WebKitWebView* view = nullptr;
    GObjectPtr<WebKitUserContentManager> content;
    bool firstDrawSeen = false;
    // A window that the platform places only at its first showing (the main window) comes back where
    // the user left it; GTK would place it afresh at every mapping.
    bool keepsPlace = false;
    std::optional<GdkPoint> place;
};

namespace {

constexpr const char* notACommand = R"({"ok":false,"error":"the message is not a command"})";
constexpr const char* foreignPage = R"({"ok":false,"error":"the page is not Zenmora's"})";
// How often the web and network processes look at their own memory (WebKit's default: 30 s).
constexpr double memoryPollSeconds = 300;

std::size_t slot(WindowLabel label) {
    return label == WindowLabel::main ? 0 : 1;
}

// The page address: the embedded page or, in a debug build, the development server named by
// ZENMORA_DEV_URL.
std::string choosePageAddress() {
#ifndef NDEBUG
    if (const char* dev = std::getenv("ZENMORA_DEV_URL"); dev != nullptr && dev[0] != '\0') return dev;
#endif
    return pageUri;
}

// scheme://host[:port] of an address: the origin a page loaded from it has.
std::string originOf(const std::string& address) {
    const auto authority = address.find("://");
    if (authority == std::string::npos) return address;
    return address.substr(0, address.find('/', authority + 3));
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
    auto& page = *static_cast<GtkPlatform::PageWindow*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (!page.owner->isPageAddress(uri)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    return FALSE;
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) {
        auto& page = *static_cast<GtkPlatform::PageWindow*>(data);
        page.owner->pageCommitted(page);
    }
}

// The page must run from start to exit: a crashed web process gets its page back.
void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    auto& page = *static_cast<GtkPlatform::PageWindow*>(data);
    std::fprintf(stderr, "zenmora: the page of window %s ended (%d); loading it again\n",
                 std::string{labelName(page.label)}.c_str(), static_cast<int>(reason));
    webkit_web_view_reload(view);
}

// Windows live until the process ends: a close request (the close button, Alt+F4) only hides them.
gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
    auto& page = *static_cast<GtkPlatform::PageWindow*>(data);
    const WindowHooks& hooks = page.owner->hooks();
    const auto& handler = page.label == WindowLabel::main ? hooks.mainCloseRequested : hooks.panelCloseRequested;
    if (handler) handler();
    return TRUE;
}

// X11 reports a brief loss of focus while a window that appears under the pointer takes the focus
// it was given; the panel counts as having lost its focus only if it has none once pending events
// are handled.
gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto& page = *static_cast<GtkPlatform::PageWindow*>(data);
    if (page.label != WindowLabel::panel) return FALSE;
    g_idle_add(
        [](gpointer pending) -> gboolean {
            auto& panel = *static_cast<GtkPlatform::PageWindow*>(pending);
            const bool focused = panel.window != nullptr && gtk_window_is_active(panel.window);
            if (!focused && panel.owner->hooks().panelFocusLost) panel.owner->hooks().panelFocusLost();
            return G_SOURCE_REMOVE;
        },
        &page);
    return FALSE;
}

gboolean onDraw(GtkWidget*, cairo_t*, gpointer data) {
    auto& page = *static_cast<GtkPlatform::PageWindow*>(data);
    page.owner->firstDraw(page);
    return FALSE;
}

void onDestroy(GtkWidget*, gpointer data) {
    auto& page = *static_cast<GtkPlatform::PageWindow*>(data);
    page.window = nullptr;
    page.view = nullptr;
}

}  // namespace

GtkPlatform::GtkPlatform(GDBusConnection* sessionBus, gint64 startedAtUs, bool traceStartup,
                         StatusItemHost* statusItem)
    : mainThread_{std::this_thread::get_id()},
      bus_{sessionBus ? G_DBUS_CONNECTION(g_object_ref(sessionBus)) : nullptr},
      statusItem_{statusItem},
      notifications_{sessionBus},
      startedAtUs_{startedAtUs},
      traceStartup_{traceStartup},
      pageAddress_{choosePageAddress()} {}

GtkPlatform::~GtkPlatform() {
    for (auto& page : windows_) {
        if (!page) continue;
        if (page->content) g_signal_handlers_disconnect_by_data(page->content.get(), page.get());
        if (page->window != nullptr) {
            g_signal_handlers_disconnect_by_data(page->window, page.get());
            if (page->view != nullptr) g_signal_handlers_disconnect_by_data(page->view, page.get());
            gtk_widget_destroy(GTK_WIDGET(page->window));
        }
    }
}

void GtkPlatform::createWindows(WindowHooks hooks) {
    hooks_ = std::move(hooks);
    // Each web process reads its whole memory map (/proc/self/smaps) at every poll of its memory
    // monitor, by default every 30 s: the largest part of what the pages cost at rest. The pages'
    // memory hardly changes once they are drawn, so a slow poll still catches a page that grows.
    WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_poll_interval(pressure, memoryPollSeconds);
    webkit_website_data_manager_set_memory_pressure_settings(pressure);
    // The context is the process's only one and lives until exit, as the default one would.
    WebKitWebContext* context =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", pressure, nullptr));
    webkit_memory_pressure_settings_free(pressure);
    // The pages post their commands to the page's own scheme rather than as script messages: the
    // window process would take each message apart in a JavaScript context of its own, which it
    // sets up for the first message and tears down ten seconds after the last, and both processes'
    // allocators then give the memory back, polling ten times a second: some twenty wakeups after
    // every message that follows a quiet spell.
    registerPageScheme(context, originOf(pageAddress_),
                       [this](WebKitWebView* sender, std::string message, std::function<void(std::string)> reply) {
                           for (const auto& page : windows_)
                               if (page && page->view == sender)
                                   return answerMessage(*page, message, std::move(reply));
                           reply(foreignPage);
                       });
    std::string iconError;
    if (auto icon = decodePng(applicationIconPng(), iconError)) gtk_window_set_default_icon(icon.get());

    // The second view is related to the first, so both pages run in one web process: a process of
    // its own would cost the hidden panel as much memory and start-up work as the main window.
    WebKitWebView* first = nullptr;
    for (const WindowDefinition& definition : windowDefinitions) {
        auto page = createPage(definition, context, first);
        if (first == nullptr) first = page->view;
        windows_[slot(definition.label)] = std::move(page);
    }
}

std::unique_ptr<GtkPlatform::PageWindow> GtkPlatform::createPage(const WindowDefinition& definition,
                                                                 WebKitWebContext* context,
                                                                 WebKitWebView* relatedView) {
    auto page = std::make_unique<PageWindow>();
    page->owner = this;
    page->label = definition.label;
    page->keepsPlace = definition.centred;

    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    page->window = GTK_WINDOW(widget);
    const std::string title{definition.title};
    const std::string role{labelName(definition.label)};
    gtk_window_set_title(page->window, title.c_str());
    gtk_window_set_role(page->window, role.c_str());
    gtk_window_set_default_size(page->window, definition.width, definition.height);
    if (definition.minWidth > 0) {
        GdkGeometry geometry{};
        geometry.min_width = definition.minWidth;
        geometry.min_height = definition.minHeight;
        gtk_window_set_geometry_hints(page->window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(page->window, definition.resizable);
    if (definition.centred) gtk_window_set_position(page->window, GTK_WIN_POS_CENTER);
    if (definition.decorated) {
        // A header bar without a title: the frame and its controls stay, the title text does not show.
        GtkWidget* header = gtk_header_bar_new();
        gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header), TRUE);
        gtk_header_bar_set_custom_title(GTK_HEADER_BAR(header), gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
        gtk_widget_show_all(header);
        gtk_window_set_titlebar(page->window, header);
    } else {
        gtk_window_set_decorated(page->window, FALSE);
    }
    gtk_window_set_keep_above(page->window, definition.alwaysOnTop);
    gtk_window_set_skip_taskbar_hint(page->window, definition.skipTaskbar);
    gtk_window_set_skip_pager_hint(page->window, definition.skipTaskbar);
    if (definition.transparent) {
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget)))
            gtk_widget_set_visual(widget, visual);
        gtk_widget_set_app_paintable(widget, TRUE);
    }

    page->content = adopt(webkit_user_content_manager_new());
    const std::string source = bridgeScript(definition.label);
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(page->content.get(), script);
    webkit_user_script_unref(script);

    WebKitSettings* settings = webkit_settings_new();
    const char* console = std::getenv("ZENMORA_PAGE_CONSOLE");
    webkit_settings_set_enable_write_console_messages_to_stdout(settings,
                                                                console != nullptr && console[0] == '1');
#ifndef NDEBUG
    webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
    // The pages are text and flat shapes, which the web process paints well without OpenGL; with
    // it, the web process and this one each map and relocate the GL driver (on a machine without a
    // GPU, Mesa's software rasteriser with all of LLVM): about a quarter of what the app weighs at
    // rest. The windows at rest look the same either way, to a shade at the edges of the letters.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // A related view takes its web context from the view it is related to.
    page->view = relatedView != nullptr
                     ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", relatedView,
                                                    "user-content-manager", page->content.get(), "settings",
                                                    settings, nullptr))
                     : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                    "user-content-manager", page->content.get(), "settings",
                                                    settings, nullptr));
    g_object_unref(settings);
    if (definition.transparent) {
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(page->view, &clear);
    }
    if (!definition.resizable)
        gtk_widget_set_size_request(GTK_WIDGET(page->view), definition.width, definition.height);
    g_signal_connect(page->view, "decide-policy", G_CALLBACK(onDecidePolicy), page.get());
    g_signal_connect(page->view, "load-changed", G_CALLBACK(onLoadChanged), page.get());
    g_signal_connect(page->view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), page.get());
    gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(page->view));
    gtk_widget_show(GTK_WIDGET(page->view));
    // Keys typed in the window (Escape in the panel) go to the page.
    gtk_widget_grab_focus(GTK_WIDGET(page->view));

    g_signal_connect(widget, "delete-event", G_CALLBACK(onDeleteEvent), page.get());
    g_signal_connect(widget, "focus-out-event", G_CALLBACK(onFocusOut), page.get());
    g_signal_connect(widget, "destroy", G_CALLBACK(onDestroy), page.get());
    if (traceStartup_ && definition.label == WindowLabel::main)
        g_signal_connect_after(widget, "draw", G_CALLBACK(onDraw), page.get());

    // The window stays hidden; its page loads now and keeps running while hidden.
    gtk_widget_realize(widget);
    webkit_web_view_load_uri(page->view, pageAddress_.c_str());
    return page;
}

GtkWindow* GtkPlatform::window(WindowLabel label) const {
    const auto& page = windows_[slot(label)];
    return page ? page->window : nullptr;
}

void GtkPlatform::answerMessage(PageWindow& page, const std::string& message, std::function<void(std::string)> reply) {
    if (page.view == nullptr || !isPageAddress(webkit_web_view_get_uri(page.view))) return reply(foreignPage);
    if (!hooks_.command) return reply(notACommand);
    hooks_.command(page.label, message, [this, reply = std::move(reply)](std::string answer) {
        onMainThread([&] { reply(answer); });
    });
}

void GtkPlatform::pageCommitted(PageWindow& page) {
    if (hooks_.pageCommitted) hooks_.pageCommitted(page.label);
}

void GtkPlatform::firstDraw(PageWindow& page) {
    if (page.firstDrawSeen || page.window == nullptr || !gtk_widget_get_visible(GTK_WIDGET(page.window))) return;
    page.firstDrawSeen = true;
    std::fprintf(stderr, "zenmora: main window first drawn %.0f ms after start\n",
                 static_cast<double>(g_get_monotonic_time() - startedAtUs_) / 1000.0);
}

bool GtkPlatform::isPageAddress(const char* uri) const {
    if (uri == nullptr) return false;
    const std::string_view address{uri};
    if (pageAddress_ == pageUri) return address.starts_with(pageOrigin);
    return address.starts_with(pageAddress_);
}

template <typename Work>
auto GtkPlatform::onMainThread(Work work) -> decltype(work()) {
    using Result = decltype(work());
    if (std::this_thread::get_id() == mainThread_) return work();
    struct Call {
        Work work;
        std::promise<Result> done;
    };
    auto* call = new Call{std::move(work), {}};
    std::future<Result> answer = call->done.get_future();
    g_main_context_invoke(
        nullptr,
        [](gpointer data) -> gboolean {
            std::unique_ptr<Call> owned{static_cast<Call*>(data)};
            if constexpr (std::is_void_v<Result>) {
                owned->work();
                owned->done.set_value();
            } else {
                owned->done.set_value(owned->work());
            }
            return G_SOURCE_REMOVE;
        },
        call);
    return answer.get();
}

Outcome GtkPlatform::withWindow(WindowLabel label, const std::function<void(GtkWindow*)>& action) {
    return onMainThread([&]() -> Outcome {
        GtkWindow* target = window(label);
        if (target == nullptr) return Outcome::failure("the window " + std::string{labelName(label)} + " is gone");
        action(target);
        return Outcome::success();
    });
}

bool GtkPlatform::hasWindow(WindowLabel label) {
    return onMainThread([&] { return window(label) != nullptr; });
}

Outcome GtkPlatform::showWindow(WindowLabel label) {
    return withWindow(label, [this, label](GtkWindow* target) {
        const PageWindow& page = *windows_[slot(label)];
        // A position given before mapping is where the window appears; its size GTK keeps itself.
        if (page.place && !gtk_widget_get_visible(GTK_WIDGET(target))) {
            gtk_window_set_position(target, GTK_WIN_POS_NONE);
            gtk_window_move(target, page.place->x, page.place->y);
        }
        gtk_widget_show(GTK_WIDGET(target));
    });
}

Outcome GtkPlatform::hideWindow(WindowLabel label) {
    return withWindow(label, [this, label](GtkWindow* target) {
        PageWindow& page = *windows_[slot(label)];
        if (page.keepsPlace && gtk_widget_get_visible(GTK_WIDGET(target))) {
            GdkPoint place{};
            gtk_window_get_position(target, &place.x, &place.y);
            page.place = place;
        }
        gtk_widget_hide(GTK_WIDGET(target));
    });
}

Outcome GtkPlatform::unminimizeWindow(WindowLabel label) {
    return withWindow(label, [](GtkWindow* target) { gtk_window_deiconify(target); });
}

Outcome GtkPlatform::focusWindow(WindowLabel label) {
    return withWindow(label, [](GtkWindow* target) {
        // A press on the status item reaches the shell over the session bus, not as an input event, so
        // GTK's last input time may be older than the focus another window took since; the window
        // manager (or the X server) then refuses the focus and the panel never learns that it lost it.
        // The server's present time is the moment of the press.
        guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
        GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(target));
        if (surface != nullptr && GDK_IS_X11_WINDOW(surface)) time = gdk_x11_get_server_time(surface);
#endif
        gtk_window_present_with_time(target, time);
    });
}

Outcome GtkPlatform::moveWindow(WindowLabel label, int x, int y) {
    // GTK places windows in logical pixels; the shell speaks physical ones.
    return withWindow(label, [x, y](GtkWindow* target) {
        const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(target)));
        gtk_window_move(target, x / scale, y / scale);
    });
}

std::optional<bool> GtkPlatform::isWindowVisible(WindowLabel label) {
    return onMainThread([&]() -> std::optional<bool> {
        GtkWindow* target = window(label);
        if (target == nullptr) return std::nullopt;
        return gtk_widget_get_visible(GTK_WIDGET(target)) != FALSE;
    });
}

std::optional<Size> GtkPlatform::windowOuterSize(WindowLabel label) {
    return onMainThread([&]() -> std::optional<Size> {
        GtkWindow* target = window(label);
        if (target == nullptr) return std::nullopt;
        int width = 0;
        int height = 0;
        gtk_window_get_size(target, &width, &height);
        const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(target)));
        return Size{static_cast<double>(width) * scale, static_cast<double>(height) * scale};
    });
}

std::vector<Monitor> GtkPlatform::monitors() {
    return onMainThread([] { return desktopMonitors(); });
}

Outcome GtkPlatform::spawnDetached(std::function<void()> work) {
    try {
        std::thread{std::move(work)}.detach();
        return Outcome::success();
    } catch (const std::system_error& error) {
        return Outcome::failure(error.what());
    }
}

void GtkPlatform::exitProcess(int status) {
    exitStatus_ = status;
    g_idle_add(
        [](gpointer) -> gboolean {
            if (gtk_main_level() > 0) gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

Outcome GtkPlatform::openExternal(const std::string& target) {
    // Started directly, without a shell, so the text is one argument whatever it holds.
    const char* argv[] = {"xdg-open", target.c_str(), nullptr};
    // The browser it opens may be built on WebKit too, and keeps its own watch of the memory and
    // its engine's defaults; a switch that holds another value than the launcher's is the user's.
    GStrvPtr environment{g_get_environ()};
    for (const WebKitSwitch& webKitSwitch : webKitSwitches) {
        const gchar* value = g_environ_getenv(environment.get(), webKitSwitch.name);
        if (value && std::string_view{value} == webKitSwitch.value)
            environment.reset(g_environ_unsetenv(environment.release(), webKitSwitch.name));
    }
    GError* raw = nullptr;
    const gboolean started =
        g_spawn_async(nullptr, const_cast<gchar**>(argv), environment.get(),
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr, nullptr,
                      nullptr, &raw);
    GErrorPtr error{raw};
    if (!started) return Outcome::failure(error ? error->message : "xdg-open could not be started");
    return Outcome::success();
}

std::string GtkPlatform::downloadDirectory() {
    // From user-dirs.dirs through GLib; a user without one gets the home folder.
    if (const gchar* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return downloads;
    const gchar* home = g_get_home_dir();
    return home ? home : "";
}

Outcome GtkPlatform::setStatusTitle(const std::string& title, const std::string& tooltip) {
    return onMainThread([&]() -> Outcome {
        if (!statusItem_) return Outcome::failure("the menu bar item is missing");
        statusItem_->setTitle(title, tooltip);
        return Outcome::success();
    });
}

void GtkPlatform::deliverEvent(WindowLabel label, const std::string& deliveryJson) {
    const std::string script = "typeof window.__zenmoraShellDeliver === 'function' && window.__zenmoraShellDeliver(" +
                               deliveryJson + ");";
    onMainThread([&] {
        const auto& page = windows_[slot(label)];
        if (page && page->view != nullptr)
            webkit_web_view_evaluate_javascript(page->view, script.c_str(), static_cast<gssize>(script.size()),
                                                nullptr, nullptr, nullptr, nullptr, nullptr);
    });
}

bool GtkPlatform::notificationsAvailable() {
    return notifications_.available();
}

void GtkPlatform::postNotification(const std::string& title, const std::string& body) {
    notifications_.post(title, body);
}

}  // namespace zenmora::shell::linux_backend

#include "shell/src/linux/status_item.hpp"

#include <unistd.h>

#include <cstring>
#include <utility>

#include "shell/src/lib/identity.hpp"

namespace zenmora::shell::linux_backend {
namespace {

constexpr const char* itemPath = "/StatusNotifierItem";
constexpr const char* itemInterface = "org.kde.StatusNotifierItem";
constexpr const char* watcherName = "org.kde.StatusNotifierWatcher";
constexpr double iconSide = 44.0;
constexpr const char* initialTitle = "\u2026";

constexpr const char* itemXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="XAyatanaLabel" type="s" access="read"/>
    <property name="XAyatanaLabelGuide" type="s" access="read"/>
    <property name="XAyatanaOrderingIndex" type="u" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <method name="ProvideXdgActivationToken"><arg name="token" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
    <signal name="XAyatanaNewLabel"><arg name="label" type="s"/><arg name="guide" type="s"/></signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* itemInterfaceInfo() {
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(itemXml, nullptr);
    return node->interfaces[0];
}

GVariant* emptyPixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

GVariant* onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                        gpointer data) {
    auto* item = static_cast<StatusItem*>(data);
    item->settleLook();
    return item->property(name);
}

void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    const auto* item = static_cast<StatusItem*>(data);
    const std::string name = method;
    // No menu: every press, whichever button, goes to the panel.
    if (name == "Activate" || name == "SecondaryActivate" || name == "ContextMenu") {
        gint32 x = 0;
        gint32 y = 0;
        g_variant_get(parameters, "(ii)", &x, &y);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        const MouseButton button = name == "Activate"            ? MouseButton::left
                                   : name == "SecondaryActivate" ? MouseButton::middle
                                                                 : MouseButton::right;
        item->press(button, x, y);
        return;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

void onWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    static_cast<StatusItem*>(data)->watcherAppeared();
}

void onWatcherVanished(GDBusConnection*, const gchar*, gpointer data) {
    static_cast<StatusItem*>(data)->watcherVanished();
}

void onRegistered(GObject* source, GAsyncResult* result, gpointer data) {
    GError* raw = nullptr;
    GVariantPtr reply{g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw)};
    GErrorPtr error{raw};
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // the item is gone
    static_cast<StatusItem*>(data)->registrationSettled();
}

}  // namespace

IconRect iconRectAround(int x, int y) {
    return {x - iconSide / 2, y - iconSide / 2, iconSide, iconSide};
}

std::string todayLine() {
    GDateTime* now = g_date_time_new_now_local();
    if (now == nullptr) return {};
    GCharPtr line{g_date_time_format(now, "%A, %x")};
    g_date_time_unref(now);
    return line ? line.get() : std::string{};
}

StatusItem::StatusItem(GDBusConnection* bus, GObjectPtr<GdkPixbuf> lotus, Options options, PressHandler onPress)
    : bus_{GObjectPtr<GDBusConnection>{G_DBUS_CONNECTION(g_object_ref(bus))}},
      lotus_{std::move(lotus)},
      options_{std::move(options)},
      onPress_{std::move(onPress)},
      title_{initialTitle} {}

std::unique_ptr<StatusItem> StatusItem::create(GDBusConnection* bus, GObjectPtr<GdkPixbuf> lotus, Options options,
                                               PressHandler onPress, std::string& error) {
    if (bus == nullptr) {
        error = "there is no session bus for the menu bar item";
        return nullptr;
    }
    std::unique_ptr<StatusItem> item{new StatusItem{bus, std::move(lotus), std::move(options), std::move(onPress)}};
    // The pictures' colours wait for the registration (settleLook): reading the desktop's theme for
    // them is the slowest step of the start, and the status area needs them only when it reads the item.
    static const GDBusInterfaceVTable table{onMethodCall, onGetProperty, nullptr, {}};
    GError* raw = nullptr;
    item->objectId_ = g_dbus_connection_register_object(bus, itemPath, itemInterfaceInfo(), &table, item.get(),
                                                        nullptr, &raw);
    if (item->objectId_ == 0) {
        GErrorPtr failure{raw};
        error = std::string{"the menu bar item cannot be exported: "} + failure->message;
        return nullptr;
    }

    item->busName_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    GVariantPtr owned{g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", item->busName_.c_str(), 4u),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw)};
    guint32 reply = 0;
    if (owned) g_variant_get(owned.get(), "(u)", &reply);
    if (!owned || reply != 1 /* primary owner */) {
        GErrorPtr failure{raw};
        error = "the menu bar item cannot take its bus name " + item->busName_ +
                (failure ? std::string{": "} + failure->message : std::string{});
        return nullptr;
    }

    // Registers again each time a watcher appears.
    item->watcherWatch_ = g_bus_watch_name_on_connection(bus, watcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                         onWatcherAppeared, onWatcherVanished, item.get(), nullptr);
    // And at once with the watcher that is there, rather than a round trip and the main loop's start
    // later when the watch reports it. The bus handles a connection's messages in order: the watch
    // is in place before this call arrives, so a watcher that takes over meanwhile shows as one
    // that appears, and the registration goes to it too.
    item->registerWithWatcher();
    item->registeredAhead_ = true;
    return item;
}

StatusItem::~StatusItem() {
    g_cancellable_cancel(pending_.get());
    if (watcherWatch_ != 0) g_bus_unwatch_name(watcherWatch_);
    scheme_.reset();
    if (objectId_ != 0) g_dbus_connection_unregister_object(bus_.get(), objectId_);
    if (!busName_.empty())
        g_dbus_connection_call(bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "ReleaseName", g_variant_new("(s)", busName_.c_str()), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

void StatusItem::registerWithWatcher() {
    // A watcher is never started for the item: without one the status area is not there.
    g_dbus_connection_call(bus_.get(), watcherName, "/StatusNotifierWatcher", watcherName,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", busName_.c_str()), nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, pending_.get(), onRegistered, this);
}

// The pictures' colours are worked out while the registration travels, before the main loop answers
// the host's reads of the item that it brings (see settleLook).
void StatusItem::watcherAppeared() {
    // The watcher the item found at its start has its registration already.
    if (!std::exchange(registeredAhead_, false)) registerWithWatcher();
    settleLook();
}

void StatusItem::watcherVanished() {
    registeredAhead_ = false;
    registrationSettled();
    settleLook();
}

void StatusItem::whenRegistered(std::function<void()> next) {
    if (registrationDone_) {
        if (next) next();
        return;
    }
    registered_ = std::move(next);
}

void StatusItem::registrationSettled() {
    registrationDone_ = true;
    if (auto next = std::exchange(registered_, nullptr)) next();
}

void StatusItem::settleLook() {
    if (scheme_) return;
    // The pictures follow the desktop's colour scheme from the start; a look worked out while the
    // watcher is made is taken below, without telling the hosts of a change they never saw.
    auto scheme = std::make_unique<ColourSchemeWatcher>(bus_.get(), [this](const PanelLook& look) {
        if (scheme_) setLook(look);
    });
    scheme_ = std::move(scheme);
    look_ = scheme_->look();
    redraw();
}

void StatusItem::setTitle(const std::string& title, const std::string& dateLine) {
    settleLook();
    title_ = title;
    dateLine_ = dateLine;
    // D-Bus carries only valid UTF-8; the page's texts always are, and anything else is cut at the
    // first invalid byte rather than dropped.
    for (std::string* text : {&title_, &dateLine_}) {
        const gchar* end = nullptr;
        if (!g_utf8_validate(text->c_str(), static_cast<gssize>(text->size()), &end))
            text->resize(static_cast<std::size_t>(end - text->c_str()));
    }
    if (options_.form == xdg::TitleForm::inIcon) {
        redraw();
        emit("NewIcon");
    } else {
        emit("XAyatanaNewLabel", g_variant_new("(ss)", title_.c_str(), ""));
    }
    emit("NewToolTip");
}

void StatusItem::setLook(const PanelLook& look) {
    if (look == look_ && !pixmaps_.empty()) return;
    look_ = look;
    redraw();
    emit("NewIcon");
}

void StatusItem::redraw() {
    const std::string_view drawn = options_.form == xdg::TitleForm::inIcon ? std::string_view{title_} : "";
    pixmaps_.clear();
    for (const int height : statusPixmapHeights)
        pixmaps_.push_back(drawStatusPixmap(lotus_.get(), drawn, look_.text, height));
}

void StatusItem::emit(const char* signal, GVariant* parameters) {
    g_dbus_connection_emit_signal(bus_.get(), nullptr, itemPath, itemInterface, signal, parameters, nullptr);
}

GVariant* StatusItem::property(const char* name) const {
    const std::string_view key{name};
    const bool label = options_.form == xdg::TitleForm::label;
    if (key == "Category") return g_variant_new_string("ApplicationStatus");
    if (key == "Id") return g_variant_new_string("calendar");
    if (key == "Title") return g_variant_new_string(std::string{productName}.c_str());
    if (key == "Status") return g_variant_new_string("Active");
    if (key == "WindowId") return g_variant_new_int32(0);
    // Hosts prefer a named icon to the pictures: the name is given only where the title is a label,
    // so that elsewhere the pictures with the title show.
    if (key == "IconName")
        return g_variant_new_string(label && !options_.iconThemePath.empty() ? symbolicIconName : "");
    if (key == "IconThemePath") return g_variant_new_string(options_.iconThemePath.c_str());
    if (key == "IconPixmap") {
        GVariantBuilder pixmaps;
        g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
        for (const IconPixmap& pixmap : pixmaps_) {
            GVariant* bytes =
                g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(), pixmap.argb.size(), 1);
            g_variant_builder_add(&pixmaps, "(ii@ay)", pixmap.width, pixmap.height, bytes);
        }
        return g_variant_builder_end(&pixmaps);
    }
    if (key == "OverlayIconPixmap" || key == "AttentionIconPixmap") return emptyPixmaps();
    if (key == "ToolTip") {
        const bool titled = !title_.empty() && title_ != initialTitle;
        const std::string date = dateLine_.empty() ? todayLine() : dateLine_;
        GCharPtr line{g_markup_escape_text(date.c_str(), -1)};
        return g_variant_new("(s@a(iiay)ss)", "", emptyPixmaps(),
                             titled ? title_.c_str() : std::string{productName}.c_str(), line.get());
    }
    if (key == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (key == "XAyatanaLabel") return g_variant_new_string(label ? title_.c_str() : "");
    if (key == "XAyatanaOrderingIndex") return g_variant_new_uint32(0);
    return g_variant_new_string("");  // the attention and overlay names, the label guide
}

void StatusItem::press(MouseButton button, int x, int y) const {
    if (onPress_) onPress_(StatusEvent{StatusEventKind::press, button, ButtonState::down, iconRectAround(x, y)});
}

}  // namespace zenmora::shell::linux_backend

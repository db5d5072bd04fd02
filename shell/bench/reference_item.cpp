// zenmora-reference-item: the weight benchmark's yardstick for the status item: a bare GTK program
// that puts a minimal StatusNotifierItem (an id, a title, a 22 × 22 pixmap) on the session bus,
// registers it with the watcher and runs GTK's loop. Nothing else: no windows, no web view.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Exports one D-Bus object described by this XML and answers every request about it from two
// callbacks. main connects, registers the object, asks for a bus name and announces that name, in
// that order; the callbacks then run from the GTK loop on the same thread. GDBus checks incoming
// calls against this XML, so a property declared here needs a matching branch in onProperty.
constexpr const char* itemXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  </interface>
</node>)xml";

constexpr int side = 22;

GVariant* onProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                     gpointer) {
    const std::string key = name;
    if (key == "Id") return g_variant_new_string("reference");
    if (key == "Title") return g_variant_new_string("Reference");
    if (key == "Status") return g_variant_new_string("Active");
    static const std::vector<guchar> pixels(side * side * 4, 0xff);
    // The pixel data is 22 * 22 * 4 = 1936 bytes, and every byte is 0xff, which makes each pixel
    // opaque white. The array, the tuple and the outer array each take over the floating reference
    // of the one before, so nothing is unreferenced here.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixels.data(), pixels.size(), 1);
    GVariant* pixmap = g_variant_new("(ii@ay)", side, side, bytes);
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &pixmap, 1);
}

void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
            GDBusMethodInvocation* invocation, gpointer) {
    // A null value sends an empty reply; without it the caller would wait until its timeout.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) return 2;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) return 1;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(itemXml, nullptr);
    static const GDBusInterfaceVTable table{onCall, onProperty, nullptr, {}};
    g_dbus_connection_register_object(bus, "/StatusNotifierItem", node->interfaces[0], &table, nullptr, nullptr,
                                      nullptr);
    // The process id keeps names distinct: process 4242 asks for
    // org.kde.StatusNotifierItem-4242-1.
    const std::string name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    g_bus_own_name_on_connection(bus, name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr,
                                 nullptr);
    // Sent last on the same connection, so the bus handles the name request first.
    g_dbus_connection_call(bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                           "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem",
                           g_variant_new("(s)", name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr,
                           nullptr);
    gtk_main();
    return 0;
}

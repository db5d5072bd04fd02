// zenmora-weight-probe: starts one program on the present X display and session bus and reads what
// it costs, for the weight benchmark (weight.sh). It prints one line of figures:
//   registered_ms=… title_ms=… content_ms=… pss_kib=… anon_kib=… cpu_ms=… wakeups=… processes=…
// registered_ms  spawn → the status-area host's watcher announces a registered item (-1: never)
// title_ms       spawn → the first label other than "…" on an item (-1: never)
// content_ms     spawn → a mapped window of the role shows more than 20 colours (-1: never)
// pss_kib        proportional set size of the program's whole process tree, `settle` s after spawn
// anon_kib       the anonymous part of it
// cpu_ms         processor time the tree spends in the `idle` seconds after that
// wakeups        the times its threads went to sleep and woke again in those seconds
// wakeups_by     the same, by process name (name:count,…)
// ZM_WEIGHT_THREADS=<file> appends, for every thread that woke in those seconds, a line
//   process/thread#id count second:+n second:+n …
// (thread: its name, or "(main)" for the process's first; seconds counted from the window's start),
// so that a burst left over from the start can be told from a timer, and a thread from another.
//
//   zenmora-weight-probe [--item] [--title] [--role ROLE] [--settle S] [--idle S] [--timeout S]
//                        -- PROGRAM [ARGUMENTS…]
//
// The figures are read `settle` seconds after the spawn, or later when an awaited event (--item: the
// registration, --title: the title, --role: the content) has not come by then, until `timeout`.
// The program and every process it started are ended (by their ids) when the figures are read.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// How long after its last awaited event a program counts as settled.
constexpr double kQuietAfterEventSeconds = 5;

struct Options {
    std::string role;
    bool item = false;
    bool title = false;
    double settleSeconds = 10;
    double idleSeconds = 30;
    double timeoutSeconds = 30;
    std::vector<std::string> command;
};

struct Probe {
    gint64 spawnedUs = 0;
    pid_t pid = 0;
    gint64 registeredUs = -1;
    gint64 titleUs = -1;
    gint64 contentUs = -1;
    Display* display = nullptr;
    std::string role;
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: zenmora-weight-probe [--item] [--title] [--role ROLE] [--settle S] [--idle S] [--timeout S] -- PROGRAM [ARGS]\n");
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options options;
    int i = 1;
    auto seconds = [&](const char* text) {
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (end == text || *end != '\0' || !(value >= 0) || value > 3600) usage();
        return value;
    };
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (arg == "--item") {
            options.item = true;
            continue;
        }
        if (arg == "--title") {
            options.title = true;
            continue;
        }
        if (i + 1 >= argc) usage();
        if (arg == "--role") options.role = argv[++i];
        else if (arg == "--settle") options.settleSeconds = seconds(argv[++i]);
        else if (arg == "--idle") options.idleSeconds = seconds(argv[++i]);
        else if (arg == "--timeout") options.timeoutSeconds = seconds(argv[++i]);
        else usage();
    }
    for (++i; i < argc; ++i) options.command.emplace_back(argv[i]);
    if (options.command.empty()) usage();
    return options;
}

double msSince(gint64 fromUs, gint64 atUs) {
    return atUs < 0 ? -1.0 : static_cast<double>(atUs - fromUs) / 1000.0;
}

// ---- the process tree, from /proc

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The parent of a process, from the field after the command name (which may hold spaces).
pid_t parentOf(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    pid_t parent = -1;
    rest >> state >> parent;
    return parent;
}

std::vector<pid_t> treeOf(pid_t root) {
    std::multimap<pid_t, pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        pid_t pid = 0;
        if (std::from_chars(name.data(), name.data() + name.size(), pid).ec != std::errc{}) continue;
        children.emplace(parentOf(pid), pid);
    }
    std::vector<pid_t> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const auto [from, to] = children.equal_range(tree[i]);
        for (auto it = from; it != to; ++it) tree.push_back(it->second);
    }
    return tree;
}

long long fieldKib(const std::string& text, const char* name) {
    const std::string key = std::string{"\n"} + name + ":";
    const auto at = ("\n" + text).find(key);
    if (at == std::string::npos) return 0;
    return std::atoll(text.c_str() + at + key.size() - 1);
}

// What one thread has done so far: nanoseconds on a processor (the first field of schedstat) and
// voluntary context switches (each one a sleep and a wakeup).
struct ThreadUsage {
    long long cpuNs = 0;
    long long sleeps = 0;
};

// A thread's readings in the idle window: at its start (zero for a thread born in it) and the last.
struct ThreadSpan {
    std::string process;
    std::string thread;
    std::string tid;
    bool main = false;  // the process's first thread, often of the same name as others
    ThreadUsage first;
    ThreadUsage last;
    // The wakeups of each reading that saw any: (seconds into the window, count).
    std::vector<std::pair<long long, long long>> steps;
};

std::string commOf(const std::string& path) {
    std::string name = readFile(path + "/comm");
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

// Reads every thread of the tree into `spans`; threads not seen before start from zero when
// `born` holds (they began inside the window), else from their present reading.
void readTree(pid_t root, std::map<std::string, ThreadSpan>& spans, bool born, long long second = 0) {
    for (const pid_t pid : treeOf(root)) {
        const std::string process = "/proc/" + std::to_string(pid);
        const std::string name = commOf(process);
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(process + "/task", error)) {
            const std::string path = task.path().string();
            const std::string schedstat = readFile(path + "/schedstat");
            const std::string status = readFile(path + "/status");
            // A thread that ended between the listing and the reading keeps its last reading.
            if (schedstat.empty() || status.empty()) continue;
            const ThreadUsage now{std::atoll(schedstat.c_str()), fieldKib(status, "voluntary_ctxt_switches")};
            auto [span, inserted] = spans.try_emplace(task.path().filename().string());
            if (inserted) {
                span->second.process = name;
                span->second.thread = commOf(path);
                span->second.tid = task.path().filename().string();
                span->second.main = span->second.tid == std::to_string(pid);
                span->second.first = born ? ThreadUsage{} : now;
                span->second.last = span->second.first;
            }
            if (now.sleeps != span->second.last.sleeps)
                span->second.steps.emplace_back(second, now.sleeps - span->second.last.sleeps);
            span->second.last = now;
        }
    }
}

// Appends the threads that woke in the window, most wakeups first, each with the seconds it woke in.
void writeThreads(const char* path, double windowStartSeconds, const std::map<std::string, ThreadSpan>& spans) {
    std::vector<const ThreadSpan*> woke;
    for (const auto& [thread, span] : spans)
        if (span.last.sleeps != span.first.sleeps) woke.push_back(&span);
    std::stable_sort(woke.begin(), woke.end(), [](const ThreadSpan* a, const ThreadSpan* b) {
        return a->last.sleeps - a->first.sleeps > b->last.sleeps - b->first.sleeps;
    });
    std::ofstream out(path, std::ios::app);
    out << "window from " << windowStartSeconds << " s after the spawn\n";
    for (const ThreadSpan* span : woke) {
        out << span->process << '/' << (span->main ? "(main)" : span->thread) << '#' << span->tid << ' '
            << span->last.sleeps - span->first.sleeps;
        for (const auto& [second, count] : span->steps) out << ' ' << second << ":+" << count;
        out << '\n';
    }
    out << "--\n";
}

// ---- the status-area host's signals

void onItemRegistered(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                      gpointer data) {
    auto& probe = *static_cast<Probe*>(data);
    if (probe.registeredUs < 0) probe.registeredUs = g_get_monotonic_time();
}

void onLabel(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
             gpointer data) {
    auto& probe = *static_cast<Probe*>(data);
    const gchar* label = nullptr;
    const gchar* guide = nullptr;
    g_variant_get(parameters, "(&s&s)", &label, &guide);
    if (probe.titleUs < 0 && std::strcmp(label, "\u2026") != 0) probe.titleUs = g_get_monotonic_time();
}

// ---- the window's content, from the X server

std::string roleOf(Display* display, Window window) {
    const Atom atom = XInternAtom(display, "WM_WINDOW_ROLE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display, window, atom, 0, 256, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (format == 8) value.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return value;
}

// Whether a mapped top-level window of the role shows more than a plain background: text drawn
// with anti-aliasing has dozens of colours, an empty or half-made window one or two.
bool showsContent(Display* display, const std::string& role) {
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return false;
    bool shown = false;
    for (unsigned int i = 0; i < count && !shown; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        if (roleOf(display, children[i]) != role) continue;
        XImage* image = XGetImage(display, children[i], 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr) continue;
        std::set<unsigned long> seen;
        for (int y = 0; y < attributes.height && seen.size() <= 20; y += 2)
            for (int x = 0; x < attributes.width && seen.size() <= 20; ++x) seen.insert(XGetPixel(image, x, y));
        XDestroyImage(image);
        shown = seen.size() > 20;
    }
    if (children != nullptr) XFree(children);
    return shown;
}

gboolean pollContent(gpointer data) {
    auto& probe = *static_cast<Probe*>(data);
    if (probe.contentUs >= 0) return G_SOURCE_REMOVE;
    if (showsContent(probe.display, probe.role)) {
        probe.contentUs = g_get_monotonic_time();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

// Runs the main loop until the moment (monotonic µs) or until `done` holds; a ticking source
// wakes it at least every 20 ms.
template <typename Done>
void runUntil(gint64 untilUs, Done done) {
    while (g_get_monotonic_time() < untilUs && !done()) g_main_context_iteration(nullptr, TRUE);
}

pid_t spawn(const std::vector<std::string>& command) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The figures are the probe's only output.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        std::vector<char*> argv;
        for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "zenmora-weight-probe: cannot start %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    return pid;
}

// Ends the tree from its leaves up, so no process is started again behind our back, and reaps the
// program.
void endTree(pid_t root) {
    const std::vector<pid_t> tree = treeOf(root);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) kill(*it, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        int status = 0;
        if (waitpid(root, &status, WNOHANG) == root) return;
        usleep(50'000);
    }
    for (const pid_t pid : treeOf(root)) kill(pid, SIGKILL);
    waitpid(root, nullptr, 0);
}

pid_t spawned = 0;

// A probe stopped early stops its program too; the program's own children (the web processes)
// end with it.
void onStop(int) {
    if (spawned > 0) kill(spawned, SIGTERM);
    _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    Probe probe;
    probe.role = options.role;

    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        std::fprintf(stderr, "zenmora-weight-probe: no session bus: %s\n", error->message);
        return 1;
    }
    g_dbus_connection_signal_subscribe(bus, nullptr, "org.kde.StatusNotifierWatcher", "StatusNotifierItemRegistered",
                                       nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onItemRegistered, &probe, nullptr);
    g_dbus_connection_signal_subscribe(bus, nullptr, "org.kde.StatusNotifierItem", "XAyatanaNewLabel", nullptr,
                                       nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onLabel, &probe, nullptr);
    // The subscriptions are in place on the bus before the program starts.
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "GetId", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);

    if (!probe.role.empty()) {
        // Windows come and go while they are looked at; a vanished one is simply not the one.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        probe.display = XOpenDisplay(nullptr);
        if (probe.display == nullptr) {
            std::fprintf(stderr, "zenmora-weight-probe: no X display\n");
            return 1;
        }
    }

    const guint tick = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    probe.spawnedUs = g_get_monotonic_time();
    probe.pid = spawn(options.command);
    spawned = probe.pid;
    signal(SIGTERM, onStop);
    signal(SIGINT, onStop);
    guint poll = probe.display != nullptr ? g_timeout_add(20, pollContent, &probe) : 0;

    const auto seconds = [](double s) { return static_cast<gint64>(s * 1e6); };
    const auto awaited = [&] {
        return (!options.item || probe.registeredUs >= 0) && (!options.title || probe.titleUs >= 0) &&
               (probe.display == nullptr || probe.contentUs >= 0);
    };
    runUntil(probe.spawnedUs + seconds(options.settleSeconds), [] { return false; });
    runUntil(probe.spawnedUs + seconds(options.timeoutSeconds), awaited);
    // A start slower than the settling time would otherwise still be drawing while memory and idle
    // are measured: they wait until a few seconds after the last awaited event too.
    const gint64 lastEvent = std::max({probe.registeredUs, probe.titleUs, probe.contentUs});
    if (lastEvent >= 0) runUntil(lastEvent + seconds(kQuietAfterEventSeconds), [] { return false; });
    if (probe.contentUs < 0 && poll != 0) g_source_remove(poll);
    g_source_remove(tick);

    int status = 0;
    if (waitpid(probe.pid, &status, WNOHANG) == probe.pid) {
        std::fprintf(stderr, "zenmora-weight-probe: %s ended early (status %d)\n", options.command[0].c_str(), status);
        return 1;
    }

    long long pss = 0;
    long long anon = 0;
    const std::vector<pid_t> tree = treeOf(probe.pid);
    for (const pid_t pid : tree) {
        const std::string rollup = readFile("/proc/" + std::to_string(pid) + "/smaps_rollup");
        pss += fieldKib(rollup, "Pss");
        anon += fieldKib(rollup, "Pss_Anon");
    }
    // Whole minutes at rest hold each of a program's once-a-minute timers exactly once. The tree is
    // read every second, so a thread or process that ends inside the window still counts up to
    // its last reading, and one born inside it counts in full.
    std::map<std::string, ThreadSpan> spans;
    readTree(probe.pid, spans, false);
    const gint64 idleStartUs = g_get_monotonic_time();
    const gint64 idleEndUs = idleStartUs + seconds(options.idleSeconds);
    for (gint64 now = idleStartUs; now < idleEndUs; now = g_get_monotonic_time()) {
        g_usleep(static_cast<gulong>(std::min<gint64>(idleEndUs - now, 1'000'000)));
        readTree(probe.pid, spans, true, (g_get_monotonic_time() - idleStartUs + 500'000) / 1'000'000);
    }
    long long cpuNs = 0;
    long long sleeps = 0;
    std::map<std::string, long long> sleepsByProcess;
    for (const auto& [thread, span] : spans) {
        cpuNs += span.last.cpuNs - span.first.cpuNs;
        sleeps += span.last.sleeps - span.first.sleeps;
        sleepsByProcess[span.process] += span.last.sleeps - span.first.sleeps;
    }
    std::string byProcess;
    for (const auto& [process, count] : sleepsByProcess) {
        std::string name = process;
        std::replace(name.begin(), name.end(), ' ', '_');
        byProcess += (byProcess.empty() ? "" : ",") + name + ":" + std::to_string(count);
    }
    endTree(probe.pid);
    if (const char* threadsPath = std::getenv("ZM_WEIGHT_THREADS"); threadsPath != nullptr && *threadsPath != '\0')
        writeThreads(threadsPath, static_cast<double>(idleStartUs - probe.spawnedUs) / 1e6, spans);

    std::printf("registered_ms=%.1f title_ms=%.1f content_ms=%.1f pss_kib=%lld anon_kib=%lld cpu_ms=%.1f wakeups=%lld "
                "processes=%zu wakeups_by=%s\n",
                msSince(probe.spawnedUs, probe.registeredUs), msSince(probe.spawnedUs, probe.titleUs),
                msSince(probe.spawnedUs, probe.contentUs), pss, anon, static_cast<double>(cpuNs) / 1e6, sleeps,
                tree.size(), byProcess.c_str());
    if (probe.display != nullptr) XCloseDisplay(probe.display);
    g_object_unref(bus);
    return 0;
}

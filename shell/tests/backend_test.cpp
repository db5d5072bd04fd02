/*
 * Tests the Linux backend piece by piece: the status icon and its colours, the script given to the
 * page, notifications, and the area that panels leave free on each monitor. Most cases feed plain
 * values to a function and compare the result, so they need no desktop. Two go further: the icon
 * theme is written to a temporary directory, and the notification test starts a message bus of its
 * own and runs the main loop until a change is seen.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "shell/src/linux/bridge_script.hpp"
#include "shell/src/linux/colour_scheme.hpp"
#include "shell/src/linux/desktop_notifications.hpp"
#include "shell/src/linux/icons.hpp"
#include "shell/src/linux/monitors.hpp"
#include "shell/src/linux/status_item.hpp"

namespace zenmora::shell::linux_backend {
namespace {

// Examines the decoded icon pixel by pixel: whatever is not fully transparent must be pure black.
TEST(StatusIcon, IsABlackOutlineOnFullTransparency) {
    std::string error;
    auto icon = decodePng(statusIconPng(), error);
    ASSERT_TRUE(icon) << error;
    const IconPixmap pixmap = toIconPixmap(icon.get());
    ASSERT_EQ(pixmap.width, 44);
    ASSERT_EQ(pixmap.height, 44);
    ASSERT_EQ(pixmap.argb.size(), 44u * 44u * 4u);
    int drawn = 0;
    // Four bytes make a pixel, with alpha first, so `i` always stands on an alpha byte.
    for (std::size_t i = 0; i < pixmap.argb.size(); i += 4) {
        const auto alpha = pixmap.argb[i];
        if (alpha == 0) continue;
        ++drawn;
        // The bitwise or is zero only when red, green and blue are all zero, so one comparison
        // covers the three.
        EXPECT_EQ(pixmap.argb[i + 1] | pixmap.argb[i + 2] | pixmap.argb[i + 3], 0) << "pixel " << i / 4;
    }
    // The two bounds describe an outline: more than 200 of the 1936 pixels are drawn, so the
    // picture is not blank, but fewer than 968, so it is not a filled shape.
    EXPECT_GT(drawn, 200);
    EXPECT_LT(drawn, 44 * 44 / 2);
    EXPECT_EQ(pixmap.argb[0], 0);  // a corner is fully transparent
}

TEST(StatusIcon, PixmapIsArgbInNetworkOrder) {
    // Two pixels in one row, so padding at the end of a row plays no part in the copy below.
    GObjectPtr<GdkPixbuf> pixbuf{gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2, 1)};
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
    const std::array<guchar, 8> rgba{0x10, 0x20, 0x30, 0x40, 0xa0, 0xb0, 0xc0, 0xd0};
    std::copy(rgba.begin(), rgba.end(), pixels);
    const IconPixmap pixmap = toIconPixmap(pixbuf.get());
    // Alpha moves from the last place to the first in each pixel: 10 20 30 40 becomes 40 10 20 30.
    // Comparing bytes rather than words keeps the check independent of the machine's byte order.
    EXPECT_EQ(pixmap.argb, (std::vector<std::uint8_t>{0x40, 0x10, 0x20, 0x30, 0xd0, 0xa0, 0xb0, 0xc0}));
}

TEST(StatusIcon, UndecodableImagesFailWithAReason) {
    // Starts with the first four bytes of a PNG signature and then departs from it, so a decoder
    // cannot reject it on the first byte alone.
    const std::array<unsigned char, 12> garbage{0x89, 'P', 'N', 'G', 0, 0, 0, 0, 1, 2, 3, 4};
    std::string error;
    EXPECT_FALSE(decodePng(garbage, error));
    EXPECT_FALSE(error.empty());
    // Cleared so that the second failure has to supply a text of its own.
    error.clear();
    // The first half of the real icon: a valid beginning whose data breaks off.
    EXPECT_FALSE(decodePng(statusIconPng().first(statusIconPng().size() / 2), error));
    EXPECT_FALSE(error.empty());
}

TEST(StatusIcon, ApplicationIconDecodes) {
    std::string error;
    auto icon = decodePng(applicationIconPng(), error);
    ASSERT_TRUE(icon) << error;
    EXPECT_EQ(gdk_pixbuf_get_width(icon.get()), 128);
}

// Draws the status picture for a range of titles, sizes and colours, and judges it by counting
// pixels in chosen regions instead of comparing it with stored images.
TEST(StatusIcon, PictureHoldsTheLotusAndTheLunarDayInTheGivenColour) {
    std::string error;
    auto lotus = decodePng(statusIconPng(), error);
    ASSERT_TRUE(lotus) << error;
    const Rgba white{1, 1, 1, 1};
    const Rgba ink{0.2, 0.4, 0.6, 1};
    // Counts the pixels with alpha above 64 in a rectangle whose right and bottom edges are
    // excluded. Fainter pixels, such as the soft edge of a shape, are left out.
    auto drawnAt = [](const IconPixmap& pixmap, int x0, int y0, int x1, int y1) {
        int drawn = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) drawn += pixmap.argb[(static_cast<std::size_t>(y) * pixmap.width + x) * 4] > 64;
        return drawn;
    };
    struct Case {
        const char* title;
        int height;
        Rgba colour;
        bool day;     // the number is drawn under a smaller lotus
        bool marked;  // with a dot at the top right
    };
    // A title has to begin with digits to give a day, so the ellipsis and the text with a broken
    // UTF-8 byte give the lotus alone. The dot is expected where the separator "·" follows the
    // number, even with nothing after it; "7" and "29 " get none.
    const Case cases[] = {
        {"", 22, white, false, false},
        {"…", 22, white, false, false},
        {"15 · Chotrul", 22, white, true, true},
        {"7", 16, ink, true, false},
        {"8 ·", 16, ink, true, true},
        {"10 · tsok", 48, ink, true, true},
        {"29 ", 24, white, true, false},
        {"cut \xff after", 24, white, false, false},
        {"123456 · a number without end", 32, white, true, true},
    };
    const IconPixmap alone = drawStatusPixmap(lotus.get(), "", white, 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const IconPixmap pixmap = drawStatusPixmap(lotus.get(), c.title, c.colour, c.height);
        const int side = c.height;
        EXPECT_EQ(pixmap.width, side);
        EXPECT_EQ(pixmap.height, side);
        ASSERT_EQ(pixmap.argb.size(), static_cast<std::size_t>(side) * side * 4);
        // The number fills the lower half; the lotus alone leaves its bottom rows to the water line.
        const int lowerHalf = drawnAt(pixmap, 0, side / 2, side, side);
        if (c.day) {
            // The bound grows with the picture: at a height of 22 it is 484 / 12 = 40 pixels.
            EXPECT_GT(lowerHalf, side * side / 12);
        } else {
            // Without a day the result must equal, byte for byte, the picture for an empty title
            // of the same colour and size.
            const IconPixmap expected = drawStatusPixmap(lotus.get(), "", c.colour, side);
            EXPECT_EQ(pixmap.argb, expected.argb);
        }
        // The dot is looked for in a small square at the top right, 4 pixels wide at a height of
        // 22 and 9 at a height of 48.
        const int corner = side / 5;
        EXPECT_EQ(drawnAt(pixmap, side - corner, 0, side, corner) > 0, c.marked);
        // Every pixel drawn is the colour itself, only more or less transparent.
        int solid = 0;
        for (std::size_t i = 0; i < pixmap.argb.size(); i += 4) {
            // The colour is checked on pixels that are at least half opaque. For `ink` the
            // expected bytes are 51, 102 and 153, with a tolerance of 2.
            if (pixmap.argb[i] < 128) continue;
            ++solid;
            EXPECT_NEAR(pixmap.argb[i + 1], c.colour.red * 255, 2);
            EXPECT_NEAR(pixmap.argb[i + 2], c.colour.green * 255, 2);
            EXPECT_NEAR(pixmap.argb[i + 3], c.colour.blue * 255, 2);
        }
        // Keeps the loop above from passing merely because no pixel was opaque enough to be
        // checked.
        EXPECT_GT(solid, 10);
    }
    EXPECT_GT(drawnAt(alone, 0, 0, 32, 32), 100);
}

// Checks the order in which the sources decide between a dark and a light look, and which text
// colour goes with the result.
TEST(StatusIcon, LookFollowsThePanelThenThePortalThenGtk) {
    const Rgba adwaitaText{0.18, 0.2, 0.21, 1};
    const Rgba adwaitaDarkText{0.93, 0.93, 0.93, 1};
    const Rgba white{1, 1, 1, 1};
    const Rgba nearBlack{0.12, 0.12, 0.12, 1};
    struct Case {
        const char* what;
        SchemeFacts facts;
        PanelLook expected;
    };
    // The facts are, in order: whether the panel is known to be dark, the portal's value, whether
    // GTK prefers dark, the theme's name and its text colour. A portal value of 1 means dark and 2
    // light; 0 and unknown values leave the choice to GTK. The theme's own text colour is kept
    // where it suits the look; otherwise white is used on dark and near black on light, as when
    // the portal asks for dark over a theme with dark text.
    const Case cases[] = {
        {"light theme", {std::nullopt, std::nullopt, false, "Adwaita", adwaitaText}, {false, adwaitaText}},
        {"a dark panel on a light theme", {true, std::nullopt, false, "Adwaita", adwaitaText}, {true, white}},
        {"a panel not said to be dark follows the portal", {false, 1u, false, "Adwaita", adwaitaText},
         {true, white}},
        {"GTK prefers dark", {std::nullopt, std::nullopt, true, "Adwaita", adwaitaDarkText}, {true, adwaitaDarkText}},
        {"a theme named dark", {std::nullopt, std::nullopt, false, "Greybird-dark", adwaitaText}, {true, white}},
        {"a theme with light text", {std::nullopt, std::nullopt, false, "Nameless", adwaitaDarkText}, {true, adwaitaDarkText}},
        {"the portal prefers dark over a light theme", {std::nullopt, 1u, false, "Adwaita", adwaitaText}, {true, white}},
        {"the portal prefers light over a dark theme", {std::nullopt, 2u, true, "Adwaita-dark", adwaitaDarkText},
         {false, nearBlack}},
        {"the portal has no preference", {std::nullopt, 0u, true, "Adwaita", adwaitaDarkText}, {true, adwaitaDarkText}},
        {"an unknown portal value", {std::nullopt, 7u, false, "Adwaita", adwaitaText}, {false, adwaitaText}},
        {"nothing known", {std::nullopt, std::nullopt, false, "", std::nullopt}, {false, nearBlack}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(panelLook(c.facts), c.expected);
    }
}

TEST(StatusIcon, IconThemeHoldsTheSymbolicLotus) {
    GCharPtr directory{g_dir_make_tmp("zenmora-icons-XXXXXX", nullptr)};
    ASSERT_TRUE(directory);
    // Neither "deeper" nor "icons" exists yet, so writing the theme has to create the levels in
    // between.
    const std::string theme = std::string{directory.get()} + "/deeper/icons";
    std::string error;
    ASSERT_TRUE(writeIconTheme(theme, error)) << error;
    // The same picture is expected in two places: directly in the theme directory and in the
    // hicolor tree below it.
    for (const std::string file : {"/zenmora-lotus-symbolic.svg", "/hicolor/scalable/apps/zenmora-lotus-symbolic.svg"}) {
        gchar* text = nullptr;
        gsize length = 0;
        ASSERT_TRUE(g_file_get_contents((theme + file).c_str(), &text, &length, nullptr)) << file;
        // Takes over the buffer that GLib allocated, so it is freed at the end of each round.
        GCharPtr owned{text};
        EXPECT_EQ(length, symbolicIconSvg().size());
        EXPECT_TRUE(std::string_view(text, length).starts_with("<svg "));
    }
    // Written again over itself, as at every start.
    EXPECT_TRUE(writeIconTheme(theme, error)) << error;
    // A place that cannot hold it is an error, told.
    EXPECT_FALSE(writeIconTheme(theme + "/zenmora-lotus-symbolic.svg/below", error));
    EXPECT_FALSE(error.empty());
    const std::string rm = std::string{"rm -rf '"} + directory.get() + "'";
    EXPECT_EQ(std::system(rm.c_str()), 0);
}

TEST(StatusItemPress, APointBecomesTheIconRectangleAroundIt) {
    // The rectangle is 44 wide and high, so its corner lies 22 before the point: 1000 - 22 = 978
    // and 300 - 22 = 278. A panel 380 wide, centred on 1000, then starts at 1000 - 190 = 810.
    const IconRect rect = iconRectAround(1000, 300);
    EXPECT_EQ(rect.x, 978);
    EXPECT_EQ(rect.y, 278);
    EXPECT_EQ(rect.width, 44);
    EXPECT_EQ(rect.height, 44);
    // The panel then centres on the point itself.
    EXPECT_EQ(placePanel(rect, 380), (PanelPosition{810, 286}));
}

// The marking code is present whichever window is asked for; the literal true or false in its
// condition decides whether it runs. For that reason the panel is checked by its condition and not
// by the absence of the marker.
TEST(BridgeScript, MarksOnlyTheWindowWhoseTitleBarTheDesktopDraws) {
    const std::string marker = "document.documentElement.dataset.titlebar = 'system'";
    const std::string main = bridgeScript(WindowLabel::main);
    const std::string panel = bridgeScript(WindowLabel::panel);
    ASSERT_NE(main.find(marker), std::string::npos);
    EXPECT_NE(main.find("if (true && document.documentElement)"), std::string::npos);
    EXPECT_NE(panel.find("if (false && document.documentElement)"), std::string::npos);
}

// Angle brackets and ampersands are escaped, while quotes stay as they are. Text that already
// looks escaped is escaped once more, so "&amp;" is shown to the user just as it was written.
TEST(Notifications, TextReachesTheServerAsLettersNotMarkup) {
    const std::pair<const char*, const char*> cases[] = {
        {"Guru Rinpoche day", "Guru Rinpoche day"},
        {"<a href=\"https://x\"><img src=\"file:///etc/passwd\"></a>",
         "&lt;a href=\"https://x\"&gt;&lt;img src=\"file:///etc/passwd\"&gt;&lt;/a&gt;"},
        {"Tsok & Dakini", "Tsok &amp; Dakini"},
        {"&amp;", "&amp;amp;"},
        {"", ""},
    };
    for (const auto& [text, markup] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(notificationMarkup(text), markup);
    }
}

// Runs the default main context until `done` holds, for at most ten seconds of idle waiting.
template <typename Condition>
bool iterateUntil(Condition done) {
    // Monotonic time is in microseconds and does not jump when the system clock is set, so the
    // limit holds.
    const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!done()) {
        if (g_get_monotonic_time() > deadline) return false;
        // FALSE keeps the call from blocking when nothing is pending; otherwise the deadline might
        // never be looked at again. The short sleep below keeps the loop from using a whole
        // processor.
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

// Plays both sides, the application and the notification server, and checks that availability
// follows the server's name on the bus.
TEST(Notifications, FollowTheServerThatComesAndGoes) {
    // A private bus of its own: the server of this test is the only one there.
    GTestDBus* raw = g_test_dbus_new(G_TEST_DBUS_NONE);
    // The deleter stops the bus as well as releasing the object, also when an assertion leaves the
    // test early. Being declared before the connections, the bus is destroyed after them.
    std::unique_ptr<GTestDBus, void (*)(GTestDBus*)> testBus{raw, [](GTestDBus* bus) {
                                                                   g_test_dbus_down(bus);
                                                                   g_object_unref(bus);
                                                               }};
    g_test_dbus_up(testBus.get());
    const char* address = g_test_dbus_get_bus_address(testBus.get());
    ASSERT_NE(address, nullptr);
    // Each call opens a connection of its own, unlike g_bus_get_sync, which shares one. The
    // application and the server therefore appear on the bus as two separate clients.
    const auto connect = [address] {
        return GObjectPtr<GDBusConnection>{g_dbus_connection_new_for_address_sync(
            address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr)};
    };
    auto appBus = connect();
    auto serverBus = connect();
    ASSERT_TRUE(appBus && serverBus);

    DesktopNotifications notifications{appBus.get()};
    EXPECT_FALSE(notifications.available()) << "no server yet";

    // The server starts after the application, as it often does at login.
    const guint owner = g_bus_own_name_on_connection(serverBus.get(), "org.freedesktop.Notifications",
                                                     G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(iterateUntil([&] { return notifications.available(); })) << "the server that came is not seen";

    g_bus_unown_name(owner);
    EXPECT_TRUE(iterateUntil([&] { return !notifications.available(); })) << "the server that went is still seen";
}

// Checks the free area of two monitors for various bars. A strut is measured from the edge of the
// whole screen, not of a monitor, and applies along a span of that edge.
TEST(WorkArea, EachMonitorLosesOnlyTheStrutsThatReachIntoIt) {
    // Two monitors side by side on a 3200 x 1080 screen; the one on the right is 1024 high.
    const Size screen{3200, 1080};
    const Rect left{0, 0, 1920, 1080};
    const Rect right{1920, 0, 1280, 1024};
    // Far beyond any coordinate used here, so a span that ends at it covers the whole edge.
    constexpr double all = 1 << 30;
    struct Case {
        const char* what;
        std::vector<Strut> struts;
        Rect leftArea;
        Rect rightArea;
    };
    // Span ends are inclusive, so 1920 to 3199 is exactly the right monitor. Its lower edge is at
    // 1024 while the screen ends at 1080: a bottom bar of 86 starts at 1080 - 86 = 994 and takes
    // just 30 rows from that monitor. The right bar of 48 starts at 3200 - 48 = 3152, which leaves
    // 3152 - 1920 = 1232 columns.
    const Case cases[] = {
        {"no bars", {}, left, right},
        {"top bar on the right monitor",
         {{.top = 26, .topStartX = 1920, .topEndX = 3199}}, left, {1920, 26, 1280, 998}},
        {"bottom bar on the shorter monitor counts from the screen's bottom",
         {{.bottom = 86, .bottomStartX = 1920, .bottomEndX = 3199}}, left, {1920, 0, 1280, 994}},
        {"left bar on the left monitor", {{.left = 40, .leftStartY = 0, .leftEndY = 1079}},
         {40, 0, 1880, 1080}, right},
        {"right bar on the right monitor", {{.right = 48, .rightStartY = 0, .rightEndY = 1023}}, left,
         {1920, 0, 1232, 1024}},
        {"a strut without spans reserves the whole edge",
         {{.top = 26, .topStartX = 0, .topEndX = all}}, {0, 26, 1920, 1054}, {1920, 26, 1280, 998}},
        {"two bars on one monitor",
         {{.top = 30, .topStartX = 0, .topEndX = 1919}, {.bottom = 40, .bottomStartX = 0, .bottomEndX = 1919}},
         {0, 30, 1920, 1010}, right},
        {"a strut that leaves nothing is ignored", {{.top = 2000, .topStartX = 0, .topEndX = 1919}}, left,
         right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [monitor, expected] : {std::pair{left, c.leftArea}, std::pair{right, c.rightArea}}) {
            // The monitor is passed as its own work area too, so that the struts are the only
            // thing that can shrink it.
            const Rect area = clearOfStruts(monitor, monitor, screen, c.struts);
            EXPECT_EQ(area.x, expected.x);
            EXPECT_EQ(area.y, expected.y);
            EXPECT_EQ(area.width, expected.width);
            EXPECT_EQ(area.height, expected.height);
        }
    }
    // The desktop's own work area counts as well.
    const Rect area = clearOfStruts(left, {0, 0, 3200, 1050}, screen, {});
    EXPECT_EQ(area.height, 1050);
    EXPECT_EQ(area.width, 1920);
}

// Looks for exact pieces of the script's text, so rewording those lines of the script means
// changing this test as well.
TEST(BridgeScript, CarriesTheLabelAndNoPermissionFixedAtLoad) {
    const std::string panel = bridgeScript(WindowLabel::panel);
    EXPECT_NE(panel.find("const label = 'panel';"), std::string::npos);
    const std::string main = bridgeScript(WindowLabel::main);
    EXPECT_NE(main.find("const label = 'main';"), std::string::npos);
    // A notification server may start after the page has loaded, or go away: the page asks the
    // shell each time and posts every notification through it.
    EXPECT_EQ(main.find("let permission"), std::string::npos);
    EXPECT_NE(main.find("return 'default';"), std::string::npos);
    EXPECT_EQ(main.find("if (permission === 'granted')"), std::string::npos);
}

TEST(BridgeScript, CarriesTheFeedBaseAsALiteralOrNull) {
    struct Case {
        std::string_view base;
        std::string_view literal;
    };
    // The inputs hold real characters, while the raw strings on the right hold their escapes: a
    // line end turns into a backslash and an n, and the single character U+2028 into six. U+2028
    // needs this because older JavaScript engines treat it as a line end inside a string. An empty
    // base becomes null and not an empty string.
    const Case cases[] = {
        {"", "const feedBase = null;"},
        {"https://calendar.example.org/zenmora", R"(const feedBase = "https://calendar.example.org/zenmora";)"},
        // Whatever a build is given stays one string: no quote, line end or tag ends it early.
        {"https://x.example/'\"\n</script>", R"(const feedBase = "https://x.example/'\"\n</script>";)"},
        {"https://x.example/\u2028", R"(const feedBase = "https://x.example/\u2028";)"},
    };
    for (const auto& c : cases)
        EXPECT_NE(bridgeScript(WindowLabel::main, c.base).find(c.literal), std::string::npos) << c.base;
    // Calls without a base and checks that the object handed to the page still has the feedBase
    // field.
    EXPECT_NE(bridgeScript(WindowLabel::main).find("Object.freeze({ label, feedBase,"), std::string::npos);
}

}  // namespace
}  // namespace zenmora::shell::linux_backend

#include "WebHelperLook.h"

#include "editor/bridge/PageBackground.h"

#if defined(__linux__)
 #include <dlfcn.h>
 #include <gtk/gtk.h>
 #include <webkit2/webkit2.h>

 #include <fstream>
 #include <string>
 #include <vector>
#endif

namespace kd
{
#if defined(__linux__)
namespace
{
    // The framework starts its helper with this argument, through the app's own binary or
    // through its helper program that loads the plug-in.
    bool isWebHelper()
    {
        std::ifstream cmdline ("/proc/self/cmdline", std::ios::binary);
        for (std::string arg; std::getline (cmdline, arg, '\0');)
            if (arg == "--juce-gtkwebkitfork-child")
                return true;
        return false;
    }

    // GTK and WebKit are loaded at run time by the framework, never linked: found in what is
    // already loaded, so a machine without them changes nothing.
    template <typename Function>
    Function* find (void* library, const char* name)
    {
        return library != nullptr ? reinterpret_cast<Function*> (dlsym (library, name)) : nullptr;
    }

    void* loaded (const char* name) { return dlopen (name, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD); }

    // The editor unmaps the helper's window while its own is off the screen. WebKit goes on
    // drawing a view whose window was unmapped from outside (what runs on the page's own clock,
    // its blinking lamps), but not a hidden one: the view is hidden with its window, and shown
    // again with it.
    gboolean showViewWith (GtkWidget*, GdkEvent* event, gpointer view)
    {
        auto* gtk = loaded ("libgtk-3.so.0");
        if (auto* setVisible = find<decltype (gtk_widget_set_visible)> (gtk, "gtk_widget_set_visible"))
            setVisible (static_cast<GtkWidget*> (view), event->type == GDK_MAP);
        return FALSE;
    }

    void restWhileUnmapped (void* gtk, GtkWidget* window, GtkWidget* view)
    {
        if (auto* connect = find<decltype (g_signal_connect_data)> (gtk, "g_signal_connect_data"))
            for (const auto* signal : { "map-event", "unmap-event" })
                connect (window, signal, reinterpret_cast<GCallback> (showViewWith), view, nullptr, GConnectFlags {});
    }

    // Casts go through reinterpret_cast: GTK's cast macros call into GObject, which is not linked.

    // The helper builds one window holding a scrolled window holding the web view, and then
    // shows it. This runs as its main loop starts, before the window has been embedded or
    // drawn: the window gets the page colour instead of the theme's, and the view draws the page
    // colour wherever nothing of a page has drawn yet (about:blank, then ours until it paints).
    gboolean paintInPageColour (gpointer)
    {
        auto* gtk = loaded ("libgtk-3.so.0");
        auto* webkit = loaded ("libwebkit2gtk-4.1.so.0");
        if (webkit == nullptr)
            webkit = loaded ("libwebkit2gtk-4.0.so.37");

        auto* toplevels = find<decltype (gtk_window_list_toplevels)> (gtk, "gtk_window_list_toplevels");
        auto* binChild = find<decltype (gtk_bin_get_child)> (gtk, "gtk_bin_get_child");
        auto* binType = find<decltype (gtk_bin_get_type)> (gtk, "gtk_bin_get_type");
        auto* isA = find<decltype (g_type_check_instance_is_a)> (gtk, "g_type_check_instance_is_a");
        auto* listFree = find<decltype (g_list_free)> (gtk, "g_list_free");
        auto* unref = find<decltype (g_object_unref)> (gtk, "g_object_unref");
        auto* newProvider = find<decltype (gtk_css_provider_new)> (gtk, "gtk_css_provider_new");
        auto* loadCss = find<decltype (gtk_css_provider_load_from_data)> (gtk, "gtk_css_provider_load_from_data");
        auto* styleOf = find<decltype (gtk_widget_get_style_context)> (gtk, "gtk_widget_get_style_context");
        auto* addProvider = find<decltype (gtk_style_context_add_provider)> (gtk, "gtk_style_context_add_provider");
        auto* viewType = find<decltype (webkit_web_view_get_type)> (webkit, "webkit_web_view_get_type");
        auto* setViewBackground = find<decltype (webkit_web_view_set_background_color)> (webkit, "webkit_web_view_set_background_color");

        if (toplevels == nullptr || binChild == nullptr || binType == nullptr || isA == nullptr || listFree == nullptr
            || unref == nullptr || newProvider == nullptr || loadCss == nullptr || styleOf == nullptr
            || addProvider == nullptr || viewType == nullptr || setViewBackground == nullptr)
            return G_SOURCE_REMOVE;

        const auto red = (pageBackgroundArgb >> 16) & 0xffu, green = (pageBackgroundArgb >> 8) & 0xffu, blue = pageBackgroundArgb & 0xffu;
        const GdkRGBA colour { red / 255.0, green / 255.0, blue / 255.0, 1.0 };
        const auto css = "window, scrolledwindow, viewport { background-color: rgb(" + std::to_string (red) + "," + std::to_string (green) + ","
                         + std::to_string (blue) + "); }";

        auto* provider = newProvider();
        const bool styled = loadCss (provider, css.c_str(), -1, nullptr);
        auto* windows = toplevels();
        for (auto* item = windows; item != nullptr; item = item->next)
        {
            // Down through the bins (the scrolled window, and the viewport it wraps the view in).
            std::vector<GtkWidget*> bins;
            auto* widget = static_cast<GtkWidget*> (item->data);
            while (widget != nullptr && isA (reinterpret_cast<GTypeInstance*> (widget), binType()))
            {
                bins.push_back (widget);
                widget = binChild (reinterpret_cast<GtkBin*> (widget));
            }
            if (widget == nullptr || ! isA (reinterpret_cast<GTypeInstance*> (widget), viewType()))
                continue;

            setViewBackground (reinterpret_cast<WebKitWebView*> (widget), &colour);
            restWhileUnmapped (gtk, static_cast<GtkWidget*> (item->data), widget);
            // Only these widgets: the helper's menus and pop-ups keep the theme.
            if (styled)
                for (auto* bin : bins)
                    addProvider (styleOf (bin), reinterpret_cast<GtkStyleProvider*> (provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        }
        unref (provider);
        listFree (windows);
        return G_SOURCE_REMOVE;
    }
} // namespace

void lookLikeThePageInWebHelper()
{
    if (! isWebHelper())
        return;
    // Never unloaded: the call waits in the main loop of this GLib, the one the helper's GTK runs.
    auto* glib = dlopen ("libglib-2.0.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (auto* idleAdd = find<decltype (g_idle_add_full)> (glib, "g_idle_add_full"))
        // Ahead of every other source in the first turn of the loop, so before any drawing.
        idleAdd (G_PRIORITY_HIGH, paintInPageColour, nullptr, nullptr);
}
#else
void lookLikeThePageInWebHelper() {}
#endif
} // namespace kd

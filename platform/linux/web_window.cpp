/*
 * Shows web pages in GTK windows through WebKitGTK. init_web_engine has to run first, since it
 * builds the shared context that each window's view is created on. A page's text travels from
 * corvanePost as a DOM event to the relay script, then through the message handler to on_message
 * and the events_.message callback. Addresses are checked when a main-frame response arrives and
 * again when a load commits. When GTK destroys a window, on_destroy clears the pointers, after
 * which geometry() answers from the last saved value and calls such as load_uri do nothing.
 */
#include "platform/web_window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/linux/web_tuning.hpp"

namespace corvane::platform {
namespace {

// Set by init_web_engine; a window created earlier would miss the tuned context and its data
// directories.
WebKitWebContext* g_context = nullptr;

// The handler registration and the relay script must name the same world, or the relay would not
// find messageHandlers.corvane.
constexpr const char* kBridgeWorld = "corvane-bridge";
// Runs in the bridge's world: takes the page's texts from its document and posts them on.
constexpr const char* kRelayScript = R"JS((function () {
  const handler = window.webkit.messageHandlers.corvane;
  document.addEventListener('corvane:post', function (event) {
    event.stopImmediatePropagation();
    if (typeof event.detail === 'string') handler.postMessage(event.detail);
  }, true);
})();
)JS";
// Opens the block the page's bridge script runs in, with its post function in scope only there.
constexpr const char* kPostScript = R"JS({
const corvanePost = (text) => document.dispatchEvent(new CustomEvent('corvane:post', { detail: String(text) }));
)JS";
// An automation session is given this existing view instead of a new one; the latest window
// created with automation_target set wins.
WebKitWebView* g_automation_target = nullptr;

WebKitWebView* automation_view(WebKitAutomationSession*, gpointer) {
    return g_automation_target;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    // Points at the static copy kept by init_web_engine, so it is still valid whenever a session
    // starts.
    const auto* options = static_cast<const WebEngineOptions*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, options->app_name.c_str());
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), nullptr);
}

// GTK owns the widgets behind window_ and view_. The constructor sets both and on_destroy nulls
// both, so a null in either one means that the window has been closed.
class GtkWebWindow final : public WebWindow {
  public:
    GtkWebWindow(const WebWindowOptions& options, WebWindowEvents events)
        : events_(std::move(events)), navigation_allowed_(options.navigation_allowed) {
        WebKitUserContentManager* content = webkit_user_content_manager_new();
        if (!options.bridge_script.empty()) {
            // The message handler lives in a script world of its own that only the top frame's relay
            // runs in, so no frame (a cross-origin one least of all) can post to it; the page reaches
            // the relay through an event on its document.
            webkit_user_content_manager_register_script_message_handler_in_world(content, "corvane",
                                                                                 kBridgeWorld);
            // The detail after "::" must equal the registered handler name, or on_message is not
            // called.
            g_signal_connect(content, "script-message-received::corvane", G_CALLBACK(on_message), this);
            std::vector<const char*> patterns;
            for (const auto& pattern : options.script_url_patterns) patterns.push_back(pattern.c_str());
            // WebKit takes a null-terminated array; the other pointers borrow from options, which
            // outlives both scripts' creation.
            patterns.push_back(nullptr);
            WebKitUserScript* relay = webkit_user_script_new_for_world(
                kRelayScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, patterns.data(), nullptr);
            webkit_user_content_manager_add_script(content, relay);
            webkit_user_script_unref(relay);
            // The closing brace ends the block that kPostScript opens. The newline before it
            // matters: a bridge script ending in a "//" comment would otherwise swallow the brace.
            const std::string page = std::string(kPostScript) + options.bridge_script + "\n}\n";
            WebKitUserScript* script =
                webkit_user_script_new(page.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, patterns.data(), nullptr);
            webkit_user_content_manager_add_script(content, script);
            webkit_user_script_unref(script);
        }
        // The context, content manager and automation flag are construct-only properties, so they
        // cannot be set after this call.
        view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", g_context,
                                             "user-content-manager", content, "is-controlled-by-automation",
                                             options.automation_target ? TRUE : FALSE, nullptr));
        // The view holds its own reference, so this one is no longer needed.
        g_object_unref(content);
        tune_web_view(view_, app_web_tuning());
        if (options.automation_target) g_automation_target = view_;
        g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
        g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
        g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);

        window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        gtk_window_set_title(window_, options.title.c_str());
        gtk_window_set_default_size(window_, options.width, options.height);
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
        g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
        g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
        // Shares the configure handler to save the geometry a last time; its FALSE result lets GTK
        // go on to destroy the window.
        g_signal_connect(window_, "delete-event", G_CALLBACK(on_configure), this);
    }

    ~GtkWebWindow() override {
        if (window_) {
            // Disconnecting comes first so that destroying the widget does not call on_destroy,
            // and through it events_.destroyed, on an object already being torn down.
            g_signal_handlers_disconnect_by_data(window_, this);
            g_signal_handlers_disconnect_by_data(view_, this);
            gtk_widget_destroy(GTK_WIDGET(window_));
        }
    }

    void show() override { gtk_widget_show_all(GTK_WIDGET(window_)); }
    void load_uri(const std::string& uri) override {
        if (view_) webkit_web_view_load_uri(view_, uri.c_str());
    }
    void load_html(const std::string& html) override {
        if (!view_) return;
        // Set before the load starts, because allowed() consults it while the load is under way.
        showing_own_html_ = true;
        webkit_web_view_load_html(view_, html.c_str(), "about:blank");
    }
    // Runs in the page's own script world, and with no callback given, the script's result and
    // errors are dropped.
    void eval(const std::string& script) override {
        if (view_)
            webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                                nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    std::string uri() const override {
        // WebKit reports null until something has been loaded, which becomes an empty string here.
        const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
        return uri ? uri : "";
    }
    bool focus() override {
        if (!window_) return false;
        gtk_window_present(window_);
        gtk_widget_grab_focus(GTK_WIDGET(view_));
        return true;
    }
    void close() override {
        if (!window_) return;
        // Must precede the destroy call, which runs on_destroy synchronously and clears window_;
        // from then on geometry() can only return last_.
        last_ = geometry();
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
    // After the window is gone this is where it last was, so it can still be remembered.
    std::optional<Rect> geometry() const override {
        if (!window_) return last_;
        Rect rect;
        gtk_window_get_position(window_, &rect.x, &rect.y);
        gtk_window_get_size(window_, &rect.width, &rect.height);
        return rect;
    }
    void move(int x, int y) override {
        if (window_) gtk_window_move(window_, x, y);
    }
    void resize(int width, int height) override {
        if (window_) gtk_window_resize(window_, width, height);
    }
    void* native_window() override { return window_; }

  private:
    static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
        auto* self = static_cast<GtkWebWindow*>(data);
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        // The relay posts strings only; other values are dropped here as well.
        if (!jsc_value_is_string(value) || !self->events_.message) return;
        gchar* text = jsc_value_to_string(value);
        const std::string message = text;
        g_free(text);
        self->events_.message(message, self->uri());
    }

    // "about:blank" only as the page this window loaded itself, never where a page sends it: a
    // window left blank has no way back.
    bool allowed(const char* uri) const {
        // A null address is passed to navigation_allowed_ as an empty string; with no callback
        // set, every address is allowed.
        const std::string address = uri ? uri : "";
        if (address == "about:blank" && showing_own_html_) return true;
        return !navigation_allowed_ || navigation_allowed_(address);
    }

    // New windows are refused; a main-frame document from an origin not allowed is refused before
    // anything of it is shown. Subframes (video players) load freely.
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data) {
        auto* self = static_cast<GtkWebWindow*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
            if (webkit_response_policy_decision_is_main_frame_main_resource(response) &&
                !self->allowed(webkit_uri_request_get_uri(request))) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
        }
        // FALSE leaves the rest, such as subframe responses and navigation actions, to WebKit's
        // default handling.
        return FALSE;
    }

    // Only the main frame raises load-changed.
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<GtkWebWindow*>(data);
        // At commit the view's address is that of the document now replacing the old one, so this
        // is the point to judge it.
        if (event != WEBKIT_LOAD_COMMITTED) return;
        const char* uri = webkit_web_view_get_uri(view);
        // What the response check cannot stop (a load error page shown for a refused address)
        // is left at once.
        if (!self->allowed(uri)) {
            // The empty page from load_html passes allowed() through showing_own_html_, so its own
            // commit does not come back here. Returning below keeps page_committed from firing for
            // the refused page.
            if (webkit_web_view_can_go_back(view))
                webkit_web_view_go_back(view);
            else
                self->load_html("");
            return;
        }
        // Ends the exception for "about:blank" once another address commits. After load_html and
        // then a visit to an allowed site, a page that navigates to "about:blank" is judged by
        // navigation_allowed_ like any other address.
        if (!uri || std::string_view(uri) != "about:blank") self->showing_own_html_ = false;
        if (self->events_.page_committed) self->events_.page_committed();
    }

    static void on_view_close(WebKitWebView*, gpointer data) { static_cast<GtkWebWindow*>(data)->close(); }

    // Destruction unrealizes the window before anyone hears of it, so its place is kept as it changes.
    static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
        auto* self = static_cast<GtkWebWindow*>(data);
        self->last_ = self->geometry();
        return FALSE;
    }

    // The pointers are cleared before the callback runs, so a callback that asks for uri() gets an
    // empty string and geometry() gives the last saved place.
    static void on_destroy(GtkWidget*, gpointer data) {
        auto* self = static_cast<GtkWebWindow*>(data);
        if (g_automation_target == self->view_) g_automation_target = nullptr;
        self->window_ = nullptr;
        self->view_ = nullptr;
        if (self->events_.destroyed) self->events_.destroyed();
    }

    WebWindowEvents events_;
    std::function<bool(const std::string&)> navigation_allowed_;
    bool showing_own_html_ = false;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    // Stays empty until the first configure event, delete event or close() saves a place.
    std::optional<Rect> last_;
};

}  // namespace

void init_web_engine(const WebEngineOptions& options) {
    // Static because the automation-started handler keeps a pointer to it long after this call
    // returns.
    static WebEngineOptions kept;
    kept = options;
    WebKitWebsiteDataManager* manager =
        webkit_website_data_manager_new("base-data-directory", options.data_dir.c_str(),
                                        "base-cache-directory", options.cache_dir.c_str(), nullptr);
    g_context = new_tuned_web_context(manager, app_web_tuning());
    // The context keeps its own reference to the manager.
    g_object_unref(manager);
    if (options.automation) {
        webkit_web_context_set_automation_allowed(g_context, TRUE);
        g_signal_connect(g_context, "automation-started", G_CALLBACK(on_automation_started), &kept);
    }
}

// Gives the part of each monitor that panels leave free, in coordinates shared by the whole
// desktop: a monitor to the right of a 1920-wide one typically starts at x = 1920. Without a
// display the list is empty.
std::vector<Rect> monitor_workareas() {
    std::vector<Rect> areas;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return areas;
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
        GdkRectangle area;
        gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
        areas.push_back({area.x, area.y, area.width, area.height});
    }
    return areas;
}

// The signal handlers hold a plain pointer to the window object, so dropping the last shared_ptr
// also destroys a GTK window that is still open.
std::shared_ptr<WebWindow> WebWindow::create(const WebWindowOptions& options, WebWindowEvents events) {
    return std::make_shared<GtkWebWindow>(options, std::move(events));
}

}  // namespace corvane::platform

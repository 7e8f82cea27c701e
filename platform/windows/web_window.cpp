/*
 * Shows a web page in a native top-level window through WebView2, whose parts arrive
 * asynchronously. WebWindow::create() makes the window at once, then start() asks for the shared
 * environment, the environment for a controller, and attach() takes the view from the controller,
 * hooks up the events and runs the load that was waiting. Page events travel back through the
 * callbacks in WebWindowEvents. The globals and reference counts have no locks, so all of this
 * belongs on one thread, the one that called init_web_engine() before the first window was
 * created.
 */
#include "platform/web_window.hpp"

#include <functional>

#include "platform/windows/webview2.hpp"
#include "platform/windows/win.hpp"

namespace corvane::platform {
namespace {

namespace wv = webview2;

WebEngineOptions g_engine;
wv::ICoreWebView2Environment* g_environment = nullptr;
// Requests made while the environment is still being created; emptied when creation ends, well or
// badly.
std::vector<std::function<void(wv::ICoreWebView2Environment*, HRESULT)>> g_waiting_for_environment;

// A COM handler whose Invoke calls fn; WebView2 holds it by reference count.
template <class Interface, class... Args>
class Callback final : public Interface {
  public:
    // A new handler starts with one reference, owned by its creator, who must call Release() after
    // handing it over.
    explicit Callback(std::function<HRESULT(Args...)> fn) : fn_(std::move(fn)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (id != IID_IUnknown) return E_NOINTERFACE;
        AddRef();
        *out = static_cast<IUnknown*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return fn_(args...); }

  private:
    std::function<HRESULT(Args...)> fn_;
    // A plain counter, not an atomic one: the handlers are used within a single-threaded
    // apartment.
    ULONG references_ = 1;
};

template <class... Args, class F>
auto* callback(F fn) {
    return new Callback<wv::Handler<Args...>, Args...>(std::function<HRESULT(Args...)>(std::move(fn)));
}

// Strings returned by WebView2 belong to the caller and are freed with CoTaskMemFree; this takes
// over that duty. Null gives an empty string.
std::string take_text(LPWSTR text) {
    std::string out = text ? win::narrow(text) : std::string();
    if (text) ::CoTaskMemFree(text);
    return out;
}

// The environment is made once, for the first window, and shared by every later one.
void with_environment(std::function<void(wv::ICoreWebView2Environment*, HRESULT)> use) {
    if (g_environment) return use(g_environment, S_OK);
    g_waiting_for_environment.push_back(std::move(use));
    // Only the first request starts the creation. If three windows ask before it ends, the second
    // and third just queue, and finish() serves all three.
    if (g_waiting_for_environment.size() > 1) return;
    auto finish = [](wv::ICoreWebView2Environment* environment, HRESULT result) {
        if (environment) {
            // The environment is only lent for the duration of the callback, so keeping it needs a
            // reference of our own.
            environment->AddRef();
            g_environment = environment;
        }
        // The list is emptied before the calls, so a callback may ask again without disturbing the
        // loop. After a failure g_environment is still null and the list empty, so the next
        // request starts a new attempt.
        for (auto& waiting : std::exchange(g_waiting_for_environment, {})) waiting(environment, result);
    };
    HMODULE loader = ::LoadLibraryW(L"WebView2Loader.dll");
    auto create = loader ? reinterpret_cast<wv::CreateEnvironmentWithOptions>(reinterpret_cast<void*>(
                               ::GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")))
                         : nullptr;
    if (!create) return finish(nullptr, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
    const std::wstring data = g_engine.data_dir.wstring();
    auto* handler = callback<HRESULT, wv::ICoreWebView2Environment*>(
        [finish](HRESULT result, wv::ICoreWebView2Environment* environment) {
            finish(SUCCEEDED(result) ? environment : nullptr, result);
            return S_OK;
        });
    const HRESULT started = create(nullptr, data.c_str(), nullptr, handler);
    handler->Release();
    // Tells the waiting requests when the creation could not even begin; otherwise they would stay
    // queued and block later attempts.
    if (FAILED(started)) finish(nullptr, started);
}

// The bridge goes only into the top frame of pages whose address matches one of the patterns
// ("scheme://host/*"), with its post function in scope; the web view hears only the top frame.
std::string guarded_bridge(const std::string& bridge, const std::vector<std::string>& patterns) {
    std::string origins = "[";
    for (const auto& pattern : patterns) {
        std::string prefix = pattern.ends_with("*") ? pattern.substr(0, pattern.size() - 1) : pattern;
        std::string quoted;
        for (char c : prefix) {
            // Backslashes and quotes are escaped, as the prefix becomes a JavaScript string
            // literal.
            if (c == '\\' || c == '"') quoted += '\\';
            quoted += c;
        }
        origins += (origins.size() > 1 ? ",\"" : "\"") + quoted + "\"";
    }
    origins += "]";
    // The compared address holds no port, query or fragment, so a pattern that names a port
    // matches no page.
    return "if (window === window.top && " + origins +
           ".some((p) => (location.protocol + '//' + location.hostname + location.pathname).startsWith(p))) "
           "{\n"
           "  const corvanePost = (text) => window.chrome.webview.postMessage(text);\n" +
           bridge + "\n}\n";
}

constexpr wchar_t kWindowClass[] = L"CorvaneWebWindow";

class WebView2Window final : public WebWindow, public std::enable_shared_from_this<WebView2Window> {
  public:
    WebView2Window(const WebWindowOptions& options, WebWindowEvents events)
        : events_(std::move(events)), options_(options) {
        // Called for each window; once the class exists, registering it again fails and changes
        // nothing, so the result is not looked at.
        register_class();
        // The options give the size of the client area, the system wants that of the whole frame.
        // If the borders take 8 on each side, width 800 gives left -8 and right 808, so 816 is
        // passed.
        RECT frame{0, 0, options.width, options.height};
        ::AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
        window_ =
            ::CreateWindowExW(0, kWindowClass, win::widen(options.title).c_str(), WS_OVERLAPPEDWINDOW,
                              CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    }

    ~WebView2Window() override {
        // DestroyWindow sends WM_DESTROY before it returns, so the view is released and
        // events_.destroyed called from within. The release_view() below then finds nothing left,
        // unless a controller was attached after the window had gone.
        if (window_) ::DestroyWindow(window_);
        release_view();
    }

    // Starts the web view once the window can be found again through its shared pointer.
    void start() {
        if (!window_) return;
        // The callbacks hold a weak pointer because the owner may drop the window while WebView2
        // is still starting; they then do nothing.
        std::weak_ptr<WebView2Window> weak = weak_from_this();
        with_environment([weak](wv::ICoreWebView2Environment* environment, HRESULT) {
            auto self = weak.lock();
            // Without an environment the window stays open but empty, and a requested load stays
            // in pending_.
            if (!self || !self->window_ || !environment) return;
            auto* handler = callback<HRESULT, wv::ICoreWebView2Controller*>(
                [weak](HRESULT result, wv::ICoreWebView2Controller* controller) {
                    if (auto self = weak.lock(); self && SUCCEEDED(result) && controller)
                        self->attach(controller);
                    return S_OK;
                });
            environment->CreateCoreWebView2Controller(self->window_, handler);
            handler->Release();
        });
    }

    void show() override {
        if (window_) ::ShowWindow(window_, SW_SHOWNORMAL);
    }
    void load_uri(const std::string& uri) override {
        // Kept as a function until the view exists. A second load before that replaces the first,
        // so only the latest is shown.
        pending_ = [uri](wv::ICoreWebView2* view) { view->Navigate(win::widen(uri).c_str()); };
        run_pending();
    }
    void load_html(const std::string& html) override {
        pending_ = [this, html](wv::ICoreWebView2* view) {
            // Set before the call, since NavigateToString raises NavigationStarting as well and
            // the handler in attach() would otherwise ask the address filter about it.
            own_navigation_ = true;
            view->NavigateToString(win::widen(html).c_str());
        };
        run_pending();
    }
    void eval(const std::string& script) override {
        // Not queued: a script given before the view exists is dropped.
        if (view_) view_->ExecuteScript(win::widen(script).c_str(), nullptr);
    }
    std::string uri() const override {
        LPWSTR source = nullptr;
        if (!view_ || FAILED(view_->get_Source(&source))) return "";
        return take_text(source);
    }
    bool focus() override {
        if (!window_) return false;
        ::SetForegroundWindow(window_);
        if (controller_) controller_->MoveFocus(wv::MOVE_FOCUS_REASON_PROGRAMMATIC);
        return true;
    }
    void close() override {
        if (window_) ::DestroyWindow(window_);
    }
    // After the window is gone this is where it last was, so it can still be remembered.
    std::optional<Rect> geometry() const override {
        if (!window_) return last_;
        RECT frame{}, client{};
        ::GetWindowRect(window_, &frame);
        ::GetClientRect(window_, &client);
        // Position of the outer frame, size of the client area: the same measures that move() and
        // resize() take, so a remembered rectangle can be given back to them unchanged.
        return Rect{frame.left, frame.top, client.right - client.left, client.bottom - client.top};
    }
    void move(int x, int y) override {
        if (window_) ::SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void resize(int width, int height) override {
        if (!window_) return;
        RECT frame{0, 0, width, height};
        ::AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
        ::SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void* native_window() override { return window_; }

  private:
    static void register_class() {
        WNDCLASSEXW type{};
        type.cbSize = sizeof(type);
        type.lpfnWndProc = window_proc;
        type.hInstance = ::GetModuleHandleW(nullptr);
        type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        type.lpszClassName = kWindowClass;
        ::RegisterClassExW(&type);
    }

    // Order matters: the handlers are in place before run_pending() starts the first load, so that
    // load already passes the navigation check. The handlers capture a plain this and are removed
    // in release_view().
    void attach(wv::ICoreWebView2Controller* controller) {
        controller->AddRef();
        controller_ = controller;
        // get_CoreWebView2 hands out a counted reference, released in release_view(). On failure
        // the controller is closed too, leaving a window without a view.
        if (FAILED(controller_->get_CoreWebView2(&view_)) || !view_) return release_view();
        fit_to_window();

        if (!options_.bridge_script.empty()) {
            const auto script =
                win::widen(guarded_bridge(options_.bridge_script, options_.script_url_patterns));
            view_->AddScriptToExecuteOnDocumentCreated(script.c_str(), nullptr);
            subscribe(&wv::ICoreWebView2::add_WebMessageReceived,
                      callback<wv::ICoreWebView2*, wv::ICoreWebView2WebMessageReceivedEventArgs*>(
                          [this](wv::ICoreWebView2*, wv::ICoreWebView2WebMessageReceivedEventArgs* args) {
                              LPWSTR text = nullptr;
                              // TryGetWebMessageAsString fails for a message that is not a string;
                              // such messages are ignored.
                              if (!events_.message || FAILED(args->TryGetWebMessageAsString(&text)))
                                  return S_OK;
                              LPWSTR source = nullptr;
                              args->get_Source(&source);
                              events_.message(take_text(text), take_text(source));
                              return S_OK;
                          }),
                      tokens_[0]);
        }
        // A main-frame document from an address not allowed is refused before anything of it is
        // shown; new windows are refused. Frames (video players) load freely.
        subscribe(&wv::ICoreWebView2::add_NavigationStarting,
                  callback<wv::ICoreWebView2*, wv::ICoreWebView2NavigationStartingEventArgs*>(
                      [this](wv::ICoreWebView2*, wv::ICoreWebView2NavigationStartingEventArgs* args) {
                          LPWSTR uri = nullptr;
                          args->get_Uri(&uri);
                          // Taken before the early return below, so the string is freed on both
                          // paths.
                          const std::string address = take_text(uri);
                          // The page this window loads itself is let through whatever it is called.
                          if (std::exchange(own_navigation_, false)) return S_OK;
                          if (!allowed(address)) args->put_Cancel(TRUE);
                          return S_OK;
                      }),
                  tokens_[1]);
        subscribe(&wv::ICoreWebView2::add_NewWindowRequested,
                  callback<wv::ICoreWebView2*, wv::ICoreWebView2NewWindowRequestedEventArgs*>(
                      [](wv::ICoreWebView2*, wv::ICoreWebView2NewWindowRequestedEventArgs* args) {
                          // Marked as handled with no window supplied, the request makes WebView2
                          // open none of its own.
                          args->put_Handled(TRUE);
                          return S_OK;
                      }),
                  tokens_[2]);
        subscribe(&wv::ICoreWebView2::add_ContentLoading,
                  callback<wv::ICoreWebView2*, wv::ICoreWebView2ContentLoadingEventArgs*>(
                      [this](wv::ICoreWebView2*, wv::ICoreWebView2ContentLoadingEventArgs*) {
                          if (events_.page_committed) events_.page_committed();
                          return S_OK;
                      }),
                  tokens_[3]);
        run_pending();
    }

    // The view holds its own reference to each handler.
    template <class Add, class Handler>
    void subscribe(Add add, Handler* handler, wv::EventToken& token) {
        (view_->*add)(handler, &token);
        handler->Release();
    }

    bool allowed(const std::string& uri) const {
        // Without a filter every address is allowed.
        return !options_.navigation_allowed || options_.navigation_allowed(uri);
    }

    void run_pending() {
        // pending_ is emptied before the call, so each load runs once.
        if (view_ && pending_) std::exchange(pending_, nullptr)(view_);
    }

    void fit_to_window() {
        if (!controller_ || !window_) return;
        RECT client{};
        ::GetClientRect(window_, &client);
        controller_->put_Bounds(client);
    }

    // May be called repeatedly, as each pointer is cleared once released. The handlers go first,
    // then the view, and the controller is closed last.
    void release_view() {
        if (view_) {
            view_->remove_WebMessageReceived(tokens_[0]);
            view_->remove_NavigationStarting(tokens_[1]);
            view_->remove_NewWindowRequested(tokens_[2]);
            view_->remove_ContentLoading(tokens_[3]);
            view_->Release();
            view_ = nullptr;
        }
        if (controller_) {
            controller_->Close();
            controller_->Release();
            controller_ = nullptr;
        }
    }

    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<WebView2Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
        switch (message) {
            case WM_SIZE:
                self->fit_to_window();
                self->last_ = self->geometry();
                break;
            case WM_MOVE:
                // WebView2 places its own popups by screen position and must be told when the
                // parent window moves.
                if (self->controller_) self->controller_->NotifyParentWindowPositionChanged();
                self->last_ = self->geometry();
                break;
            // The geometry is read while window_ is still valid. Clearing the stored pointer and
            // window_ makes later messages and method calls harmless no-ops on the window.
            // events_.destroyed comes last because it may drop the last shared pointer; self is
            // not used after it.
            case WM_DESTROY:
                self->last_ = self->geometry();
                self->release_view();
                ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
                self->window_ = nullptr;
                if (self->events_.destroyed) self->events_.destroyed();
                return 0;
        }
        return ::DefWindowProcW(window, message, wparam, lparam);
    }

    WebWindowEvents events_;
    WebWindowOptions options_;
    HWND window_ = nullptr;
    wv::ICoreWebView2Controller* controller_ = nullptr;
    wv::ICoreWebView2* view_ = nullptr;
    wv::EventToken tokens_[4]{};
    std::function<void(wv::ICoreWebView2*)> pending_;
    // True from load_html() until the next NavigationStarting, which clears it, so it excuses a
    // single navigation.
    bool own_navigation_ = false;
    std::optional<Rect> last_;
};

}  // namespace

void init_web_engine(const WebEngineOptions& options) {
    // Must happen before the first window: with_environment() reads the data folder from here when
    // it creates the environment.
    g_engine = options;
    // WebView2 runs its COM objects in the main thread's single-threaded apartment.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

std::vector<Rect> monitor_workareas() {
    std::vector<Rect> areas;
    ::EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
            MONITORINFO info{};
            info.cbSize = sizeof(info);
            if (::GetMonitorInfoW(monitor, &info)) {
                const RECT& work = info.rcWork;
                // Corners become origin and size. A monitor left of the main one with left -1920
                // and right 0 gives x -1920 and width 1920.
                reinterpret_cast<std::vector<Rect>*>(data)->push_back(
                    {work.left, work.top, work.right - work.left, work.bottom - work.top});
            }
            // TRUE continues the enumeration, so a monitor whose details cannot be read is merely
            // left out.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&areas));
    return areas;
}

std::shared_ptr<WebWindow> WebWindow::create(const WebWindowOptions& options, WebWindowEvents events) {
    auto window = std::make_shared<WebView2Window>(options, std::move(events));
    // Separate from the constructor because weak_from_this() is empty until a shared pointer owns
    // the object. The result is non-null even if the native window could not be created; the
    // methods test window_ for that.
    window->start();
    return window;
}

}  // namespace corvane::platform

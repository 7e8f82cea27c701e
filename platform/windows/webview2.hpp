/*
 * Declares abstract classes whose virtual tables match the objects WebView2 hands out, so that a
 * call through them reaches the intended method. The way in is the function type at the end: the
 * loader's function reports an environment to a handler, the environment makes a controller, the
 * controller gives the view, and the view passes argument objects to the event handlers. The host
 * implements only Handler; the other interfaces are used through pointers it receives. Adding,
 * removing or reordering a virtual method shifts every one after it, without any compile error.
 */
#pragma once
// The part of the WebView2 COM interfaces this host uses, declared here from their public
// documentation (the SDK is not a dependency of this build). Each interface lists its methods in
// their published order, since that order is the vtable; methods this host never calls are kept
// as slots under their documented names so the later ones land where they belong. The loader,
// WebView2Loader.dll, is found at run time beside the executable.

#include <unknwn.h>

#include <cstdint>

namespace corvane::platform::webview2 {

// Filled in by an add_ method and passed by value to the matching remove_ method; the number means
// nothing to the host. Its size is part of the binary interface.
struct EventToken {
    std::int64_t value;
};

// The handler types below need these names before the interfaces are defined; pointers to
// incomplete types are enough.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Settings;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2ContentLoadingEventArgs;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;

// A handler interface: IUnknown plus one Invoke with the documented arguments.
template <class... Args>
struct Handler : IUnknown {
    // Must stay the first method after the three of IUnknown, place 3 counting from 0. A virtual
    // destructor declared here would take up table space and move it. Aliases with equal arguments
    // are one and the same type, as with the two script handlers below.
    virtual HRESULT STDMETHODCALLTYPE Invoke(Args... args) = 0;
};

using EnvironmentCompletedHandler = Handler<HRESULT, ICoreWebView2Environment*>;
using ControllerCompletedHandler = Handler<HRESULT, ICoreWebView2Controller*>;
using NavigationStartingHandler = Handler<ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;
using ContentLoadingHandler = Handler<ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*>;
using WebMessageReceivedHandler = Handler<ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>;
using NewWindowRequestedHandler = Handler<ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>;
using AddScriptCompletedHandler = Handler<HRESULT, LPCWSTR>;
using ExecuteScriptCompletedHandler = Handler<HRESULT, LPCWSTR>;

// Slots whose arguments this host never passes.
#define CORVANE_WEBVIEW2_SLOT(name) virtual HRESULT STDMETHODCALLTYPE name(void*, void*) = 0

struct ICoreWebView2Environment : IUnknown {
    // Returns before the controller exists; success only means that the handler will be told the
    // outcome. The parent is the window that the web view is placed in.
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND parent,
                                                                   ControllerCompletedHandler* handler) = 0;
    // A slot's position does not depend on its arguments, but the two pointers declared for it are
    // placeholders. Give it its documented signature before calling it.
    CORVANE_WEBVIEW2_SLOT(CreateWebResourceResponse);
    CORVANE_WEBVIEW2_SLOT(get_BrowserVersionString);
    CORVANE_WEBVIEW2_SLOT(add_NewBrowserVersionAvailable);
    CORVANE_WEBVIEW2_SLOT(remove_NewBrowserVersionAvailable);
};

// Passed to WebView2 as plain numbers, here 0, 1 and 2, so the order is fixed.
enum MoveFocusReason {
    MOVE_FOCUS_REASON_PROGRAMMATIC = 0,
    MOVE_FOCUS_REASON_NEXT,
    MOVE_FOCUS_REASON_PREVIOUS
};

// Ties the view to its parent window: placement, visibility, focus and lifetime. With IUnknown at
// places 0 to 2, get_IsVisible is 3, MoveFocus 12 and get_CoreWebView2 25; counting like this
// checks the table after an edit.
struct ICoreWebView2Controller : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
    // The rectangle is in client coordinates of the parent window and is passed by value. The view
    // does not follow the parent's size by itself, so the host sends new bounds on each resize.
    virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
    CORVANE_WEBVIEW2_SLOT(get_ZoomFactor);
    CORVANE_WEBVIEW2_SLOT(put_ZoomFactor);
    CORVANE_WEBVIEW2_SLOT(add_ZoomFactorChanged);
    CORVANE_WEBVIEW2_SLOT(remove_ZoomFactorChanged);
    CORVANE_WEBVIEW2_SLOT(SetBoundsAndZoomFactor);
    virtual HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) = 0;
    CORVANE_WEBVIEW2_SLOT(add_MoveFocusRequested);
    CORVANE_WEBVIEW2_SLOT(remove_MoveFocusRequested);
    CORVANE_WEBVIEW2_SLOT(add_GotFocus);
    CORVANE_WEBVIEW2_SLOT(remove_GotFocus);
    CORVANE_WEBVIEW2_SLOT(add_LostFocus);
    CORVANE_WEBVIEW2_SLOT(remove_LostFocus);
    CORVANE_WEBVIEW2_SLOT(add_AcceleratorKeyPressed);
    CORVANE_WEBVIEW2_SLOT(remove_AcceleratorKeyPressed);
    CORVANE_WEBVIEW2_SLOT(get_ParentWindow);
    CORVANE_WEBVIEW2_SLOT(put_ParentWindow);
    virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
    // Shuts the web view down whatever references remain, so it comes before the final Release()
    // and nothing but releasing should follow it.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    // The caller receives a reference of its own and must release it.
    virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) = 0;
};

// Obtained from get_Settings on the view. Each property is a pair, the getter first, and every
// flag is a four-byte BOOL, not a C++ bool.
struct ICoreWebView2Settings : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* allowed) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL allowed) = 0;
};

// The page itself: navigation, scripts, messages and events. Navigate is at place 5; the eight
// slot pairs from add_SourceChanged to remove_ProcessFailed fill places 11 to 26, which puts
// AddScriptToExecuteOnDocumentCreated at 27.
struct ICoreWebView2 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
    // The string is allocated for the caller, who frees it with CoTaskMemFree, as with the other
    // LPWSTR results in this header.
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) = 0;
    // The view takes its own reference to the handler, so the caller still has to release the one
    // it created.
    virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(NavigationStartingHandler* handler,
                                                             EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(ContentLoadingHandler* handler,
                                                         EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventToken token) = 0;
    CORVANE_WEBVIEW2_SLOT(add_SourceChanged);
    CORVANE_WEBVIEW2_SLOT(remove_SourceChanged);
    CORVANE_WEBVIEW2_SLOT(add_HistoryChanged);
    CORVANE_WEBVIEW2_SLOT(remove_HistoryChanged);
    CORVANE_WEBVIEW2_SLOT(add_NavigationCompleted);
    CORVANE_WEBVIEW2_SLOT(remove_NavigationCompleted);
    CORVANE_WEBVIEW2_SLOT(add_FrameNavigationStarting);
    CORVANE_WEBVIEW2_SLOT(remove_FrameNavigationStarting);
    CORVANE_WEBVIEW2_SLOT(add_FrameNavigationCompleted);
    CORVANE_WEBVIEW2_SLOT(remove_FrameNavigationCompleted);
    CORVANE_WEBVIEW2_SLOT(add_ScriptDialogOpening);
    CORVANE_WEBVIEW2_SLOT(remove_ScriptDialogOpening);
    CORVANE_WEBVIEW2_SLOT(add_PermissionRequested);
    CORVANE_WEBVIEW2_SLOT(remove_PermissionRequested);
    CORVANE_WEBVIEW2_SLOT(add_ProcessFailed);
    CORVANE_WEBVIEW2_SLOT(remove_ProcessFailed);
    // Applies to documents created later, those in frames included, so a script meant for the top
    // page must test for it itself. The handler may be null when the script's identifier is not
    // needed.
    virtual HRESULT STDMETHODCALLTYPE
    AddScriptToExecuteOnDocumentCreated(LPCWSTR script, AddScriptCompletedHandler* handler) = 0;
    CORVANE_WEBVIEW2_SLOT(RemoveScriptToExecuteOnDocumentCreated);
    // Runs once in the current top-level document, unlike the method above. A null handler
    // discards the result.
    virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                                    ExecuteScriptCompletedHandler* handler) = 0;
    CORVANE_WEBVIEW2_SLOT(CapturePreview);
    virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
    CORVANE_WEBVIEW2_SLOT(PostWebMessageAsJson);
    CORVANE_WEBVIEW2_SLOT(PostWebMessageAsString);
    virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(WebMessageReceivedHandler* handler,
                                                             EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken token) = 0;
    CORVANE_WEBVIEW2_SLOT(CallDevToolsProtocolMethod);
    CORVANE_WEBVIEW2_SLOT(get_BrowserProcessId);
    virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* can) = 0;
    CORVANE_WEBVIEW2_SLOT(get_CanGoForward);
    virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
    CORVANE_WEBVIEW2_SLOT(GoForward);
    CORVANE_WEBVIEW2_SLOT(GetDevToolsProtocolEventReceiver);
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(NewWindowRequestedHandler* handler,
                                                             EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken token) = 0;
};

// Argument objects are lent for the length of the Invoke call; a handler that wants to keep one
// needs AddRef().
struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) = 0;
    CORVANE_WEBVIEW2_SLOT(get_RequestHeaders);
    virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
    // Has to be called before Invoke returns, as the navigation goes ahead after that.
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
};

struct ICoreWebView2ContentLoadingEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* error_page) = 0;
};

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) = 0;
    // Fails when the page posted something other than a string, while get_WebMessageAsJson covers
    // any posted value.
    virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) = 0;
};

struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    CORVANE_WEBVIEW2_SLOT(put_NewWindow);
    CORVANE_WEBVIEW2_SLOT(get_NewWindow);
    // At place 6, after get_Uri at 3 and the two slots. TRUE tells WebView2 not to open its own
    // window for the request.
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

#undef CORVANE_WEBVIEW2_SLOT

// The loader's entry point.
using CreateEnvironmentWithOptions = HRESULT(STDMETHODCALLTYPE*)(LPCWSTR browser_folder,
                                                                 LPCWSTR user_data_folder, IUnknown* options,
                                                                 EnvironmentCompletedHandler* handler);

}  // namespace corvane::platform::webview2

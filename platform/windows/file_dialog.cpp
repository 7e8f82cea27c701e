/*
 * Shows the system's open dialog and hands the chosen paths to a callback as narrow strings.
 * show_open_dialog queues a task for the main thread; the task sets up COM, lets run_dialog
 * configure and show the dialog, and then calls the callback. An empty optional means cancelled or
 * failed.
 */
#include "platform/file_dialog.hpp"

#include <filesystem>

#include "platform/event_loop.hpp"
#include "platform/windows/win.hpp"

namespace corvane::platform {
namespace {

// Releases a COM interface when dropped.
template <class T>
struct Com {
    T* p = nullptr;
    ~Com() {
        if (p) p->Release();
    }
    T* operator->() const { return p; }
    // For filling an empty pointer only: a reference already held in p would be overwritten
    // without a release.
    T** out() { return &p; }
};

Com<IShellItem> item_for(const std::wstring& path) {
    Com<IShellItem> item;
    ::SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItem,
                                  reinterpret_cast<void**>(item.out()));
    return item;
}

// Gives nothing for an item without a file system path. The text belongs to the COM allocator, so
// it is copied before being freed.
std::optional<std::string> path_of(IShellItem* item) {
    wchar_t* path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return std::nullopt;
    std::string text = win::narrow(path);
    ::CoTaskMemFree(path);
    return text;
}

// A folder only sets where the dialog opens. Otherwise the path is split: "C:\Docs\a.txt" opens
// C:\Docs with "a.txt" filled in.
void preset(IFileOpenDialog* dialog, const std::string& default_path) {
    const std::filesystem::path path(win::widen(default_path));
    // With an error code, a path that cannot be examined counts as no folder instead of throwing.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        if (auto folder = item_for(path.wstring()); folder.p) dialog->SetFolder(folder.p);
        return;
    }
    if (auto folder = item_for(path.parent_path().wstring()); folder.p) dialog->SetFolder(folder.p);
    if (!path.filename().empty()) dialog->SetFileName(path.filename().wstring().c_str());
}

std::optional<std::vector<std::string>> run_dialog(HWND parent, const OpenDialogOptions& options) {
    Com<IFileOpenDialog> dialog;
    if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                  reinterpret_cast<void**>(dialog.out()))))
        return std::nullopt;
    FILEOPENDIALOGOPTIONS flags = 0;
    dialog->GetOptions(&flags);
    flags |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST;
    if (options.directory) flags |= FOS_PICKFOLDERS;
    if (options.multiple) flags |= FOS_ALLOWMULTISELECT;
    if (!options.directory) flags |= FOS_FILEMUSTEXIST;
    dialog->SetOptions(flags);
    if (options.title) dialog->SetTitle(win::widen(*options.title).c_str());

    // The specs below hold bare pointers into these strings, so both vectors must be complete
    // before specs is built and must outlive Show. The extensions "png" and "jpg" become
    // "*.png;*.jpg".
    std::vector<std::wstring> names, patterns;
    for (const auto& filter : options.filters) {
        std::wstring pattern;
        for (const auto& extension : filter.extensions) {
            if (!pattern.empty()) pattern += L";";
            pattern += extension == "*" ? L"*.*" : L"*." + win::widen(extension);
        }
        names.push_back(win::widen(filter.name));
        patterns.push_back(pattern);
    }
    std::vector<COMDLG_FILTERSPEC> specs;
    for (std::size_t i = 0; i < names.size(); ++i) specs.push_back({names[i].c_str(), patterns[i].c_str()});
    if (!options.directory && !specs.empty())
        dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
    if (options.default_path) preset(dialog.p, *options.default_path);

    if (FAILED(dialog->Show(parent))) return std::nullopt;  // cancelled, or the dialog failed
    Com<IShellItemArray> chosen;
    if (FAILED(dialog->GetResults(chosen.out()))) return std::nullopt;
    DWORD count = 0;
    chosen->GetCount(&count);
    std::vector<std::string> paths;
    for (DWORD i = 0; i < count; ++i) {
        Com<IShellItem> item;
        if (FAILED(chosen->GetItemAt(i, item.out()))) continue;
        if (auto path = path_of(item.p)) paths.push_back(std::move(*path));
    }
    return paths;
}

}  // namespace

// The dialog is modal with its own message loop; it is shown from a posted task so that the caller
// returns first, as it does on every system.
void show_open_dialog(void* parent, const OpenDialogOptions& options,
                      std::function<void(std::optional<std::vector<std::string>>)> done) {
    // options is captured by copy, as the caller's reference may be gone when the task runs.
    post_to_main([parent, options, done = std::move(done)] {
        const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        auto chosen = run_dialog(static_cast<HWND>(parent), options);
        // Every successful CoInitializeEx needs its own CoUninitialize, even if COM was already
        // set up on this thread; a failed one must have none. run_dialog has released its
        // interfaces by now.
        if (SUCCEEDED(com)) ::CoUninitialize();
        done(std::move(chosen));
    });
}

}  // namespace corvane::platform

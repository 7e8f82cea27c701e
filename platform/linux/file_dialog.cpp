/*
 * Shows GTK's native file or folder chooser and hands the outcome to a callback. The call returns
 * as soon as the dialog is shown; the answer comes later through the "response" signal, so the
 * callback waits in a heap-allocated DialogRun that the handler takes over and frees. An accepted
 * dialog yields the chosen paths, any other response yields nullopt.
 */
#include "platform/file_dialog.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>

namespace corvane::platform {
namespace {

struct DialogRun {
    std::function<void(std::optional<std::vector<std::string>>)> done;
};

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const auto& filter : filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (const auto& extension : filter.extensions) {
            // "png" becomes "*.png". A lone "*" is kept, since "*.*" would hide names without a
            // dot.
            const std::string pattern = extension == "*" ? "*" : "*." + extension;
            gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
        }
        // The chooser takes over the new filter's floating reference, so there is no unref here.
        gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
}

void preset_path(GtkFileChooser* chooser, const std::string& path) {
    // The error_code overloads turn an unreadable path into false instead of an exception.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
    } else if (std::filesystem::exists(path, error)) {
        gtk_file_chooser_set_filename(chooser, path.c_str());
    } else if (auto parent = std::filesystem::path(path).parent_path();
               std::filesystem::is_directory(parent, error)) {
        // For a missing /data/new.txt the dialog opens in /data; if that is missing too, GTK keeps
        // its default folder.
        gtk_file_chooser_set_current_folder(chooser, parent.c_str());
    }
}

}  // namespace

void show_open_dialog(void* parent, const OpenDialogOptions& options,
                      std::function<void(std::optional<std::vector<std::string>>)> done) {
    const GtkFileChooserAction action =
        options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    const char* title =
        options.title ? options.title->c_str() : (options.directory ? "Select Folder" : "Open File");
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title, parent ? GTK_WINDOW(parent) : nullptr, action, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, options.multiple);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    add_filters(chooser, options.filters);
    if (options.default_path) preset_path(chooser, *options.default_path);

    // The signal handler outlives this call, so it gets its own callback and nothing that refers
    // to options.
    auto* run = new DialogRun{std::move(done)};
    g_signal_connect(dialog, "response",
                     G_CALLBACK(+[](GtkNativeDialog* native, gint response, gpointer data) {
                         // Ownership returns here, so the callback is freed on every way out.
                         std::unique_ptr<DialogRun> run(static_cast<DialogRun*>(data));
                         std::optional<std::vector<std::string>> chosen;
                         if (response == GTK_RESPONSE_ACCEPT) {
                             chosen.emplace();
                             GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
                             for (GSList* item = files; item; item = item->next) {
                                 chosen->emplace_back(static_cast<char*>(item->data));
                                 // The names and the list nodes are separate allocations, and both
                                 // belong to the caller.
                                 g_free(item->data);
                             }
                             g_slist_free(files);
                         }
                         run->done(std::move(chosen));
                         // Drops the reference from gtk_file_chooser_native_new, after the last
                         // use of the dialog.
                         g_object_unref(native);
                     }),
                     run);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace corvane::platform

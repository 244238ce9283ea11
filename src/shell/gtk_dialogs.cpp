// The dialog service on GTK: open and save choosers and message boxes, each
// answered once when the user closes it.
#include "shell/gtk_host_parts.h"

#include <filesystem>

#include "base/path_codec.h"

namespace bm {

namespace {

// What the response handler needs after open, save or message has returned. Each of them allocates
// one per dialog, and on_dialog_response deletes it.
struct DialogJob {
  ServiceDone done;
  bool multiple = false;
  bool message = false;
};

void on_dialog_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* job = static_cast<DialogJob*>(data);
  // Null stands for a chooser that was cancelled or closed, and also for an accepted one that
  // yields no local file name.
  Reply reply = Reply::ok(nullptr);
  if (job->message) {
    reply = Reply::ok(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
  } else if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    bm::Json paths = bm::Json::array();
    for (GSList* f = files; f != nullptr; f = f->next) {
      // The list and its strings both belong to the caller, so each name is freed once encoded and
      // the list after the loop.
      paths.push_back(encode_path(static_cast<char*>(f->data)));
      g_free(f->data);
    }
    g_slist_free(files);
    // With `multiple` set, even a single pick is answered as an array of one; otherwise it is the
    // bare path.
    if (!paths.empty()) reply = Reply::ok(job->multiple ? paths : paths.front());
  }
  // The job is gone after this response, so the dialog is destroyed at once and cannot respond a
  // second time with a dangling pointer.
  job->done(std::move(reply));
  delete job;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

// Returns as soon as the dialog is shown; the answer comes later through `done`. An unknown window
// label leaves the dialog without a parent rather than failing.
void GtkHost::open(const std::string& window, const FileDialogOptions& o, ServiceDone done) {
  Window* parent = impl_->find(window);
  GtkFileChooserAction action =
      o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkWidget* d = gtk_file_chooser_dialog_new(o.title.empty() ? nullptr : o.title.c_str(),
                                             parent ? parent->window : nullptr, action, "_Cancel",
                                             GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(d), o.multiple);
  // Taken as a folder here, unlike in save(), where the path may also end in a file name.
  if (!o.default_path.empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), o.default_path.c_str());
  for (const auto& f : o.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    // The extension "png" becomes the pattern "*.png", which is why extensions are given without
    // the dot.
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(d), filter);
  }
  auto* job = new DialogJob{std::move(done), o.multiple, false};
  g_signal_connect(d, "response", G_CALLBACK(on_dialog_response), job);
  gtk_widget_show(d);
}

void GtkHost::save(const std::string& window, const FileDialogOptions& o, ServiceDone done) {
  Window* parent = impl_->find(window);
  GtkWidget* d = gtk_file_chooser_dialog_new(o.title.empty() ? nullptr : o.title.c_str(),
                                             parent ? parent->window : nullptr,
                                             GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                             GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  // GTK asks about an existing file before it sends the accept response, so a path answered here
  // has already been confirmed.
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(d), TRUE);
  if (!o.default_path.empty()) {
    std::filesystem::path p(o.default_path);
    // An existing directory only sets where the chooser starts. Otherwise "/tmp/a.txt" is split
    // into the folder "/tmp" and the suggested name "a.txt", and a bare "a.txt" sets just the
    // name.
    if (std::filesystem::is_directory(p)) {
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), p.c_str());
    } else {
      if (p.has_parent_path()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), p.parent_path().c_str());
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(d), p.filename().c_str());
    }
  }
  auto* job = new DialogJob{std::move(done), false, false};
  g_signal_connect(d, "response", G_CALLBACK(on_dialog_response), job);
  gtk_widget_show(d);
}

void GtkHost::message(const std::string& window, const MessageOptions& o, ServiceDone done) {
  Window* parent = impl_->find(window);
  // Any kind other than "error" or "warning", an empty one included, shows as information.
  GtkMessageType type = o.kind == "error" ? GTK_MESSAGE_ERROR
                        : o.kind == "warning" ? GTK_MESSAGE_WARNING
                                              : GTK_MESSAGE_INFO;
  // The text goes through "%s" so that a percent sign in it is not read as a format.
  GtkWidget* d = gtk_message_dialog_new(parent ? parent->window : nullptr, GTK_DIALOG_MODAL, type,
                                        GTK_BUTTONS_NONE, "%s", o.message.c_str());
  if (!o.title.empty()) gtk_window_set_title(GTK_WINDOW(d), o.title.c_str());
  // Without this button, closing the box is the way to answer false.
  if (!o.cancel_label.empty()) gtk_dialog_add_button(GTK_DIALOG(d), o.cancel_label.c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(d), o.ok_label.empty() ? "OK" : o.ok_label.c_str(), GTK_RESPONSE_OK);
  auto* job = new DialogJob{std::move(done), false, true};
  g_signal_connect(d, "response", G_CALLBACK(on_dialog_response), job);
  gtk_widget_show(d);
}

}  // namespace bm

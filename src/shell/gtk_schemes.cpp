// The schemes the web views load from: the application's pages from the
// asset table, local files (ranges answered 206) and board images.
#include "shell/gtk_host_parts.h"

#include "base/path_codec.h"
#include "base/paths.h"
#include "shell/local_files.h"
#include "shell/pages.h"

namespace bm {

namespace {

// The path of a scheme URI as written, escapes and all
// ("bmfile://localhost/a%20b?x" → "/a%20b").
std::string raw_uri_path(const char* uri) {
  std::string_view u(uri == nullptr ? "" : uri);
  auto host = u.find("://");
  if (host == std::string_view::npos) return "/";
  auto slash = u.find('/', host + 3);
  if (slash == std::string_view::npos) return "/";
  // In the example the slash is at 18 and the '?' at 24, so 6 characters are taken. With neither
  // '?' nor '#' the count is npos minus 18, which substr cuts to the end of the text.
  return std::string(u.substr(slash, u.find_first_of("?#", slash) - slash));
}

// The path of a scheme URI ("bmfile://localhost/a%20b" → "/a b").
std::string uri_path(const char* uri) {
  std::string raw = raw_uri_path(uri);
  // Unescaping comes after the query is cut off, so an escaped %3F stays part of the name. A
  // broken escape or %00 gives null, and the path is then used as written.
  char* decoded = g_uri_unescape_string(raw.c_str(), nullptr);
  if (decoded == nullptr) return raw;
  std::string out(decoded);
  g_free(decoded);
  return out;
}

std::string uri_query(const char* uri) {
  std::string_view u(uri == nullptr ? "" : uri);
  auto q = u.find('?');
  if (q == std::string_view::npos) return {};
  // Stops before a '#': "?w=2#t" gives "w=2". Without one, the count is huge and substr cuts it to
  // the end of the text.
  return std::string(u.substr(q + 1, u.find('#', q) - q - 1));
}

// All of an answer but its body; finish_request turns it into WebKit's response.
struct SchemeAnswer {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Every answer ends here, once per request. The response holds its own reference to the stream, so
// callers release theirs afterwards; `length` must match what the stream yields.
void finish_request(WebKitURISchemeRequest* request, GInputStream* stream, gint64 length,
                    const SchemeAnswer& a) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, a.status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, a.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  // An answer's own header takes the place of the default (never "*, *").
  for (const auto& [k, v] : a.headers) soup_message_headers_replace(headers, k.c_str(), v.c_str());
  // The response takes ownership of the headers, so they are not freed here.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void finish_with_bytes(WebKitURISchemeRequest* request, std::string body, const SchemeAnswer& a) {
  // WebKit may still read the stream after this function returns, so the body moves to the heap
  // and is deleted when the last reference to the bytes goes.
  auto* copy = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(copy->data(), copy->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, copy);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  finish_request(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)), a);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

std::string request_header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (headers == nullptr) return {};
  const char* v = soup_message_headers_get_one(headers, name);
  return v == nullptr ? std::string() : std::string(v);
}

}  // namespace

// Must run before the first window opens, as open builds each view on this context. The handlers
// get `this` as a bare pointer, so Impl must outlive their use.
void GtkHost::Impl::make_context() {
  auto data = app_data_dir() / "webview";
  auto cache = app_cache_dir() / "webview";
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {kPageScheme, kFileScheme, kBoardImageScheme}) {
    // Secure keeps these schemes from being blocked as mixed content; CORS-enabled lets a page of
    // one scheme fetch from another.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  webkit_web_context_register_uri_scheme(context, kPageScheme, &Impl::on_page_request, this, nullptr);
  webkit_web_context_register_uri_scheme(context, kFileScheme, &Impl::on_file_request, this, nullptr);
  webkit_web_context_register_uri_scheme(context, kBoardImageScheme, &Impl::on_board_request, this,
                                         nullptr);
}

void GtkHost::Impl::on_page_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  std::string path = uri_path(webkit_uri_scheme_request_get_uri(request));
  trace_start_step("asked " + path);
  PageAnswer page = answer_page_request(*self->core.context().assets, path);
  SchemeAnswer a{page.status, page.content_type, {{"Content-Security-Policy", self->page_policy}}};
  finish_with_bytes(request, std::move(page.body), a);
}

void GtkHost::Impl::on_file_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  std::string path = decode_path(uri_path(webkit_uri_scheme_request_get_uri(request)));
  // The status picks how the content is sent: an empty body for 404 and 416, a stream for 200, and
  // for the rest a block read by a worker.
  FileAnswer f = answer_file_request(path, request_header(request, "Range"));
  SchemeAnswer a{f.status, f.content_type,
                 {{"Accept-Ranges", "bytes"}, {"Content-Security-Policy", local_file_policy()}}};
  if (!f.content_range.empty()) a.headers.emplace_back("Content-Range", f.content_range);
  if (f.status == 404 || f.status == 416) {
    finish_with_bytes(request, {}, a);
    return;
  }
  if (f.status == 200) {
    // A whole file is streamed, so a big one does not have to fit in memory.
    GFile* file = g_file_new_for_path(path.c_str());
    GFileInputStream* stream = g_file_read(file, nullptr, nullptr);
    g_object_unref(file);
    // The file can vanish or prove unreadable although the answer said 200.
    if (stream == nullptr) {
      finish_with_bytes(request, {}, {404, "text/plain", {}});
      return;
    }
    finish_request(request, G_INPUT_STREAM(stream), static_cast<gint64>(f.total), a);
    g_object_unref(stream);
    return;
  }
  // A range is read off the main thread and answered back on it.
  g_object_ref(request);
  // The extra reference taken above keeps the request alive until the main thread has answered it;
  // path and answer are copied because this function may have returned by then.
  self->core.runtime().spawn_blocking([self, request, path, f, a] {
    auto bytes = read_file_range(path, f.range);
    self->core.run_on_main([request, bytes, a] {
      // Nothing has been sent yet, so a failed read can still turn the answer into 404.
      if (bytes) {
        finish_with_bytes(request, *bytes, a);
      } else {
        finish_with_bytes(request, {}, {404, "text/plain", {}});
      }
      g_object_unref(request);
    });
  });
}

void GtkHost::Impl::on_board_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The answer may come after this function has returned, so the request is held until the inner
  // callback releases it. That callback must run exactly once: without it the request leaks, and a
  // second run would answer it twice.
  g_object_ref(request);
  // Board picture addresses are plain numbers: an escape is no part of one.
  self->core.serve_scheme(kBoardImageScheme, {raw_uri_path(uri), uri_query(uri)},
                          [self, request](SchemeResponse r) {
                            // The answer may arrive on another thread, and WebKit's objects belong
                            // to the main one.
                            self->core.run_on_main([request, r] {
                              finish_with_bytes(request, r.body, {r.status, r.content_type, r.headers});
                              g_object_unref(request);
                            });
                          });
}

}  // namespace bm

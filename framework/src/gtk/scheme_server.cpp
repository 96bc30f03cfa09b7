/*
 * Answers requests for a custom URI scheme with a handler that runs off the main thread.
 * on_request copies the request's data into a Job, answer_in_thread runs the handler on a GTask
 * worker, and finish_on_main passes the result or the error to WebKit and deletes the Job. The Job
 * needs no lock, since these steps follow one another and do not overlap.
 */
#include "gtk/scheme_server.hpp"

#include <exception>
#include <expected>

namespace framework::gtk {

namespace {

void fail(WebKitURISchemeRequest* request, const std::string& message) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, message.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void finish(WebKitURISchemeRequest* request, SchemeResponse response) {
    // Moved to the heap so that GBytes can wrap the data without a copy. The stream may be read
    // after this function returns, so the body is deleted only with the last reference to the
    // bytes.
    auto* body = new AssetBytes(std::move(response.body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer data) { delete static_cast<AssetBytes*>(data); },
        body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* reply =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(reply, response.status, nullptr);
    if (!response.content_type.empty())
        webkit_uri_scheme_response_set_content_type(reply, response.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The MIME type above is what WebKit uses; the header is what the page reads.
    if (!response.content_type.empty())
        soup_message_headers_replace(headers, "Content-Type", response.content_type.c_str());
    for (const auto& [name, value] : response.headers)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(reply, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, reply);
    g_object_unref(reply);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

using SharedHandler = std::shared_ptr<const SchemeHandler>;

// One request on its way through the worker; it keeps the handler alive even
// if the context goes away meanwhile.
struct Job {
    SharedHandler handler;
    WebKitURISchemeRequest* request;  // a reference of our own
    SchemeRequest copy;
    // Starts as a failure, so a job without a result would finish as a failed load.
    std::expected<SchemeResponse, std::string> answer = std::unexpected("no answer");

    // Gives back the reference taken in on_request. Only finish_on_main deletes a Job, so this
    // happens on the main thread.
    ~Job() { g_object_unref(request); }
};

void answer_in_thread(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* job = static_cast<Job*>(data);
    // An exception must not escape into GLib's thread code, so it becomes the error text of a
    // failed load.
    try {
        job->answer = (*job->handler)(job->copy);
    } catch (const std::exception& error) {
        job->answer = std::unexpected(std::string(error.what()));
    } catch (...) {
        job->answer = std::unexpected(std::string("internal error"));
    }
    // The value only signals completion; the result travels in job->answer. GTask then calls
    // finish_on_main in the context the task was created in.
    g_task_return_boolean(task, TRUE);
}

void finish_on_main(GObject*, GAsyncResult*, gpointer data) {
    auto* job = static_cast<Job*>(data);
    if (job->answer)
        finish(job->request, std::move(*job->answer));
    else
        fail(job->request, job->answer.error());
    delete job;
}

// The request object is read here, on the main thread; only the copy travels
// to the worker.
void on_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* job = new Job{
        *static_cast<SharedHandler*>(data), WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), {}};
    job->copy.uri = webkit_uri_scheme_request_get_uri(request);
    job->copy.path = webkit_uri_scheme_request_get_path(request);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    job->copy.method = method ? method : "GET";
    GTask* task = g_task_new(nullptr, nullptr, &finish_on_main, job);
    // No destroy function is given, because finish_on_main receives the same pointer and deletes
    // it; a second owner would free it twice.
    g_task_set_task_data(task, job, nullptr);
    g_task_run_in_thread(task, &answer_in_thread);
    // GTask keeps its own reference until the callback has run.
    g_object_unref(task);
}

}  // namespace

void serve_scheme(WebKitWebContext* context, const std::string& scheme, SchemeHandler handler) {
    // The C callback takes a single pointer, so the shared_ptr itself lives on the heap. The
    // context deletes that one, while running jobs hold their own copies.
    auto* shared = new SharedHandler(std::make_shared<const SchemeHandler>(std::move(handler)));
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), &on_request, shared,
        [](gpointer data) { delete static_cast<SharedHandler*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace framework::gtk

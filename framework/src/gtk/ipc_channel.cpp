/*
 * Turns script messages from the isolated world into IpcRawCall values for the core and carries
 * each answer back through WebKit's reply object. A command passes from on_message through
 * read_call to the handler, together with an IpcReply that holds the reply until it is sent. An
 * answer given off the main thread is posted to the main loop, because the WebKit objects are used
 * only there. The framework's own requests take the second handler and are answered with null
 * straight away. The content manager is held without a reference, so it must outlive the channel.
 */
#include "gtk/ipc_channel.hpp"

#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

#include "gtk_scripts.hpp"

namespace framework::gtk {

namespace {

constexpr const char* LABEL_KEY = "brimly-webview-label";
// The inner quotes belong to the value, since a rejection is JSON text: for call 7 the page gets
// 7:e"the command ended without an answer".
constexpr const char* DROPPED_ANSWER = "\"the command ended without an answer\"";

// GLib allocates the decoded buffer, so the bytes are copied out and the buffer is returned with
// g_free. Four characters give three bytes: AQID becomes 1, 2, 3.
std::vector<std::uint8_t> decode_base64(const std::string& text) {
    gsize length = 0;
    guchar* data = g_base64_decode(text.c_str(), &length);
    std::vector<std::uint8_t> out(data, data + length);
    g_free(data);
    return out;
}

// The id stays outside the call because it goes to the IpcReply, while the handler gets only the
// call.
struct ReadCall {
    IpcRawCall call;
    std::string id;
};

// The bridge sends "<origin>\n<1 or 0 for the top frame>\n<request>"; the
// request is the page's JSON text {"id":n,"cmd":name,"payload":value} or
// {"id":n,"cmd":name,"bytes":base64}.
std::optional<ReadCall> read_call(WebKitUserContentManager* manager, JSCValue* value) {
    if (!jsc_value_is_string(value))
        return std::nullopt;
    const std::unique_ptr<char, decltype(&g_free)> raw(jsc_value_to_string(value), g_free);
    // This view points into raw, so whatever outlives the function has to be copied out of it.
    std::string_view text = raw ? raw.get() : "";
    std::size_t first = text.find('\n');
    // A missing first newline is passed on as npos, since npos + 1 would wrap to 0 and restart the
    // search. With origin "abc" and flag "1", first is 3, second is 5, the flag is the one
    // character at 4 and the request starts at 6. Later newlines stay part of the request.
    std::size_t second = first == std::string_view::npos ? first : text.find('\n', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    // With exceptions turned off, text that does not parse gives a discarded value, which the
    // object test below refuses as well.
    Json request = Json::parse(text.substr(second + 1), nullptr, false);
    if (!request.is_object())
        return std::nullopt;
    auto id = request.find("id");
    auto command = request.find("cmd");
    // Only a non-negative integer counts as an id: -1, 1.5 and "7" are all refused.
    if (id == request.end() || !id->is_number_unsigned() || command == request.end() ||
        !command->is_string())
        return std::nullopt;
    ReadCall out;
    out.call.origin.assign(text.substr(0, first));
    out.call.top_frame = text.substr(first + 1, second - first - 1) == "1";
    out.id = std::to_string(id->get<std::uint64_t>());
    out.call.label = IpcChannel::label_of(manager);
    out.call.command = std::move(command->get_ref<std::string&>());
    // A string under "bytes" wins over "payload". Any other type there is ignored, an explicit
    // null payload stays null, and a request with neither gets an empty object.
    if (auto bytes = request.find("bytes"); bytes != request.end() && bytes->is_string())
        out.call.payload = decode_base64(bytes->get_ref<const std::string&>());
    else if (auto payload = request.find("payload"); payload != request.end())
        out.call.payload = std::move(*payload);
    else
        out.call.payload = Json::object();
    return out;
}

}  // namespace

// What is needed to answer one call. IpcReply owns it until the answer is sent, so a null
// m_pending means the call has been answered.
struct IpcReply::Pending {
    MainLoop& loop;
    GObjectPtr<JSCContext> context;
    WebKitScriptMessageReply* reply;

    // An empty text stands for a null answer.
    void send(const std::string& text) {
        auto value = GObjectPtr<JSCValue>::adopt(
            text.empty() ? jsc_value_new_null(context.get())
                         : jsc_value_new_string(context.get(), text.c_str()));
        webkit_script_message_reply_return_value(reply, value.get());
    }
    ~Pending() {
        // Off the main thread only once the loop has ended: the objects are
        // left to the process exit rather than touched from here.
        if (loop.is_main_thread()) {
            webkit_script_message_reply_unref(reply);
            return;
        }
        // Gives up the pointer so that the member's destructor does not unreference the context on
        // this thread.
        static_cast<void>(context.release());
    }
};

IpcReply::IpcReply(MainLoop& loop,
                   GObjectPtr<JSCContext> context,
                   WebKitScriptMessageReply* reply,
                   std::string call_id)
    : m_pending(new Pending{loop, std::move(context), webkit_script_message_reply_ref(reply)}),
      m_call_id(std::move(call_id)) {}

IpcReply::~IpcReply() {
    // Without this the page's call would stay open when a command drops its reply.
    if (m_pending)
        send('e', DROPPED_ANSWER);
}

void IpcReply::resolve(std::string json) {
    send('o', std::move(json));
}

void IpcReply::reject(std::string json) {
    send('e', std::move(json));
}

// The answer reaches the page as one text, "<call id>:<kind letter><JSON>",
// which the bridge dispatches unchanged. The most common answer, a success
// without a value, travels as a bare null instead: WebKit carries it much
// faster than a text, and the bridge knows the call it answers.
void IpcReply::send(char kind, std::string json) {
    // The first answer empties m_pending, so a later resolve(), reject() or the destructor does
    // nothing.
    if (!m_pending)
        return;
    // Only a success takes the shortcut. For call 7, a success of 42 is sent as 7:o42 and an error
    // of null as 7:enull.
    if (kind == 'o' && json == "null") {
        json.clear();
    } else {
        m_call_id += ':';
        m_call_id += kind;
        json.insert(0, m_call_id);
    }
    // Fetched before m_pending moves into the closure below, after which it could no longer be
    // reached through it.
    MainLoop& loop = m_pending->loop;
    if (loop.is_main_thread()) {
        m_pending->send(json);
        m_pending.reset();
        return;
    }
    // The closure takes Pending along, so it is both used and destroyed on the main thread. If the
    // loop has ended, post() destroys the closure here and ~Pending takes its off-thread branch.
    loop.post([pending = std::move(m_pending), text = std::move(json)] { pending->send(text); });
}

IpcChannel::IpcChannel(WebKitUserContentManager* manager,
                       MainLoop& loop,
                       IpcHandler handler,
                       FrameworkRequestHandler framework_requests)
    : m_manager(manager),
      m_loop(loop),
      m_handler(std::move(handler)),
      m_framework_requests(std::move(framework_requests)) {
    const std::string signal = "script-message-with-reply-received::";
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, IPC_HANDLER,
                                                                           IPC_WORLD);
    // The handler name is the signal's detail, so each callback hears only the messages of its own
    // handler.
    m_signal = g_signal_connect(manager, (signal + IPC_HANDLER).c_str(),
                                G_CALLBACK(&IpcChannel::on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        manager, FRAMEWORK_HANDLER, IPC_WORLD);
    m_framework_signal = g_signal_connect(manager, (signal + FRAMEWORK_HANDLER).c_str(),
                                          G_CALLBACK(&IpcChannel::on_framework_request), this);
    // Injection at document start puts the bridge in place before the page's own scripts run. The
    // two null lists mean that no URI is filtered.
    WebKitUserScript* bridge = webkit_user_script_new_for_world(
        ipc_bridge_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, IPC_WORLD, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, bridge);
    webkit_user_script_unref(bridge);
}

IpcChannel::~IpcChannel() {
    // Both callbacks carry a raw pointer to this channel, so they are disconnected before it goes
    // away.
    g_signal_handler_disconnect(m_manager, m_signal);
    g_signal_handler_disconnect(m_manager, m_framework_signal);
    webkit_user_content_manager_unregister_script_message_handler_in_world(m_manager, IPC_HANDLER,
                                                                           IPC_WORLD);
    webkit_user_content_manager_unregister_script_message_handler_in_world(
        m_manager, FRAMEWORK_HANDLER, IPC_WORLD);
}

void IpcChannel::set_label(WebKitUserContentManager* manager, const std::string& label) {
    // The manager's data owns this copy and frees it when the label is replaced or the manager is
    // finalised.
    g_object_set_data_full(G_OBJECT(manager), LABEL_KEY, g_strdup(label.c_str()), g_free);
}

std::string IpcChannel::label_of(WebKitUserContentManager* manager) {
    const auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(manager), LABEL_KEY));
    return label ? label : "";
}

gboolean IpcChannel::on_message(WebKitUserContentManager* manager,
                                JSCValue* value,
                                WebKitScriptMessageReply* reply,
                                gpointer self) {
    auto* channel = static_cast<IpcChannel*>(self);
    // Exceptions must not unwind through WebKit's C frames. If the handler throws while it still
    // holds the IpcReply, unwinding destroys the reply and so rejects the call.
    try {
        std::optional<ReadCall> read = read_call(manager, value);
        if (!read) {
            // Without the call's number only the bridge can answer it.
            webkit_script_message_reply_return_error_message(reply, "malformed command request");
            return TRUE;
        }
        // The value only lends its context, so a reference is taken for an answer that may come
        // after this callback has returned.
        auto answer = std::make_unique<IpcReply>(
            channel->m_loop, GObjectPtr<JSCContext>::ref(jsc_value_get_context(value)), reply,
            std::move(read->id));
        channel->m_handler(std::move(read->call), std::move(answer));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "[framework] command channel failed: %s\n", error.what());
    }
    return TRUE;
}

gboolean IpcChannel::on_framework_request(WebKitUserContentManager*,
                                          JSCValue* value,
                                          WebKitScriptMessageReply* reply,
                                          gpointer self) {
    auto* channel = static_cast<IpcChannel*>(self);
    char* raw = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    const bool start_drag = raw && std::string_view(raw) == "start-drag";
    g_free(raw);
    if (start_drag && channel->m_framework_requests)
        channel->m_framework_requests(FrameworkRequest::StartDrag);
    // Unknown requests are answered with null too, so the bridge is not left waiting.
    auto answer = GObjectPtr<JSCValue>::adopt(jsc_value_new_null(jsc_value_get_context(value)));
    webkit_script_message_reply_return_value(reply, answer.get());
    return TRUE;
}

const char* ipc_bridge_script() {
    return scripts::BRIDGE;
}

}  // namespace framework::gtk

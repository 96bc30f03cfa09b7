#include "gtk/ipc_channel.hpp"

#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

#include "gtk_scripts.hpp"

namespace framework::gtk {

namespace {

constexpr const char* LABEL_KEY = "brimly-webview-label";
constexpr const char* DROPPED_ANSWER = "\"the command ended without an answer\"";

std::string string_property(JSCValue* object, const char* name) {
    auto value = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(object, name));
    if (!value || !jsc_value_is_string(value.get()))
        return {};
    char* text = jsc_value_to_string(value.get());
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

bool bool_property(JSCValue* object, const char* name) {
    auto value = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(object, name));
    return value && jsc_value_is_boolean(value.get()) && jsc_value_to_boolean(value.get());
}

std::vector<std::uint8_t> decode_base64(const std::string& text) {
    gsize length = 0;
    guchar* data = g_base64_decode(text.c_str(), &length);
    std::vector<std::uint8_t> out(data, data + length);
    g_free(data);
    return out;
}

// The bridge sends {origin, top, request}; request is the page's JSON text
// {"id":n,"cmd":name,"payload":value} or {"id":n,"cmd":name,"bytes":base64}.
std::optional<IpcRawCall> read_call(WebKitUserContentManager* manager, JSCValue* value) {
    if (!jsc_value_is_object(value))
        return std::nullopt;
    auto request = nlohmann::json::parse(string_property(value, "request"), nullptr, false);
    if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string())
        return std::nullopt;
    IpcRawCall call;
    call.label = IpcChannel::label_of(manager);
    call.command = request["cmd"].get<std::string>();
    call.origin = string_property(value, "origin");
    call.top_frame = bool_property(value, "top");
    if (auto bytes = request.find("bytes"); bytes != request.end() && bytes->is_string())
        call.payload = decode_base64(bytes->get<std::string>());
    else if (auto payload = request.find("payload"); payload != request.end())
        call.payload = payload->dump();
    else
        call.payload = std::string("{}");
    return call;
}

}  // namespace

struct IpcReply::Pending {
    MainLoop& loop;
    GObjectPtr<JSCContext> context;
    WebKitScriptMessageReply* reply;

    void send(const std::string& text) {
        auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context.get(), text.c_str()));
        webkit_script_message_reply_return_value(reply, value.get());
    }
    ~Pending() {
        // Off the main thread only once the loop has ended: the objects are
        // left to the process exit rather than touched from here.
        if (loop.is_main_thread()) {
            webkit_script_message_reply_unref(reply);
            return;
        }
        static_cast<void>(context.release());
    }
};

IpcReply::IpcReply(MainLoop& loop, GObjectPtr<JSCContext> context, WebKitScriptMessageReply* reply)
    : m_pending(new Pending{loop, std::move(context), webkit_script_message_reply_ref(reply)}) {}

IpcReply::~IpcReply() {
    if (m_pending)
        send('e', DROPPED_ANSWER);
}

void IpcReply::resolve(std::string json) {
    send('o', std::move(json));
}

void IpcReply::reject(std::string json) {
    send('e', std::move(json));
}

// The answer reaches the bridge as one text: a kind letter, then the JSON.
void IpcReply::send(char kind, std::string json) {
    if (!m_pending)
        return;
    json.insert(json.begin(), kind);
    MainLoop& loop = m_pending->loop;
    if (loop.is_main_thread()) {
        m_pending->send(json);
        m_pending.reset();
        return;
    }
    loop.post([pending = std::move(m_pending), text = std::move(json)] { pending->send(text); });
}

IpcChannel::IpcChannel(WebKitUserContentManager* manager, MainLoop& loop, IpcHandler handler)
    : m_manager(manager), m_loop(loop), m_handler(std::move(handler)) {
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, IPC_HANDLER,
                                                                           IPC_WORLD);
    std::string signal = std::string("script-message-with-reply-received::") + IPC_HANDLER;
    m_signal = g_signal_connect(manager, signal.c_str(), G_CALLBACK(&IpcChannel::on_message), this);
    WebKitUserScript* bridge = webkit_user_script_new_for_world(
        ipc_bridge_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, IPC_WORLD, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, bridge);
    webkit_user_script_unref(bridge);
}

IpcChannel::~IpcChannel() {
    g_signal_handler_disconnect(m_manager, m_signal);
    webkit_user_content_manager_unregister_script_message_handler_in_world(m_manager, IPC_HANDLER,
                                                                           IPC_WORLD);
}

void IpcChannel::set_label(WebKitUserContentManager* manager, const std::string& label) {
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
    auto answer = std::make_unique<IpcReply>(
        channel->m_loop, GObjectPtr<JSCContext>::ref(jsc_value_get_context(value)), reply);
    try {
        std::optional<IpcRawCall> call = read_call(manager, value);
        if (!call) {
            answer->reject("\"malformed command request\"");
            return TRUE;
        }
        channel->m_handler(std::move(*call), std::move(answer));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "[framework] command channel failed: %s\n", error.what());
    }
    return TRUE;
}

const char* ipc_bridge_script() {
    return scripts::BRIDGE;
}

}  // namespace framework::gtk

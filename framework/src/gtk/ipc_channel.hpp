#pragma once

// The page-to-native command channel of one webview.
//
// The reply handler lives in an isolated script world, so page scripts and
// frames cannot post to it. A bridge in that world, injected into the top
// frame only, forwards the page's requests (CustomEvents carrying a JSON
// text) and adds the frame's real origin; answers travel back as events.
// The bridge also sends the framework's own requests (a press on a drag
// region) through a second handler of that world; they are no commands, so no
// grant applies and the page cannot send them itself.
//
// Main thread only, except IpcReply, which may be answered and dropped on any
// thread (the work is posted to the main thread).

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "framework/command.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/main_loop.hpp"

namespace framework::gtk {

inline constexpr const char* IPC_WORLD = "brimly";
inline constexpr const char* IPC_HANDLER = "brimly";
inline constexpr const char* FRAMEWORK_HANDLER = "brimlyWindow";

struct IpcRawCall {
    std::string label;  // of the webview whose content manager got the message
    std::string command;
    // The arguments, or the raw bytes the page passed instead of an object.
    Payload payload;
    std::string origin;
    bool top_frame = false;
};

// One pending answer. Exactly one of resolve()/reject() should be called; a
// reply dropped unanswered rejects the page's call.
class IpcReply {
  public:
    // `call_id` is the page's number for the call; answers carry it back.
    IpcReply(MainLoop& loop,
             GObjectPtr<JSCContext> context,
             WebKitScriptMessageReply* reply,
             std::string call_id);
    ~IpcReply();
    IpcReply(const IpcReply&) = delete;
    IpcReply& operator=(const IpcReply&) = delete;

    // `json` is the success value as JSON text.
    void resolve(std::string json);
    // `json` is the error value as JSON text (a JSON string for our commands).
    void reject(std::string json);

  private:
    void send(char kind, std::string json);

    struct Pending;
    std::unique_ptr<Pending> m_pending;
    std::string m_call_id;
};

using IpcHandler = std::function<void(IpcRawCall, std::unique_ptr<IpcReply>)>;

enum class FrameworkRequest {
    // The primary button went down on or inside a drag region.
    StartDrag,
};
using FrameworkRequestHandler = std::function<void(FrameworkRequest)>;

class IpcChannel {
  public:
    // Registers the handler and the bridge on `manager`. The label is read back
    // from the manager's data, so one manager serves exactly one webview.
    IpcChannel(WebKitUserContentManager* manager,
               MainLoop& loop,
               IpcHandler handler,
               FrameworkRequestHandler framework_requests);
    ~IpcChannel();
    IpcChannel(const IpcChannel&) = delete;
    IpcChannel& operator=(const IpcChannel&) = delete;

    static void set_label(WebKitUserContentManager* manager, const std::string& label);
    static std::string label_of(WebKitUserContentManager* manager);

  private:
    static gboolean on_message(WebKitUserContentManager* manager,
                               JSCValue* value,
                               WebKitScriptMessageReply* reply,
                               gpointer self);
    static gboolean on_framework_request(WebKitUserContentManager* manager,
                                         JSCValue* value,
                                         WebKitScriptMessageReply* reply,
                                         gpointer self);

    WebKitUserContentManager* m_manager;
    MainLoop& m_loop;
    gulong m_signal = 0;
    gulong m_framework_signal = 0;
    IpcHandler m_handler;
    FrameworkRequestHandler m_framework_requests;
};

// The bridge script for the isolated world.
const char* ipc_bridge_script();

}  // namespace framework::gtk

/*
 * Builds the JavaScript that joins a page to the shell by filling four placeholders in a fixed
 * template. In the page, invoke turns a command into JSON, posts it to the bridge address and
 * unwraps the reply, throwing the error text when ok is not true; emit, listen and the
 * Notification class all go through it. Traffic the other way enters at deliver, which finds a
 * channel or the listening handlers by number in two maps. A channel lives only until its command
 * is answered, so a later message for it is dropped, and a handler is stored only after the shell
 * has returned its id.
 */
#include "shell/src/linux/bridge_script.hpp"

#include <nlohmann/json.hpp>

#include "shell/src/linux/page_scheme.hpp"

#ifndef ZM_FEED_BASE
// Lets the file compile when the build passes no value. A value that is passed must be a quoted
// string literal, because it initialises a string_view below.
#define ZM_FEED_BASE ""
#endif

namespace zenmora::shell::linux_backend {

// External linkage comes from the extern declaration in the header; a namespace-level const would
// otherwise be local to this file. The view points at a literal, so it stays valid for the whole
// run.
const std::string_view builtFeedBase = ZM_FEED_BASE;

namespace {

// Commands travel as JSON text both ways, so no value conversion of the web view is involved and
// every answer is either {"ok":true,"value":…} or {"ok":false,"error":"…"}.
constexpr const char* script = R"js((() => {
  'use strict';
  // A window with decorations gets its title bar from the desktop; the page then draws none of its own.
  if (@SYSTEM_TITLEBAR@ && document.documentElement) document.documentElement.dataset.titlebar = 'system';
  if (window.zenmoraShell) return;
  // Every message is a request of its own to the shell, its reply the response's text. Requests of
  // one page reach the shell in the order they were made.
  const post = (message) =>
    fetch('@BRIDGE_URI@', { method: 'POST', body: message, cache: 'no-store', credentials: 'omit' }).then((response) =>
      response.text(),
    );
  const label = '@LABEL@';
  const feedBase = @FEED_BASE@;

  const errorText = (error) => (typeof error === 'string' ? error : String((error && error.message) || error));

  // A function among a command's arguments becomes a channel: the shell sends it messages while
  // the command runs (the update service's download progress).
  const channels = new Map();
  let nextChannel = 1;

  async function invoke(command, args) {
    if (typeof command !== 'string') throw 'the command name must be a string';
    const opened = [];
    const asChannel = (key, value) => {
      if (typeof value !== 'function') return value;
      const id = nextChannel++;
      channels.set(id, value);
      opened.push(id);
      return { channel: id };
    };
    let message;
    try {
      message = JSON.stringify({ command, args: args === undefined ? null : args }, asChannel);
    } catch (error) {
      for (const id of opened) channels.delete(id);
      throw 'invalid arguments for command "' + command + '": ' + errorText(error);
    }
    let reply;
    try {
      reply = JSON.parse(await post(message));
    } catch (error) {
      throw errorText(error);
    } finally {
      for (const id of opened) channels.delete(id);
    }
    if (reply && reply.ok === true) return reply.value;
    throw reply && typeof reply.error === 'string' ? reply.error : 'the shell gave no answer';
  }

  const handlers = new Map();

  function deliver(message) {
    if (message.channel !== undefined) {
      const channel = channels.get(message.channel);
      try {
        if (channel) channel(message.payload);
      } catch (error) {
        console.error(error);
      }
      return;
    }
    for (const id of message.ids) {
      const handler = handlers.get(id);
      if (!handler) continue;
      try {
        handler(message.payload);
      } catch (error) {
        console.error(error);
      }
    }
  }

  async function emit(event, payload) {
    await invoke('event|emit', { event, payload: payload === undefined ? null : payload });
  }

  async function listen(event, handler) {
    if (typeof handler !== 'function') throw 'the handler must be a function';
    const id = await invoke('event|listen', { event });
    handlers.set(id, handler);
    return () => {
      if (handlers.delete(id)) invoke('event|unlisten', { id }).catch(() => {});
    };
  }

  // The desktop keeps no decision per application: notifications can be shown while a notification
  // server is on the session bus, and servers come and go (one started at login after Zenmora, one
  // restarted). So the page's own permission stays undecided, the page asks the shell each time,
  // and every notification goes to the shell, which drops it while no server is there.
  class Notification {
    constructor(title, options) {
      if (new.target === undefined) throw new TypeError("Failed to construct 'Notification': use 'new'");
      this.title = String(title);
      this.body = options && options.body !== undefined ? String(options.body) : '';
      this.onclick = null;
      this.onshow = null;
      this.onerror = null;
      this.onclose = null;
      invoke('notification|notify', { title: this.title, body: this.body }).catch(() => {});
    }
    close() {}
    addEventListener() {}
    removeEventListener() {}
    static get permission() {
      return 'default';
    }
    static requestPermission(callback) {
      return invoke('notification|request_permission')
        .catch(() => 'denied')
        .then((answer) => {
          const permission = answer === 'granted' ? 'granted' : 'denied';
          if (typeof callback === 'function') callback(permission);
          return permission;
        });
    }
  }

  Object.defineProperty(window, 'Notification', { value: Notification, configurable: false, writable: false });
  Object.defineProperty(window, '__zenmoraShellDeliver', { value: deliver });
  Object.defineProperty(window, 'zenmoraShell', {
    value: Object.freeze({ label, feedBase, invoke, emit, listen }),
    enumerable: true,
  });
})();
)js";

// Swaps the first occurrence only, so a placeholder must stand in the template once; a second one
// would reach the page unfilled. If it is absent, find gives npos and std::string::replace throws
// std::out_of_range. For example, the 17 characters of @SYSTEM_TITLEBAR@ give way to the 4 of
// true.
void replace(std::string& text, const std::string& placeholder, std::string_view value) {
    text.replace(text.find(placeholder), placeholder.size(), value);
}

}  // namespace

// Called once per window, as the label and the title bar flag differ between them.
// GtkPlatform::createPage passes the label alone, so the feed base is then the built-in one.
std::string bridgeScript(WindowLabel label, std::string_view feedBase) {
    // A fresh copy for each call, which leaves the shared template with its placeholders for the
    // next window.
    std::string text = script;
    // The label and the bridge address go unescaped between single quotes in the template, so
    // neither may contain a quote, a backslash or a line break.
    replace(text, "@LABEL@", labelName(label));
    replace(text, "@BRIDGE_URI@", bridgeUri);
    // A JSON text with every non-ASCII and control character escaped is a JavaScript literal that
    // no value can break out of.
    const nlohmann::json base = feedBase.empty() ? nlohmann::json{} : nlohmann::json(std::string{feedBase});
    replace(text, "@FEED_BASE@", base.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
    // Inserted as a bare word, since a quoted 'false' would count as true in the script's
    // condition.
    replace(text, "@SYSTEM_TITLEBAR@", windowDefinition(label).decorated ? "true" : "false");
    return text;
}

}  // namespace zenmora::shell::linux_backend

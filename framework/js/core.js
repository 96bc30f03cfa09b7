// The page's global API object. Added to the top frame of every page of the
// app's windows before the page's own scripts run.
(() => {
  'use strict';
  if (window.__BRIMLY__) return;

  const REQUEST = '__brimly:request';
  const REPLY = '__brimly:reply';

  const internals = window.__BRIMLY_INTERNALS__ || {};
  const metadata = internals.metadata || { currentWindow: { label: '' }, currentWebview: { label: '', windowLabel: '' } };

  // Command calls in flight, by id.
  const pending = new Map();
  let nextCall = 1;

  window.addEventListener(REPLY, (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const colon = detail.indexOf(':');
    const id = Number(detail.slice(0, colon));
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    const kind = detail[colon + 1];
    let value;
    try {
      value = JSON.parse(detail.slice(colon + 2));
    } catch (error) {
      call.reject(String(error));
      return;
    }
    if (kind === 'o') call.resolve(value);
    else call.reject(value);
  });

  const toBase64 = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  };

  const asBytes = (args) => {
    if (args instanceof ArrayBuffer) return new Uint8Array(args);
    if (ArrayBuffer.isView(args)) return new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    return null;
  };

  // One request event is sent again for every call: a fresh event costs a
  // wrapper in each world. A call made while it is being dispatched (from a
  // listener of the page's) gets an event of its own.
  const requestEvent = new CustomEvent(REQUEST);
  let sending = false;
  const send = (request) => {
    if (sending) {
      window.dispatchEvent(new CustomEvent(REQUEST, { detail: request }));
      return;
    }
    sending = true;
    try {
      requestEvent.initCustomEvent(REQUEST, false, false, request);
      window.dispatchEvent(requestEvent);
    } finally {
      // Let a large request go once it is sent.
      requestEvent.initCustomEvent(REQUEST, false, false, null);
      sending = false;
    }
  };

  const invoke = (cmd, args = {}) =>
    new Promise((resolve, reject) => {
      const id = nextCall++;
      const bytes = asBytes(args);
      let request;
      try {
        request = bytes
          ? JSON.stringify({ id, cmd, bytes: toBase64(bytes) })
          : JSON.stringify({ id, cmd, payload: args === undefined ? {} : args });
      } catch (error) {
        reject(String(error));
        return;
      }
      pending.set(id, { resolve, reject });
      send(request);
    });

  // Event handlers the native side calls by number.
  const handlers = new Map();
  let nextHandler = 1;
  const transformCallback = (callback, once = false) => {
    const id = nextHandler++;
    handlers.set(id, (data) => {
      if (once) handlers.delete(id);
      return callback && callback(data);
    });
    return id;
  };
  // Called by the framework with {event, id, payload}.
  const dispatchEvent = (handler, data) => {
    const callback = handlers.get(handler);
    if (callback) callback(data);
  };

  // Events.
  const listen = async (event, handler) => {
    const callback = transformCallback(handler);
    let eventId;
    try {
      eventId = await invoke('plugin:event|listen', { event, handler: callback });
    } catch (error) {
      handlers.delete(callback);
      throw error;
    }
    return async () => {
      handlers.delete(callback);
      await invoke('plugin:event|unlisten', { event, eventId });
    };
  };
  const once = async (event, handler) => {
    let unlisten = null;
    let fired = false;
    unlisten = await listen(event, (data) => {
      if (fired) return;
      fired = true;
      if (unlisten) unlisten();
      handler(data);
    });
    if (fired) unlisten();
    return unlisten;
  };
  const emit = (event, payload) => invoke('plugin:event|emit', { event, payload });
  const emitTo = (target, event, payload) => invoke('plugin:event|emit_to', { target, event, payload });

  // Windows: a handle per label whose methods call the window commands.
  const windowCommand = (label, cmd, args = {}) => invoke('plugin:window|' + cmd, { label, ...args });
  const windowHandle = (label) => ({
    label,
    minimize: () => windowCommand(label, 'minimize'),
    unminimize: () => windowCommand(label, 'unminimize'),
    maximize: () => windowCommand(label, 'maximize'),
    toggleMaximize: () => windowCommand(label, 'toggle_maximize'),
    close: () => windowCommand(label, 'close'),
    show: () => windowCommand(label, 'show'),
    hide: () => windowCommand(label, 'hide'),
    setFocus: () => windowCommand(label, 'set_focus'),
    isMaximized: () => windowCommand(label, 'is_maximized'),
    isMinimized: () => windowCommand(label, 'is_minimized'),
    isVisible: () => windowCommand(label, 'is_visible'),
    isFocused: () => windowCommand(label, 'is_focused'),
    title: () => windowCommand(label, 'title'),
    startDragging: () => windowCommand(label, 'start_dragging'),
    listen: (event, handler) => listen(event, handler),
    emit: (event, payload) => emit(event, payload),
    emitTo: (target, event, payload) => emitTo(target, event, payload),
  });
  const getCurrentWindow = () => windowHandle(metadata.currentWindow.label);

  // A double click on or inside a drag region toggles maximize. The press that
  // moves the window is the framework's own, sent by its bridge.
  const DRAG_REGION = '[data-brimly-drag-region]';
  const CONTROLS = "button, a, input, textarea, select, label, [role='button'], [role='menuitem'], [role='link'], [contenteditable='true']";
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !(event.target instanceof Element)) return;
    const region = event.target.closest(DRAG_REGION);
    const control = region && event.target.closest(CONTROLS);
    if (!region || (control && region.contains(control))) return;
    event.preventDefault();
    if (event.detail === 2) windowCommand(metadata.currentWindow.label, 'internal_toggle_maximize').catch(() => {});
  });

  const freeze = (object) => Object.freeze(object);
  const api = {};
  const member = (name, value) => Object.defineProperty(api, name, { value: freeze(value), enumerable: true });
  member('core', { invoke, transformCallback });
  member('event', { listen, once, emit, emitTo });
  member('window', { getCurrentWindow, Window: windowHandle });
  member('webview', { getCurrentWebview: () => ({ label: metadata.currentWebview.label, window: getCurrentWindow() }) });

  Object.defineProperty(window, '__BRIMLY_INTERNALS__', {
    value: freeze({ metadata, dispatchEvent }),
  });
  Object.defineProperty(window, '__BRIMLY__', { value: api, enumerable: true });
})();

// Runs in the isolated world of the top frame only. Page scripts cannot see
// the message handler; they hand requests to this bridge as events, and the
// bridge adds what the native side must know about the sender. The message is
// one text (origin, top-frame flag, request), which crosses to the native side
// much faster than an object; answers come back ready to dispatch, except a
// success without a value, which comes back as null.
(() => {
  'use strict';
  const handler = window.webkit.messageHandlers.brimly;
  const REQUEST = '__brimly:request';
  const REPLY = '__brimly:reply';
  const ID = /^\{"id":(\d+),/;
  // Fixed for the document this bridge was injected into.
  const sender = window.location.origin + '\n' + (window === window.top ? '1' : '0') + '\n';

  // One reply event is sent again for every answer: a fresh event costs a
  // wrapper in each world. An answer sent while it is being dispatched gets
  // an event of its own.
  const replyEvent = new CustomEvent(REPLY);
  let replying = false;
  const reply = (text) => {
    if (replying) {
      window.dispatchEvent(new CustomEvent(REPLY, { detail: text }));
      return;
    }
    replying = true;
    try {
      replyEvent.initCustomEvent(REPLY, false, false, text);
      window.dispatchEvent(replyEvent);
    } finally {
      // Let a large answer go once it is delivered.
      replyEvent.initCustomEvent(REPLY, false, false, null);
      replying = false;
    }
  };

  // A primary-button press on or inside a drag region moves the window, unless
  // it lands on a control placed in the region. The request is the
  // framework's own: no command, so no grant is involved.
  const windowRequests = window.webkit.messageHandlers.brimlyWindow;
  const DRAG_REGION = '[data-brimly-drag-region]';
  const CONTROLS = "button, a, input, textarea, select, label, [role='button'], [role='menuitem'], [role='link'], [contenteditable='true']";
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || event.detail > 1 || !(event.target instanceof Element)) return;
    const region = event.target.closest(DRAG_REGION);
    const control = region && event.target.closest(CONTROLS);
    if (!region || (control && region.contains(control))) return;
    windowRequests.postMessage('start-drag').catch(() => {});
  });

  window.addEventListener(REQUEST, (event) => {
    const request = event.detail;
    if (typeof request !== 'string') return;
    const match = ID.exec(request);
    if (!match) return;
    const id = match[1];
    handler.postMessage(sender + request).then(
      (text) => reply(typeof text === 'string' ? text : id + (text === null ? ':onull' : ':e"the command ended without an answer"')),
      (error) => reply(id + ':e' + JSON.stringify(String((error && error.message) || error))),
    );
  });
})();

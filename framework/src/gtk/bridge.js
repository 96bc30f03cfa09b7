// Runs in the isolated world of the top frame only. Page scripts cannot see
// the message handler; they hand requests to this bridge as events, and the
// bridge adds what the native side must know about the sender.
(() => {
  'use strict';
  const handler = window.webkit.messageHandlers.brimly;
  const REQUEST = '__brimly:request';
  const REPLY = '__brimly:reply';
  const ID = /^\{"id":(\d+),/;

  const reply = (id, text) => {
    window.dispatchEvent(new CustomEvent(REPLY, { detail: id + ':' + text }));
  };

  window.addEventListener(REQUEST, (event) => {
    const request = event.detail;
    if (typeof request !== 'string') return;
    const match = ID.exec(request);
    if (!match) return;
    const id = match[1];
    handler
      .postMessage({ origin: window.location.origin, top: window === window.top, request })
      .then(
        (text) => reply(id, typeof text === 'string' ? text : 'e"the command ended without an answer"'),
        (error) => reply(id, 'e' + JSON.stringify(String((error && error.message) || error))),
      );
  });
})();

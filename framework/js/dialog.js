// Native dialogs: window.__BRIMLY__.dialog. Message, ask and confirm are one
// command with different buttons; each resolves true for OK or Yes.
(() => {
  'use strict';
  const api = window.__BRIMLY__;
  if (!api || api.dialog) return;
  const KINDS = ['info', 'warning', 'error'];

  // The second argument is a title or {title, kind}.
  const messageArgs = (message, options, buttons) => {
    const settings = typeof options === 'string' ? { title: options } : options || {};
    const args = { message: String(message), buttons };
    if (settings.title !== undefined) args.title = String(settings.title);
    if (KINDS.includes(settings.kind)) args.kind = settings.kind;
    return args;
  };
  const show = (message, options, buttons) => api.core.invoke('plugin:dialog|message', messageArgs(message, options, buttons));

  // {title, defaultPath, directory, multiple, filters: [{name, extensions}]}
  const fileArgs = (options = {}) => {
    const args = {};
    for (const key of ['title', 'defaultPath', 'directory', 'multiple', 'filters']) {
      if (options[key] !== undefined) args[key] = options[key];
    }
    return args;
  };

  Object.defineProperty(api, 'dialog', {
    value: Object.freeze({
      message: (message, options) => show(message, options, 'ok').then(() => undefined),
      ask: (message, options) => show(message, options, 'yes_no'),
      confirm: (message, options) => show(message, options, 'ok_cancel'),
      open: (options) => api.core.invoke('plugin:dialog|open', fileArgs(options)),
      save: (options) => api.core.invoke('plugin:dialog|save', fileArgs(options)),
    }),
    enumerable: true,
  });
})();

// Launch at login: window.__BRIMLY__.autostart.
(() => {
  'use strict';
  const api = window.__BRIMLY__;
  if (!api || api.autostart) return;
  const invoke = (command) => api.core.invoke(`plugin:autostart|${command}`);
  Object.defineProperty(api, 'autostart', {
    value: Object.freeze({
      enable: () => invoke('enable'),
      disable: () => invoke('disable'),
      isEnabled: () => invoke('is_enabled'),
    }),
    enumerable: true,
  });
})();

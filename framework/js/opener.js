// Opening with the desktop's default handler: window.__BRIMLY__.opener.
(() => {
  'use strict';
  const api = window.__BRIMLY__;
  if (!api || api.opener) return;
  Object.defineProperty(api, 'opener', {
    value: Object.freeze({
      openUrl: (url) => api.core.invoke('plugin:opener|open_url', { url: String(url) }),
      openPath: (path) => api.core.invoke('plugin:opener|open_path', { path: String(path) }),
      revealItemInDir: (path) => api.core.invoke('plugin:opener|reveal_item_in_dir', { path: String(path) }),
    }),
    enumerable: true,
  });
})();
